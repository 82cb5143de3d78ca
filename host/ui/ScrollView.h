// A view that shows a larger content through its bounds and moves it under the finger. The content
// lives in `contentView()`, in content coordinates (origin at the content's top-left); the scroll view
// places that view at minus the content offset and clips it to its bounds. Vertical dragging only:
// a drag past either end moves the content at half the finger's pace, and letting go settles it back
// within range (observers may first widen the range with the insets, as pull-to-refresh views do).
#pragma once

#include "ui/Button.h"
#include "ui/View.h"

#include <memory>
#include <vector>

namespace host {
namespace ui {

class ScrollView;

// What a scroll view tells the views that follow it. Held weakly; main thread.
class ScrollViewObserver
{
public:
    virtual ~ScrollViewObserver() = default;
    virtual void scrollViewDidScroll(ScrollView &scrollView) { (void)scrollView; }
    virtual void scrollViewDidChangeContentSize(ScrollView &scrollView) { (void)scrollView; }
    // The finger left; the observer may change the insets before the view settles.
    virtual void scrollViewDidEndDragging(ScrollView &scrollView) { (void)scrollView; }
    // A horizontal swipe has come to rest (on a page boundary when paging is on).
    virtual void scrollViewDidEndDecelerating(ScrollView &scrollView) { (void)scrollView; }
};

class ScrollView : public View
{
public:
    // Seconds an animated offset change (the settling after a drag included) takes.
    static constexpr double kSettleDuration = 0.25;

    static std::shared_ptr<ScrollView> create(const Rect &frame = Rect());
    bool isKindOfClass(const std::string &className) const override;

    // Where the content's subviews go.
    const std::shared_ptr<View> &contentView() const { return m_contentView; }

    const Point &contentSize() const { return m_contentSize; }
    void setContentSize(const Point &size);
    const Point &contentOffset() const { return m_contentOffset; }
    void setContentOffset(const Point &offset, bool animated = false);
    // Room the content may move beyond its own edges (top and bottom are used).
    const EdgeInsets &contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets &inset);
    // The offsets the view settles within: from -top inset to the content's bottom plus the bottom
    // inset, less the view's height (never above the smallest).
    float minimumOffsetY() const;
    float maximumOffsetY() const;

    bool isDragging() const { return m_dragging; }
    // While off, the finger does not move the content (offsets set by code still do).
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }

    void addObserver(const std::shared_ptr<ScrollViewObserver> &observer);
    void removeObserver(const ScrollViewObserver *observer);

    // Vertical: each notch moves the content by kWheelNotch points, never past either end (no bounce).
    // Taken only while scrolling is on and the content is taller than the view; during a drag the finger
    // keeps it (taken, unmoved).
    bool scrollWheel(const Point &location, float notchesX, float notchesY) override;

    void touchesBegan(const std::vector<Touch> &touches) override;
    void touchesMoved(const std::vector<Touch> &touches) override;
    void touchesEnded(const std::vector<Touch> &touches) override;
    void touchesCancelled(const std::vector<Touch> &touches) override;

    // Moves the finger `dy` points down (content follows it) as one drag, then lets go: what a swipe of
    // a test or a benchmark makes.
    void dragBy(float dy);

    // Paging: a horizontal swipe comes to rest on a whole page (a page is the view's width).
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    // The indicators are not drawn; the flags are kept for callers.
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalIndicator = shows; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalIndicator = shows; }
    // Moves the finger `dx` points right (content follows it, kept within its width) as one swipe and
    // lets go: with paging the content then settles, animated, on the next page in the swipe's
    // direction, and observers hear scrollViewDidEndDecelerating once it rests.
    void swipeHorizontallyBy(float dx);

protected:
    explicit ScrollView(const Rect &frame);
    void layoutSubviews() override;
    // A touch that began here and ended without moving the content (a tap), at `point` in content
    // coordinates. Nothing for a plain scroll view.
    virtual void contentTapped(const Point &point) { (void)point; }

private:
    void placeContent(bool animated);
    void endDrag();
    // The finger moved `dy` points down during a drag.
    void dragStep(float dy);
    template <class Call> void notify(const Call &call);

    std::shared_ptr<View> m_contentView;
    Point m_contentSize;
    Point m_contentOffset;
    EdgeInsets m_contentInset;
    bool m_dragging = false;
    bool m_scrollEnabled = true;
    bool m_pagingEnabled = false;
    bool m_showsHorizontalIndicator = true;
    bool m_showsVerticalIndicator = true;
    bool m_moved = false;
    int m_touchId = -1;
    float m_lastY = 0;
    Point m_touchStart;
    std::vector<std::weak_ptr<ScrollViewObserver>> m_observers;
};

} // namespace ui
} // namespace host
