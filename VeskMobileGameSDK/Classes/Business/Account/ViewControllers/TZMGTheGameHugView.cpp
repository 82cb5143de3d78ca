/*
 * Puts an overlay on the screen in one of three forms: a network-error panel with a refresh
 * button, a top banner, or a centred account banner with three animated dots and a switch button.
 * Each form is built by its own method, which starts the orientation observer and ends with a
 * first layout pass. The two banners also schedule a close after four seconds, which runs qqq().
 * The panel stays until refreshRech() removes it and, depending on the refresh tag, tells the
 * delegate.
 */
#include "Business/Account/ViewControllers/TZMGTheGameHugView.h"

#include "Common/TZMGResources.h"
#include "CustomUI/TZMGLook.h"
#include "CustomUI/TZMGViewFactories.h"

#include "dispatch/NotificationCenter.h"

#include <algorithm>

using host::ui::Color;
using host::ui::Label;
using host::ui::Rect;
using host::ui::View;

const char *const TZMGTheGameHugView::kCloseHugNotification = "CLOSEHUG";

namespace {

// The dots' step of every overlay of the process.
int s_dotStep = 0;

// Used both when the panel is built and when it is laid out again, so a change here reaches both.
// The labels and the button inside the panel have fixed y positions that must still fit the
// height.
const float kPanelWidth = 250;
const float kPanelHeight = 178;

std::shared_ptr<Label> clearLabel(const std::string &text, const Rect &frame, float fontSize, const Color &colour)
{
    auto label = Label::create(text, frame);
    label->setFont(std::string(), fontSize);
    label->setTextColor(colour);
    label->setAlignment(Label::Alignment::Center);
    label->setBackgroundColor(Color::clear());
    return label;
}

// Turns a centre point into a frame. In a 320 x 480 overlay the 250 x 178 panel is centred on
// (160, 240) and gets its origin at (35, 151).
Rect centredAt(float cx, float cy, float width, float height)
{
    return Rect{cx - width / 2, cy - height / 2, width, height};
}

} // namespace

std::shared_ptr<TZMGTheGameHugView> TZMGTheGameHugView::initWithFrame(const Rect &frame)
{
    return std::shared_ptr<TZMGTheGameHugView>(new TZMGTheGameHugView(frame));
}

// Stops the repeating dots' timer together with the overlay. Without this it would run until its
// next tick finds the weak reference empty.
TZMGTheGameHugView::~TZMGTheGameHugView()
{
    if (m_time) {
        m_time->invalidate();
    }
}

bool TZMGTheGameHugView::isKindOfClass(const std::string &className) const
{
    return className == "TZMGTheGameHugView" || View::isKindOfClass(className);
}

int TZMGTheGameHugView::dotStep()
{
    return s_dotStep;
}

void TZMGTheGameHugView::setDotStep(int step)
{
    // Keeps the step within 0 to 3, the range timer() works with: 5 becomes 3 and -1 becomes 0.
    s_dotStep = std::min(3, std::max(0, step));
}

void TZMGTheGameHugView::observeOrientation()
{
    m_orientation.observe(std::static_pointer_cast<TZMGTheGameHugView>(shared_from_this()),
                          &TZMGTheGameHugView::didChangeStatusBarFrame);
}

void TZMGTheGameHugView::closeAfterFourSeconds()
{
    // The pending close keeps the overlay alive until it runs; by then it may have closed already.
    const std::shared_ptr<TZMGTheGameHugView> self = std::static_pointer_cast<TZMGTheGameHugView>(shared_from_this());
    host::Timer::schedule(4.0, false, [self](host::Timer &) { self->qqq(); });
}

