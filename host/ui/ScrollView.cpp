#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace ui {

namespace {

// Points a finger may wander before a touch counts as a drag rather than a tap.
const float kTapSlop = 8.0f;

// The content's stand: it takes touches anywhere, since its subviews lie outside its own bounds.
class ContentView : public View
{
public:
    ContentView() : View(Rect()) {}
    bool pointInside(const Point &) const override { return true; }
};

} // namespace

std::shared_ptr<ScrollView> ScrollView::create(const Rect &frame)
{
    return std::shared_ptr<ScrollView>(new ScrollView(frame));
}

ScrollView::ScrollView(const Rect &frame) : View(frame), m_contentView(std::make_shared<ContentView>())
{
    setClipsToBounds(true);
    // The content's stand keeps the scroll view's size through every frame change, at once: its subviews
    // that follow the width (or height) do so when the scroll view's frame changes, and only then, not a
    // second time at the next layout pass.
    m_contentView->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    addSubview(m_contentView);
    placeContent(false);
}

bool ScrollView::isKindOfClass(const std::string &className) const
{
    return className == "ScrollView" || View::isKindOfClass(className);
}

void ScrollView::setContentSize(const Point &size)
{
    m_contentSize = Point{std::max(0.0f, size.x), std::max(0.0f, size.y)};
    notify([this](ScrollViewObserver &observer) { observer.scrollViewDidChangeContentSize(*this); });
    setNeedsLayout();
}

void ScrollView::setContentOffset(const Point &offset, bool animated)
{
    if (offset.x == m_contentOffset.x && offset.y == m_contentOffset.y) {
        return;
    }
    m_contentOffset = offset;
    placeContent(animated);
    notify([this](ScrollViewObserver &observer) { observer.scrollViewDidScroll(*this); });
    setNeedsLayout();
}

void ScrollView::setContentInset(const EdgeInsets &inset)
{
    m_contentInset = inset;
    setNeedsLayout();
}

float ScrollView::minimumOffsetY() const
{
    return -m_contentInset.top;
}

float ScrollView::maximumOffsetY() const
{
    return std::max(minimumOffsetY(), m_contentSize.y + m_contentInset.bottom - frame().height);
}

void ScrollView::addObserver(const std::shared_ptr<ScrollViewObserver> &observer)
{
    removeObserver(observer.get());
    m_observers.push_back(observer);
}

void ScrollView::removeObserver(const ScrollViewObserver *observer)
{
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [observer](const std::weak_ptr<ScrollViewObserver> &each) {
                                         const std::shared_ptr<ScrollViewObserver> held = each.lock();
                                         return !held || held.get() == observer;
                                     }),
                      m_observers.end());
}

template <class Call> void ScrollView::notify(const Call &call)
{
    // Copies: an observer may detach itself (or another) while it is told.
    const std::vector<std::weak_ptr<ScrollViewObserver>> observers = m_observers;
    const std::shared_ptr<View> keep = weak_from_this().lock();
    for (const std::weak_ptr<ScrollViewObserver> &each : observers) {
        if (std::shared_ptr<ScrollViewObserver> observer = each.lock()) {
            call(*observer);
        }
    }
}

void ScrollView::placeContent(bool animated)
{
    const Rect target{-m_contentOffset.x, -m_contentOffset.y, frame().width, frame().height};
    const Rect &now = m_contentView->frame();
    if (now.x == target.x && now.y == target.y && now.width == target.width && now.height == target.height) {
        return;
    }
    if (animated) {
        View::animate(kSettleDuration, [&] { m_contentView->setFrame(target); });
    } else {
        m_contentView->setFrame(target);
    }
}

void ScrollView::layoutSubviews()
{
    placeContent(false);
}

bool ScrollView::scrollWheel(const Point &, float, float notchesY)
{
    if (!m_scrollEnabled || notchesY == 0 || maximumOffsetY() <= minimumOffsetY()) {
        return false;
    }
    if (m_dragging) {
        return true;
    }
    // From where the content is, or is settling to: a settle under way ends where the wheel puts it.
    const float y = std::clamp(m_contentOffset.y + notchesY * kWheelNotch, minimumOffsetY(), maximumOffsetY());
    setContentOffset(Point{m_contentOffset.x, y});
    return true;
}

