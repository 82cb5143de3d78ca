/*
 * Runs a banner of ads that pages sideways, by itself or by swipe, and wraps at both ends. Setting
 * the ads asks for a redraw, and the first draw with ads builds the pages and the close button. A
 * picture that arrives shows the banner and, with two or more ads, starts the repeating timer.
 * Each tick animates one page on, after which the offset is moved off the copied end pages.
 * Closing empties the list at once but removes the view after a delay, so late callbacks check the
 * list.
 */
#include "CustomUI/TZMGADView.h"

#include "Common/TZMGResources.h"
#include "CustomUI/TZMGViewFactories.h"

#include "dispatch/MainQueue.h"
#include "dispatch/NotificationCenter.h"
#include "dispatch/Timer.h"
#include "ui/ImageLoader.h"
#include "ui/ImageView.h"
#include "ui/UrlOpener.h"

#include <cmath>
#include <cstdio>

using host::ui::Point;
using host::ui::Rect;

std::shared_ptr<TZMGADView> TZMGADView::initWithFrame(const Rect &frame)
{
    return std::shared_ptr<TZMGADView>(new TZMGADView(frame));
}

TZMGADView::TZMGADView(const Rect &frame) : host::ui::View(frame)
{
    setBackgroundColor(host::ui::Color{69 / 255.0f, 69 / 255.0f, 69 / 255.0f, 1.0f});
}

TZMGADView::~TZMGADView()
{
    m_dataArray.clear();
    stopTimer();
}

void TZMGADView::setDataArray(std::vector<std::shared_ptr<TZMGADModel>> ads)
{
    m_dataArray = std::move(ads);
    setNeedsDisplay();
}

host::ui::ScrollView *TZMGADView::scrollView() const
{
    // Found by tag, so the cast relies on no other direct child carrying kScrollViewTag. Null
    // until buildPages has run.
    for (const auto &child : subviews())
        if (child->tag() == kScrollViewTag)
            return static_cast<host::ui::ScrollView *>(child.get());
    return nullptr;
}

std::shared_ptr<host::ui::Button> TZMGADView::makePage(std::size_t page, std::size_t ad)
{
    auto button = TZMGButtonFactory::customButton(Rect{page * kPageWidth, 0, kPageWidth, kPageHeight});
    // The tag is the ad's index, not the page's, so a copied end page opens the same ad as its
    // original.
    button->setTag(static_cast<int>(ad));
    auto picture = host::ui::ImageView::create(Rect{0, 0, kPageWidth, kPageHeight});
    button->addSubview(picture);
    // Weak, because the button ends up inside this view and its action would otherwise keep the
    // view alive in a cycle.
    std::weak_ptr<host::ui::View> weakSelf = weak_from_this();
    host::ui::ImageLoader::setImageWithURL(picture, m_dataArray[ad]->image_url().value_or(std::string()), nullptr,
                                           [weakSelf] {
                                               auto self = std::static_pointer_cast<TZMGADView>(weakSelf.lock());
                                               if (!self)
                                                   return;
                                               self->setHidden(false);
                                               // The list is empty after a close, so a picture that
                                               // arrives late does not start the timer again.
                                               if (self->m_builtCount >= 2 && !self->m_dataArray.empty())
                                                   self->startTimer();
                                           });
    std::weak_ptr<host::ui::View> weakButton = button;
    button->setAction([weakSelf, weakButton] {
        auto self = std::static_pointer_cast<TZMGADView>(weakSelf.lock());
        auto pressed = std::static_pointer_cast<host::ui::Button>(weakButton.lock());
        if (self && pressed)
            self->disAD(*pressed);
    });
    return button;
}

void TZMGADView::buildPages(float width)
{
    const std::size_t n = m_dataArray.size();
    auto scroll = host::ui::ScrollView::create(Rect{(width - kPageWidth) / 2, 0, kPageWidth, kPageHeight});
    scroll->setTag(kScrollViewTag);
    // Paging counts with this number rather than the list's size, because closeAD empties the list
    // while the pages still stand.
    m_builtCount = n;
    // A single ad needs no copies, paging or observer.
    if (n == 1) {
        scroll->setContentSize(Point{kPageWidth, kPageHeight});
        scroll->contentView()->addSubview(makePage(0, 0));
    } else {
        scroll->setPagingEnabled(true);
        scroll->setShowsHorizontalScrollIndicator(false);
        scroll->setShowsVerticalScrollIndicator(false);
        scroll->setContentSize(Point{(n + 2) * kPageWidth, kPageHeight});
        // Starts on page 1, the first ad itself, since page 0 is a copy of the last.
        scroll->setContentOffset(Point{kPageWidth, 0});
        // This constructor shares ownership of the view while pointing at its observer base, so
        // the view must already be held by a shared pointer.
        scroll->addObserver(std::shared_ptr<host::ui::ScrollViewObserver>(
            std::static_pointer_cast<TZMGADView>(shared_from_this()), this));
        // Page 0 copies the last ad and page n + 1 the first, so the banner can wrap both ways.
        for (std::size_t page = 0; page < n + 2; ++page) {
            // With 3 ads, pages 0 to 4 show ads 2, 0, 1, 2, 0.
            const std::size_t ad = page == 0 ? n - 1 : page == n + 1 ? 0 : page - 1;
            scroll->contentView()->addSubview(makePage(page, ad));
        }
    }
    addSubview(scroll);
}

