/*
 * Shows a one-line banner that closes itself. setImgName registers for orientation changes, builds
 * the picture, schedules the close and lays out at once. Later turns come in through
 * didChangeStatusBarFrame, where the result of turnWithStatusBar picks one of the two layouts. qqq
 * ends the registration and takes the view off its parent.
 */
#include "Business/Account/ViewControllers/TZMGWelcomeView.h"


std::shared_ptr<TZMGWelcomeView> TZMGWelcomeView::initWithFrame(const host::ui::Rect &frame)
{
    return std::shared_ptr<TZMGWelcomeView>(new TZMGWelcomeView(frame));
}

TZMGWelcomeView::~TZMGWelcomeView()
{
    if (m_time) {
        m_time->invalidate();
    }
}

bool TZMGWelcomeView::isKindOfClass(const std::string &className) const
{
    return className == "TZMGWelcomeView" || View::isKindOfClass(className);
}

void TZMGWelcomeView::setImgName(const std::string &imageName, const std::string &first, const std::string &second)
{
    // shared_from_this needs a view that a shared_ptr already owns, which initWithFrame sees to.
    const std::shared_ptr<TZMGWelcomeView> self = std::static_pointer_cast<TZMGWelcomeView>(shared_from_this());
    m_orientation.observe(self, &TZMGWelcomeView::didChangeStatusBarFrame);
    setBackgroundColor(host::ui::Color::clear());
    if (m_backImageView) {
        // A second banner takes the place of the first.
        m_backImageView->removeFromSuperview();
    }
    m_backImageView = vesk::makeTopBanner(*this, imageName, first, second);
    addSubview(m_backImageView);
    // The pending close keeps the banner alive until it runs.
    host::Timer::schedule(4.0, false, [self](host::Timer &) { self->qqq(); });
    // Comes after m_backImageView is set, since both layout methods skip a missing banner.
    didChangeStatusBarFrame();
}

void TZMGWelcomeView::qqq()
{
    // Leaving the parent may drop the last other reference, so this one holds the view until the
    // method returns.
    const std::shared_ptr<View> keep = shared_from_this();
    if (m_time) {
        m_time->invalidate();
    }
    m_orientation.stop();
    removeFromSuperview();
}

void TZMGWelcomeView::didChangeStatusBarFrame()
{
    if (vesk::turnWithStatusBar(*this)) {
        setSubViewVFrame();
    } else {
        setSubViewHFrame();
    }
}

void TZMGWelcomeView::setSubViewVFrame()
{
    if (m_backImageView) {
        vesk::placeTopBanner(*m_backImageView, *this, true);
    }
}

void TZMGWelcomeView::setSubViewHFrame()
{
    if (m_backImageView) {
        vesk::placeTopBanner(*m_backImageView, *this, false);
    }
}