void ScrollView::touchesBegan(const std::vector<Touch> &touches)
{
    if (touches.empty() || m_touchId >= 0) {
        return;
    }
    m_touchId = touches.front().id;
    m_touchStart = convertFromWindow(touches.front().location);
    m_lastY = m_touchStart.y;
    m_moved = false;
}

void ScrollView::touchesMoved(const std::vector<Touch> &touches)
{
    for (const Touch &touch : touches) {
        if (touch.id != m_touchId) {
            continue;
        }
        const Point p = convertFromWindow(touch.location);
        if (!m_moved && (!m_scrollEnabled || std::fabs(p.y - m_touchStart.y) < kTapSlop)) {
            continue;
        }
        if (!m_moved) {
            m_moved = true;
            m_dragging = true;
            m_lastY = m_touchStart.y;
        }
        dragStep(p.y - m_lastY);
        m_lastY = p.y;
    }
}

void ScrollView::touchesEnded(const std::vector<Touch> &touches)
{
    for (const Touch &touch : touches) {
        if (touch.id != m_touchId) {
            continue;
        }
        m_touchId = -1;
        if (m_moved) {
            endDrag();
        } else {
            const Point p = convertFromWindow(touch.location);
            contentTapped(Point{p.x + m_contentOffset.x, p.y + m_contentOffset.y});
        }
    }
}

void ScrollView::touchesCancelled(const std::vector<Touch> &touches)
{
    for (const Touch &touch : touches) {
        if (touch.id == m_touchId) {
            m_touchId = -1;
            if (m_moved) {
                endDrag();
            }
        }
    }
}

void ScrollView::endDrag()
{
    m_dragging = false;
    m_moved = false;
    const std::shared_ptr<View> keep = weak_from_this().lock();
    notify([this](ScrollViewObserver &observer) { observer.scrollViewDidEndDragging(*this); });
    const float settled = std::clamp(m_contentOffset.y, minimumOffsetY(), maximumOffsetY());
    setContentOffset(Point{m_contentOffset.x, settled}, true);
}

void ScrollView::dragBy(float dy)
{
    if (!m_scrollEnabled) {
        return;
    }
    m_dragging = true;
    // Moved in steps, as a finger reports, so observers see the drag go by.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(dy) / 10.0f)));
    for (int i = 0; i < steps; ++i) {
        dragStep(dy / steps);
    }
    endDrag();
}

void ScrollView::swipeHorizontallyBy(float dx)
{
    if (!m_scrollEnabled || dx == 0) {
        return;
    }
    const float width = frame().width;
    const float maxX = std::max(0.0f, m_contentSize.x - width);
    const float moved = std::clamp(m_contentOffset.x - dx, 0.0f, maxX);
    setContentOffset(Point{moved, m_contentOffset.y});
    notify([this](ScrollViewObserver &observer) { observer.scrollViewDidEndDragging(*this); });
    float rest = moved;
    if (m_pagingEnabled && width > 0) {
        // A swipe turns to the neighbouring page in its direction, as a flick does.
        const float page = dx < 0 ? std::ceil(moved / width) : std::floor(moved / width);
        rest = std::clamp(page * width, 0.0f, maxX);
    }
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        kSettleDuration, [&] { setContentOffset(Point{rest, m_contentOffset.y}); },
        [weak](bool) {
            if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) {
                self->notify([&self](ScrollViewObserver &observer) { observer.scrollViewDidEndDecelerating(*self); });
            }
        });
}

void ScrollView::dragStep(float dy)
{
    float y = m_contentOffset.y - dy;
    // Beyond either end the content follows at half the finger's pace.
    if (y < minimumOffsetY() || y > maximumOffsetY()) {
        y = m_contentOffset.y - dy / 2;
    }
    setContentOffset(Point{m_contentOffset.x, y});
}

} // namespace ui
} // namespace host