void TZMGTheGameHugView::showNoReachbilityView()
{
    // One panel per overlay: a second call leaves the first one as it is.
    if (m_noReachView) {
        return;
    }
    observeOrientation();
    const Rect bounds = frame();
    m_noReachView = host::ui::ImageView::create(
        centredAt(bounds.width / 2, bounds.height / 2, kPanelWidth, kPanelHeight));
    m_noReachView->setImage(vesk::imageNamedFromTZMGBundle("goods_rechbilty_bac.png"));
    m_noReachView->setUserInteractionEnabled(true);
    addSubview(m_noReachView);

    const Color grey = vesk::rgb255(120, 121, 121);
    m_noReachView->addSubview(clearLabel("出错了!", Rect{0, 82, kPanelWidth, 35}, 17, grey));
    m_noReachView->addSubview(clearLabel("请检查您的网络链接是否正常", Rect{0, 114, kPanelWidth, 35}, 13, grey));

    // The button fills the bottom of the panel: 144 + 34 = 178, the panel's height.
    auto button = TZMGButtonFactory::customButton(Rect{0, 144, kPanelWidth, 34});
    button->setTitle("刷新");
    button->setBackgroundImage(vesk::imageNamedFromTZMGBundle("goods_noclickbtn.png"), host::ui::Button::State::Normal);
    button->setBackgroundImage(vesk::imageNamedFromTZMGBundle("goods_clickbtn.png"),
                               host::ui::Button::State::Highlighted);
    vesk::callOnTap(*button, std::static_pointer_cast<TZMGTheGameHugView>(shared_from_this()),
                    &TZMGTheGameHugView::refreshRech);
    m_noReachView->addSubview(button);
    // Places the panel for the current orientation at once, instead of waiting for the next
    // status-bar change.
    didChangeStatusBarFrame();
}

void TZMGTheGameHugView::refreshRech()
{
    // Removal from the superview may drop the last owner, yet members are still read below, so
    // this reference holds the overlay until the method returns.
    const std::shared_ptr<View> keep = shared_from_this();
    removeFromSuperview();
    m_orientation.stop();
    // With this tag the overlay only closes and the delegate hears nothing.
    if (m_refreshTag == "refresh") {
        return;
    }
    // The delegate is held weakly; if it is already gone, the tap just closes the overlay.
    if (std::shared_ptr<refreshNetDelegate> delegate = m_delegate.lock()) {
        delegate->refresh();
    }
}

void TZMGTheGameHugView::setImgName(const std::string &imageName, const std::string &first, const std::string &second)
{
    observeOrientation();
    setBackgroundColor(Color::clear());
    if (m_backImageView) {
        // A second banner takes the place of the first.
        m_backImageView->removeFromSuperview();
    }
    m_backImageView = vesk::makeTopBanner(*this, imageName, first, second);
    addSubview(m_backImageView);
    closeAfterFourSeconds();
    didChangeStatusBarFrame();
}

void TZMGTheGameHugView::setCenterImgName(const std::string &imageName, const std::string &accountText,
                                          const std::string &second)
{
    observeOrientation();
    setBackgroundColor(Color::clear());
    if (m_backImageView1) {
        // A second banner takes the place of the first, and its dots' timer with it.
        m_backImageView1->removeFromSuperview();
    }
    const Rect bounds = frame();
    m_backImageView1 = host::ui::ImageView::create(centredAt(bounds.width / 2, bounds.height / 2, 270, 129));
    m_backImageView1->setImage(vesk::imageStretchedFromMiddle(imageName));
    m_backImageView1->setUserInteractionEnabled(true);
    addSubview(m_backImageView1);

    const float bannerWidth = m_backImageView1->frame().width;
    const float bannerHeight = m_backImageView1->frame().height;
    m_backImageView1->addSubview(
        clearLabel(accountText, Rect{0, 15, bannerWidth, 39}, 15, vesk::rgb255(18, 147, 233)));
    auto secondLabel = clearLabel(second, Rect{0, 52, bannerWidth, 39}, 14, Color::white());
    m_backImageView1->addSubview(secondLabel);
    closeAfterFourSeconds();

    const Rect &s = secondLabel->frame();
    for (int i = 0; i < 3; ++i) {
        // Places the dots in a row, 7 points apart, over the second label. With that label at (0,
        // 52) and 270 x 39 in size, x is 270 + 10 - 115 = 165, then 172 and 179, and y is 52 + 39
        // - 16 = 75.
        auto dot = View::create(Rect{s.x + s.width + 10 + 7 * i - 115, s.y + s.height - 16, 2, 2});
        dot->setBackgroundColor(Color::white());
        dot->setHidden(true);
        // Consecutive tags are how timer() finds the dots again; no member refers to them.
        dot->setTag(kFirstDotTag + i);
        m_backImageView1->addSubview(dot);
    }

    // A repeated call must stop the earlier timer before replacing it, or both could tick and move
    // the shared step twice per interval.
    if (m_time) {
        m_time->invalidate();
    }
    // Weak: the timer never keeps an overlay alive, and stops once the overlay is gone.
    const std::weak_ptr<View> weakSelf = weak_from_this();
    m_time = host::Timer::schedule(0.3, true, [weakSelf](host::Timer &timer) {
        if (auto self = std::static_pointer_cast<TZMGTheGameHugView>(weakSelf.lock())) {
            self->timer();
        } else {
            timer.invalidate();
        }
    });

    m_changeBtn = TZMGButtonFactory::customButton(Rect{bannerWidth - 90, bannerHeight - 35, 100, 44});
    m_changeBtn->setTitle("切换账号");
    m_changeBtn->setImage(vesk::imageNamedFromTZMGBundle("thegame_turn.png"));
    m_changeBtn->setTitleFont(13);
    vesk::callOnTap(*m_changeBtn, std::static_pointer_cast<TZMGTheGameHugView>(shared_from_this()),
                    &TZMGTheGameHugView::changecode);
    m_backImageView1->addSubview(m_changeBtn);
    didChangeStatusBarFrame();
}