void TZMGADView::drawRect(const Rect &rect)
{
    const float width = rect.width;
    // Pages are built once; later draws just centre the scroll view again for the width drawn.
    if (!scrollView()) {
        if (m_dataArray.empty()) {
            // Nothing to page through: the banner stays hidden until it is given ads.
            setHidden(true);
            return;
        }
        buildPages(width);
    }
    scrollView()->setFrame(Rect{(width - kPageWidth) / 2, 0, kPageWidth, kPageHeight});

    std::shared_ptr<host::ui::View> close = viewWithTag(kCloseButtonTag);
    // Also made once and found by its tag afterwards. It is added after the scroll view, so it
    // lies in front of the pages.
    if (!close) {
        auto button = TZMGButtonFactory::buttonWithImageName(std::string("竖版X.png"), std::string("竖版X.png"));
        button->setTag(kCloseButtonTag);
        std::weak_ptr<host::ui::View> weakSelf = weak_from_this();
        button->setAction([weakSelf] {
            if (auto self = std::static_pointer_cast<TZMGADView>(weakSelf.lock()))
                self->closeAD();
        });
        addSubview(button);
        close = button;
    }
    // Held to the right edge: a width of 320 puts it at x 288.
    close->setFrame(Rect{width - 32, 0, 32, 32});
    static_cast<host::ui::Button &>(*close).setBackgroundImage(
        vesk::imageNamedFromTZMGBundle(width == 320 ? "横版X.png" : "竖版X.png"));
}

void TZMGADView::startTimer()
{
    // Several pictures may finish loading and each calls this; without the check each would add a
    // timer and the banner would advance too often.
    if (m_timer)
        return;
    std::weak_ptr<host::ui::View> weak = weak_from_this();
    m_timer = host::Timer::schedule(kAdvanceSeconds, true, [weak](host::Timer &timer) {
        auto self = std::static_pointer_cast<TZMGADView>(weak.lock());
        if (!self) {
            timer.invalidate();
            return;
        }
        self->scrollTimer();
    });
}

void TZMGADView::stopTimer()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void TZMGADView::scrollTimer()
{
    host::ui::ScrollView *scroll = scrollView();
    const std::size_t n = m_builtCount;
    if (!scroll || n < 2)
        return;
    // Page n + 1 shows the same ad as page 1, so the jump does not change the picture. With 3 ads,
    // page 4 becomes page 1 and the animation then goes to page 2.
    if (scroll->contentOffset().x == (n + 1) * kPageWidth)
        scroll->setContentOffset(Point{kPageWidth, 0});
    // Read again after the jump, so the advance never runs past the last page.
    const float x = scroll->contentOffset().x;
    std::weak_ptr<host::ui::View> weak = weak_from_this();
    host::ui::View::animate(
        kAdvanceAnimationSeconds, [scroll, x] { scroll->setContentOffset(Point{x + kPageWidth, 0}); },
        [weak](bool) {
            if (auto self = std::static_pointer_cast<TZMGADView>(weak.lock()))
                self->timerDidStop();
        });
}

void TZMGADView::timerDidStop()
{
    host::ui::ScrollView *scroll = scrollView();
    const std::size_t n = m_builtCount;
    if (!scroll || n < 2 || scroll->frame().width <= 0)
        return;
    // The division is cut to a whole page, so an offset of 2.5 pages counts as page 2.
    const std::size_t page = static_cast<std::size_t>(std::fabs(scroll->contentOffset().x) / scroll->frame().width);
    // With 3 ads, page 0 moves to page 3 and page 4 to page 1, each showing the same ad. Pages 3
    // and 1 are set to their exact offsets, and page 2 is left alone.
    if (page == 0 || page == n)
        scroll->setContentOffset(Point{n * kPageWidth, 0});
    else if (page == n + 1 || page == 1)
        scroll->setContentOffset(Point{kPageWidth, 0});
}

void TZMGADView::scrollViewDidEndDecelerating(host::ui::ScrollView &)
{
    // A swipe can also end on a copied page, so it gets the same wrap as a timed advance.
    timerDidStop();
}

void TZMGADView::disAD(const host::ui::Button &page)
{
    const int index = page.tag();
    // After a close the list is gone; a late tap has nothing to open.
    if (index < 0 || static_cast<std::size_t>(index) >= m_dataArray.size()) {
        std::fprintf(stderr, "vesk: ad banner: tap on page of ad %d ignored (%zu ads)\n", index, m_dataArray.size());
        return;
    }
    const vesk::Text link = m_dataArray[static_cast<std::size_t>(index)]->redirect_url();
    if (vesk::isNilOrEmpty(link)) {
        std::fprintf(stderr, "vesk: ad banner: ad %d has no link\n", index);
        return;
    }
    host::ui::UrlOpener::openURL(*link);
}

void TZMGADView::closeAD()
{
    // Emptied first: the pages stay up until the delayed removal, and in that time disAD ignores
    // taps and loaded pictures cannot restart the timer.
    m_dataArray.clear();
    stopTimer();
    host::NotificationCenter::defaultCenter().postNotification(kClosedNotification);
    // The delayed removal does not keep the view alive; if it is gone by then, nothing happens.
    std::weak_ptr<host::ui::View> weak = weak_from_this();
    host::MainQueue::shared().postAfter(kRemovalDelaySeconds, [weak] {
        if (auto self = std::static_pointer_cast<TZMGADView>(weak.lock()))
            self->removeself();
    });
}

void TZMGADView::removeself()
{
    // The superview may hold the last other reference; the shared pointer in closeAD's callback
    // keeps the view valid until this returns.
    removeFromSuperview();
}