void TZMGTheGameHugView::changecode()
{
    // The overlay closes before the notification goes out, so observers run when it has already
    // left the screen. Nothing after this call uses a member.
    qqq();
    host::NotificationCenter::defaultCenter().postNotification(kCloseHugNotification);
}

void TZMGTheGameHugView::qqq()
{
    // Holds the overlay through its own removal, which may release the last other owner. Both the
    // four-second close and the switch button come through here, so it can run more than once for
    // one overlay.
    const std::shared_ptr<View> keep = shared_from_this();
    if (m_time) {
        m_time->invalidate();
    }
    m_orientation.stop();
    removeFromSuperview();
}

void TZMGTheGameHugView::timer()
{
    if (!m_backImageView1) {
        return;
    }
    // Steps 0 to 2 each show one more dot. At step 3 all three are showing, and the next tick
    // hides them and starts over, so a round takes four ticks, or 1.2 seconds at 0.3 each. The
    // step is not reset for a new banner, whose first round goes on from wherever the last one
    // stopped.
    if (s_dotStep < 3) {
        if (std::shared_ptr<View> dot = m_backImageView1->viewWithTag(kFirstDotTag + s_dotStep)) {
            dot->setHidden(false);
        }
        ++s_dotStep;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (std::shared_ptr<View> dot = m_backImageView1->viewWithTag(kFirstDotTag + i)) {
            dot->setHidden(true);
        }
    }
    s_dotStep = 0;
}

void TZMGTheGameHugView::didChangeStatusBarFrame()
{
    // The helper's result picks the layout: true for the V frames, false for the H frames. It has
    // to run first, because both layouts read the overlay's frame afterwards.
    if (vesk::turnWithStatusBar(*this)) {
        setSubViewVFrame();
    } else {
        setSubViewHFrame();
    }
}

void TZMGTheGameHugView::setSubViewVFrame()
{
    const Rect bounds = frame();
    // Only the parts that were built get placed, since an overlay may hold just the panel or just
    // a banner.
    if (m_noReachView) {
        m_noReachView->setFrame(centredAt(bounds.width / 2, bounds.height / 2, kPanelWidth, kPanelHeight));
    }
    if (m_backImageView) {
        vesk::placeTopBanner(*m_backImageView, *this, true);
    }
}

void TZMGTheGameHugView::setSubViewHFrame()
{
    const Rect bounds = frame();
    if (m_noReachView) {
        // The panel sits 40 points below the middle here, unlike in the V layout. In a 480 x 320
        // overlay its centre is at y = 200 and its top at 200 - 89 = 111.
        m_noReachView->setFrame(centredAt(bounds.width / 2, bounds.height / 2 + 40, kPanelWidth, kPanelHeight));
    }
    if (m_backImageView) {
        vesk::placeTopBanner(*m_backImageView, *this, false);
    }
}
