#include "ui/Window.h"

#include "dispatch/Clock.h"
#include "gl/GLSurface.h"
#include "ui/Keyboard.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace host {
namespace ui {

Window &Window::main()
{
    // Never destroyed: views may still refer to it while the process exits.
    static std::shared_ptr<Window> *window = new std::shared_ptr<Window>(new Window());
    return **window;
}

namespace {

std::vector<Window *> &extras()
{
    static std::vector<Window *> windows;
    return windows;
}

// Never reused, unlike an address: a note a view keeps from a window that has gone meets no other's count.
uint64_t nextWindowSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

} // namespace

Window::Window()
    : View(Rect())
    , m_serial(nextWindowSerial())
{
}

Window::Window(const Rect &frame)
    : View(frame)
    , m_serial(nextWindowSerial())
{
    extras().push_back(this);
}

std::shared_ptr<Window> Window::create(const Rect &frame)
{
    return std::shared_ptr<Window>(new Window(frame));
}

std::vector<Window *> Window::extraWindows()
{
    std::vector<Window *> out = extras();
    std::stable_sort(out.begin(), out.end(), [](const Window *a, const Window *b) { return a->m_level < b->m_level; });
    return out;
}

Window::~Window()
{
    auto &windows = extras();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

bool Window::isKindOfClass(const std::string &className) const
{
    return className == "Window" || View::isKindOfClass(className);
}

bool Window::pointInside(const Point &point) const
{
    if (View::pointInside(point)) {
        return true;
    }
    const Rect &bounds = frame();
    if (!(bounds.width > 0 && bounds.height > 0)) {
        return false;
    }
    // The place among the window's views of the front-most that takes a click at `p`; none: their count.
    const size_t none = subviews().size();
    const auto takerAt = [this, none](const Point &p) {
        for (size_t i = none; i-- > 0;) {
            const std::shared_ptr<View> &view = subviews()[i];
            if (view->hitTest(view->convertFromSuperview(p))) {
                return i;
            }
        }
        return none;
    };
    const size_t there = takerAt(point);
    if (there == none) {
        return false;
    }
    // Half a point inside the far edges, which belong to the next point; a window narrower than that has
    // only its near edge.
    const Point nearest{std::clamp(point.x, 0.0f, std::max(0.0f, bounds.width - 0.5f)),
                        std::clamp(point.y, 0.0f, std::max(0.0f, bounds.height - 0.5f))};
    // A view in front of it at the window's edge (a screen over the whole window) keeps the strip beyond
    // from it; one behind it there, or none, does not, so the game's view reaches its clicks however far
    // below the window the surface's growth put it.
    const size_t atEdge = takerAt(nearest);
    return atEdge == none || atEdge <= there;
}

bool Window::holdsWindow(const View &view)
{
    return view.isKindOfClass("AlertView") || view.isKindOfClass("ActionSheet");
}

void Window::setShownWidth(float width, const View &source)
{
    const float before = shownWidth();
    m_shownWidth = std::isfinite(width) ? std::max(0.0f, width) : 0.0f;
    m_shownWidthSource = source.weak_from_this();
    if (shownWidth() == before) {
        return;
    }
    // Gathered first: a view that places itself as it hears may change the tree.
    std::vector<std::shared_ptr<View>> views;
    const std::function<void(View &)> gather = [&](View &view) {
        for (const std::shared_ptr<View> &child : view.subviews()) {
            views.push_back(child);
            gather(*child);
        }
    };
    gather(*this);
    for (const std::shared_ptr<View> &view : views) {
        if (view->window() == this) {
            view->shownWidthDidChange();
        }
    }
}

float Window::shownWidth() const
{
    const std::shared_ptr<const View> source = m_shownWidthSource.lock();
    return source && source->window() == this ? m_shownWidth : frame().width;
}

namespace {

// The index among `window`'s subviews of the front-most shown alert or sheet; the count of subviews when
// there is none.
size_t modalIndex(const View &window)
{
    const auto &views = window.subviews();
    for (size_t i = views.size(); i-- > 0;) {
        if (!views[i]->isHidden() && Window::holdsWindow(*views[i])) {
            return i;
        }
    }
    return views.size();
}

// The index among `window`'s subviews of the one that holds `view` (or is it); the count of subviews when
// `view` is not in the window.
size_t topLevelIndex(const View &window, const View &view)
{
    const View *top = &view;
    while (top->superview() && top->superview() != &window) {
        top = top->superview();
    }
    const auto &views = window.subviews();
    if (top->superview() != &window) {
        return views.size();
    }
    return static_cast<size_t>(
        std::find_if(views.begin(), views.end(), [top](const std::shared_ptr<View> &v) { return v.get() == top; }) -
        views.begin());
}

} // namespace

View *Window::modalView() const
{
    const size_t at = modalIndex(*this);
    return at < subviews().size() ? subviews()[at].get() : nullptr;
}

bool Window::takesInput(const View &view) const
{
    const size_t at = topLevelIndex(*this, view);
    const size_t modal = modalIndex(*this);
    return at < subviews().size() && (modal == subviews().size() || at >= modal);
}

std::shared_ptr<View> Window::inputTarget(const Point &location)
{
    std::shared_ptr<View> hit = hitTest(location);
    // The window itself, hit where nothing else is, lies behind an alert too.
    if (hit && modalView() && !takesInput(*hit)) {
        return nullptr;
    }
    return hit;
}

bool Window::sendTouch(TouchPhase phase, int id, const Point &location)
{
    std::shared_ptr<View> target;
    auto it = m_touchTargets.find(id);
    if (phase == TouchPhase::Began) {
        if (it != m_touchTargets.end()) {
            return false; // that finger is already down
        }
        target = inputTarget(location);
        if (!target) {
            return false;
        }
        m_touchTargets[id] = TouchTarget{target, location};
        // A web page's field hands the keys back as the person touches anything beside the page.
        if (const std::shared_ptr<View> responder = m_firstResponder.lock();
            responder && responder->resignsOnTouchOutside() && !target->isDescendantOf(responder.get())) {
            responder->resignFirstResponder();
        }
    } else {
        if (it == m_touchTargets.end()) {
            return false;
        }
        target = it->second.view.lock();
        it->second.lastLocation = location;
        // An alert that came into force without being added (one unhidden) takes the touch from the view
        // behind it at the touch's next report.
        const bool held = target && modalView() && !takesInput(*target);
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled || held) {
            m_touchTargets.erase(it);
        }
        if (!target) {
            return false;
        }
        if (held) {
            target->touchesCancelled({Touch{id, location}});
            return false;
        }
    }
    const std::vector<Touch> touches{Touch{id, location}};
    switch (phase) {
    case TouchPhase::Began:
        target->touchesBegan(touches);
        break;
    case TouchPhase::Moved:
        target->touchesMoved(touches);
        break;
    case TouchPhase::Ended:
        target->touchesEnded(touches);
        break;
    case TouchPhase::Cancelled:
        target->touchesCancelled(touches);
        break;
    }
    return true;
}

namespace {

// A pointer press is a double click's later one when it begins this soon after the one before ended, and
// this near where that one ended.
constexpr double kDoubleClickSeconds = 0.4;
constexpr float kDoubleClickDistance = 5.0f;
// For this long after a view comes onto the window, or after the release of a click that took away the view
// it began on (or the alert, sheet or screen it lay in), a double click's later press meets what the person
// has not seen yet. Where the first click brings or uncovers something at its release, this counts from that
// release: a second press, less than 0.4 s after it, always falls inside; a third only while it begins less
// than 0.5 s after the first release (with presses held 0.08 s, less than about 0.21 s between a release and
// the next press). Slower, the third press acts on what came, as it must for a person clicking again because
// nothing answered. What comes after the release is younger by as much: a click 0.3 s after the release that
// brought an alert 0.05 s later finds it 0.25 s old and is dropped. What a press brings up as it begins is as
// old as that press, so a later press is dropped there only while the hold and the gap together are under this.
constexpr double kUnseenSeconds = 0.5;

// Whether a time read on the clock of `installation` lies less than kUnseenSeconds before now. A time of
// another clock is long ago.
bool lessThanUnseenAgo(uint64_t installation, int64_t microseconds)
{
    if (installation != Clock::installation()) {
        return false;
    }
    const int64_t since = Clock::current().nowMicroseconds() - microseconds;
    return since >= 0 && since < secondsToMicroseconds(kUnseenSeconds);
}

// Whether `top`, one of a window's subviews, is an alert, an action sheet or a presented screen: something
// that comes over the screen for a while, and goes.
bool comesOver(const View &top)
{
    const std::shared_ptr<ViewController> owner = top.owningViewController();
    return Window::holdsWindow(top) || (owner && owner->presentingViewController());
}

} // namespace

bool Window::repeatsLastClick(const Point &location) const
{
    if (!m_lastClick || !m_lastClick->endMicroseconds ||
        m_lastClick->clockInstallation != Clock::installation()) {
        return false; // a press timed on a clock since replaced is no time before this one
    }
    const int64_t since = Clock::current().nowMicroseconds() - *m_lastClick->endMicroseconds;
    return since >= 0 && since < secondsToMicroseconds(kDoubleClickSeconds) &&
           std::hypot(location.x - m_lastClick->endLocation.x, location.y - m_lastClick->endLocation.y) <=
               kDoubleClickDistance;
}

bool Window::cameDuringClicks(const View &view) const
{
    if (!m_lastClick) {
        return false;
    }
    // Counted, not timed: what came as the first press began may read the same time as that press.
    for (const View *v = &view; v && v != this; v = v->superview()) {
        const View::ArrivalNote &note = v->m_arrival;
        if (note.window == m_serial && note.order > m_lastClick->arrivalsAtFirstPress &&
            lessThanUnseenAgo(note.clockInstallation, note.microseconds)) {
            return true;
        }
    }
    return false;
}

bool Window::missesWhatTookClicks(const View &view) const
{
    if (!m_lastClick) {
        return false;
    }
    return std::any_of(m_lastClick->taken.begin(), m_lastClick->taken.end(), [&](const Taken &taken) {
        if (!taken.endMicroseconds ||
            !lessThanUnseenAgo(m_lastClick->clockInstallation, *taken.endMicroseconds)) {
            return false;
        }
        if (taken.tookAway) {
            // What it uncovered is unseen yet; not the view it lay in (a toggle whose mark a click hid).
            const std::shared_ptr<View> began = taken.view.lock();
            if (!began || (!view.isDescendantOf(began.get()) && !began->isDescendantOf(&view))) {
                return true;
            }
        }
        if (!taken.over) {
            return false;
        }
        const std::shared_ptr<View> over = taken.over->lock();
        return !over || !view.isDescendantOf(over.get());
    });
}

void Window::cancelTouchesBehindAlert()
{
    if (modalView()) {
        cancelTouchesOn([this](const View &target) { return !takesInput(target); });
    }
}

void Window::didAddSubview(View &subview)
{
    if (holdsWindow(subview)) {
        cancelTouchesBehindAlert();
    }
}

void Window::noteArrival(View &subtree)
{
    // On its top only: the views inside came with it, and a click asks the views it lands in, up to here.
    subtree.m_arrival =
        View::ArrivalNote{m_serial, ++m_arrivalCount, Clock::installation(), Clock::current().nowMicroseconds()};
}

void Window::subtreeDidArrive(View &subtree)
{
    noteArrival(subtree);
}

bool Window::isShown(const View &view)
{
    for (const View *v = &view; v; v = v->superview()) {
        if (v->isHidden()) {
            return false;
        }
    }
    return true;
}

void Window::subtreeWillHide(View &subtree)
{
    // Hidden by the press or release in hand: that click took away what it began on, as if it had left.
    if (m_lastClick) {
        for (Taken &taken : m_lastClick->taken) {
            const std::shared_ptr<View> began = taken.view.lock();
            if (taken.pressing && began && began->isDescendantOf(&subtree)) {
                taken.tookAway = true;
            }
        }
    }
}

void Window::subtreeDidShow(View &subtree)
{
    if (!isShown(subtree)) {
        return; // still inside a hidden view: it comes into sight with that one
    }
    // What a press shows inside the view it began on (its highlight, a pressed picture, a check mark) is part
    // of that view, which the person has seen.
    if (m_lastClick) {
        for (const Taken &taken : m_lastClick->taken) {
            const std::shared_ptr<View> began = taken.view.lock();
            if (taken.pressing && began && began.get() != &subtree && subtree.isDescendantOf(began.get())) {
                return;
            }
        }
    }
    noteArrival(subtree);
}

void Window::subtreeWillMove(View &subtree, const View &to)
{
    // It came when the youngest of the views it lay in came (itself included): that note goes with it.
    const View::ArrivalNote *youngest = nullptr;
    for (const View *v = &subtree; v && v != this; v = v->superview()) {
        const View::ArrivalNote &note = v->m_arrival;
        if (note.window == m_serial && (!youngest || note.order > youngest->order)) {
            youngest = &note;
        }
    }
    if (youngest) {
        subtree.m_arrival = *youngest;
    }
    m_movedWasShown = isShown(subtree);
    if (m_movedWasShown && !isShown(to)) {
        subtreeWillHide(subtree);
    }
}

void Window::subtreeDidMove(View &subtree)
{
    if (!m_movedWasShown) {
        subtreeDidShow(subtree);
    }
}

void Window::cancelTouchesOn(const std::function<bool(const View &)> &cancels)
{
    // Collected first: a view may show or dismiss an alert, or leave, as it lets go.
    std::vector<std::pair<std::shared_ptr<View>, Touch>> cancelled;
    for (auto it = m_touchTargets.begin(); it != m_touchTargets.end();) {
        std::shared_ptr<View> target = it->second.view.lock();
        if (target && cancels(*target)) {
            cancelled.emplace_back(target, Touch{it->first, it->second.lastLocation});
            it = m_touchTargets.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto &entry : cancelled) {
        entry.first->touchesCancelled({entry.second});
    }
}

bool Window::sendPointer(const PointerEvent &event, float scale)
{
    if (!(scale > 0)) {
        scale = 1;
    }
    TouchPhase phase = TouchPhase::Began;
    switch (event.phase) {
    case PointerEvent::Began:
        phase = TouchPhase::Began;
        break;
    case PointerEvent::Moved:
        phase = TouchPhase::Moved;
        break;
    case PointerEvent::Ended:
        phase = TouchPhase::Ended;
        break;
    case PointerEvent::Cancelled:
        phase = TouchPhase::Cancelled;
        break;
    }
    const Point location{event.x / scale, event.y / scale};
    // What the handlers do meanwhile is the click's doing (subtreeWillLeave).
    struct Handling
    {
        bool &flag;
        const bool was = std::exchange(flag, true);
        ~Handling() { flag = was; }
    } handling{m_handlingPointer};
    if (phase == TouchPhase::Began) {
        if (m_touchTargets.count(kPointerTouchId)) {
            return false; // the pointer is already down
        }
        // The second click of a double click does not act on what its first brought up (an alert over the
        // button clicked), nor on what its first uncovered (the button under the alert it dismissed): the
        // person has not seen it yet, as on the phone a freshly shown alert takes no touch while it appears.
        // Nothing behind it takes the press either, down to its release.
        const bool repeats = repeatsLastClick(location);
        m_pointerDown = true;
        if (!repeats) {
            m_lastClick = Click{Clock::installation(), m_arrivalCount, std::nullopt, {}, {}};
        }
        const std::shared_ptr<View> target = inputTarget(location);
        if (repeats && target && (cameDuringClicks(*target) || missesWhatTookClicks(*target))) {
            return false;
        }
        if (target) {
            const size_t at = topLevelIndex(*this, *target);
            Taken taken{target, std::nullopt, std::nullopt, true, false};
            if (at < subviews().size() && comesOver(*subviews()[at])) {
                taken.over = subviews()[at];
            }
            m_lastClick->taken.push_back(std::move(taken));
        }
        return sendTouch(phase, kPointerTouchId, location);
    }
    if ((phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) && m_pointerDown) {
        m_pointerDown = false;
        if (m_lastClick && m_lastClick->clockInstallation == Clock::installation()) {
            m_lastClick->endMicroseconds = Clock::current().nowMicroseconds();
            m_lastClick->endLocation = location;
            for (Taken &taken : m_lastClick->taken) {
                if (!taken.endMicroseconds) {
                    taken.endMicroseconds = m_lastClick->endMicroseconds;
                }
            }
        }
        // What leaves as the release is handled (the click's own action) the click took away.
        const bool delivered = sendTouch(phase, kPointerTouchId, location);
        if (m_lastClick) {
            for (Taken &taken : m_lastClick->taken) {
                taken.pressing = false;
            }
        }
        return delivered;
    }
    return sendTouch(phase, kPointerTouchId, location);
}

bool Window::sendWheel(const WheelEvent &event, float scale)
{
    if (!(scale > 0)) {
        scale = 1;
    }
    if (!std::isfinite(event.x) || !std::isfinite(event.y) || !std::isfinite(event.notchesX) ||
        !std::isfinite(event.notchesY)) {
        return false;
    }
    // Whatever is under the pointer now takes it: a screen that went since the turn was made gets nothing.
    const Point location{event.x / scale, event.y / scale};
    for (std::shared_ptr<View> view = inputTarget(location); view;) {
        if (view->scrollWheel(location, event.notchesX, event.notchesY)) {
            // The person scrolled: the next press is a first one, whatever the scroll brought under it.
            m_lastClick.reset();
            return true;
        }
        View *parent = view->superview();
        view = parent ? parent->shared_from_this() : nullptr;
    }
    return false;
}

bool Window::tap(const View &view)
{
    if (view.window() != this) {
        return false;
    }
    for (const View *v = &view; v; v = v->superview()) {
        if (v->isHidden()) {
            return false;
        }
    }
    const Point centre = view.convertToWindow(Point{view.frame().width / 2, view.frame().height / 2});
    const std::shared_ptr<View> hit = inputTarget(centre);
    if (!hit) {
        return false;
    }
    const bool onView = hit->isDescendantOf(&view);
    return tapAt(centre) && onView;
}

bool Window::tapAt(const Point &location)
{
    const int id = m_nextTapId++;
    if (!sendTouch(TouchPhase::Began, id, location)) {
        return false;
    }
    sendTouch(TouchPhase::Ended, id, location);
    return true;
}

void Window::setRootViewController(const std::shared_ptr<ViewController> &controller)
{
    if (controller.get() == m_rootViewController.get()) {
        return;
    }
    const std::shared_ptr<ViewController> old = m_rootViewController;
    m_rootViewController = controller;
    if (old && old->isViewLoaded() && old->view()->superview() == this &&
        (!controller || old->view() != controller->view())) {
        old->view()->removeFromSuperview();
    }
    if (controller) {
        std::shared_ptr<View> view = controller->view();
        const Rect &bounds = frame();
        view->setFrame(Rect{0, 0, bounds.width, bounds.height});
        insertSubview(view, 0);
    }
}

View *Window::firstResponder() const
{
    return m_firstResponder.lock().get();
}

namespace {

// How far above the keyboard panel a field brought into sight stands, where the room allows.
constexpr float kGapAbovePanel = 8.0f;

} // namespace

void Window::scrollIntoSight(View &view)
{
    // While the keyboard is up its panel covers the bottom of the main window, in front of the field's screen.
    const bool keyboardUp = this == &main() && Keyboard::shared().isVisible();
    // Held: a scroll observer may take views away as the offsets change.
    const std::shared_ptr<View> keep = view.shared_from_this();
    const std::shared_ptr<View> box = view.shownWith();
    std::vector<std::shared_ptr<ScrollView>> scrolls;
    for (View *up = view.superview(); up; up = up->superview()) {
        if (up->isKindOfClass("ScrollView")) {
            scrolls.push_back(std::static_pointer_cast<ScrollView>(up->shared_from_this()));
        }
    }
    for (const std::shared_ptr<ScrollView> &scroll : scrolls) {
        float shown = scroll->frame().height;
        if (keyboardUp) {
            shown = std::min(shown, scroll->convertFromWindow(Point{0, Keyboard::shared().shownFrame().y}).y);
        }
        // The field's box comes whole where the part shown holds it; else the field alone.
        const bool withBox = box && box.get() != scroll.get() && box->isDescendantOf(scroll.get()) &&
                             view.isDescendantOf(box.get()) && box->frame().height <= shown;
        const View &brought = withBox ? *box : view;
        const float top = scroll->convertFromWindow(brought.convertToWindow(Point{0, 0})).y;
        const float bottom = top + brought.frame().height;
        float room = shown;
        if (keyboardUp && shown < scroll->frame().height) {
            // A few points clear of the panel where the room still holds the view, as the forms keep their
            // fields: flush with its edge, a field's box is cut and its text sits on the line.
            room = shown - std::clamp(shown - brought.frame().height, 0.0f, kGapAbovePanel);
        }
        if (room <= 0) {
            continue; // all of it under the panel: no offset shows the view
        }
        // The least shift that puts the view wholly in the room, or a view taller than the room over all of it.
        const float shift = std::clamp(0.0f, std::min(top, bottom - room), std::max(top, bottom - room));
        if (shift != 0) {
            const float y =
                std::clamp(scroll->contentOffset().y + shift, scroll->minimumOffsetY(), scroll->maximumOffsetY());
            scroll->setContentOffset(Point{scroll->contentOffset().x, y}, true);
        }
    }
}

bool Window::focusNextTextField(bool backwards)
{
    struct Field
    {
        std::shared_ptr<View> view;
        Point origin;
        float height;
    };
    const std::shared_ptr<View> current = m_firstResponder.lock();
    // Where a click would land were the keyboard not in front: Tab reaches a field the keyboard covers
    // too, and the field's screen moves it into view as it does for a tapped one.
    const View *keyboard = this == &main() ? Keyboard::shared().panel().get() : nullptr;
    // Nothing behind an alert is reached.
    const size_t modal = modalIndex(*this);
    const size_t lowest = modal < subviews().size() ? modal : 0;
    const auto hitBehindKeyboard = [&](const Point &point) -> std::shared_ptr<View> {
        if (!pointInside(point)) {
            return nullptr;
        }
        for (size_t i = subviews().size(); i-- > lowest;) {
            const std::shared_ptr<View> &view = subviews()[i];
            if (view.get() != keyboard) {
                if (std::shared_ptr<View> hit = view->hitTest(view->convertFromSuperview(point))) {
                    return hit;
                }
            }
        }
        return nullptr;
    };
    // Whether a click at `point` (window points) lands on `view` once the scroll views around it are
    // scrolled to show it: in a scroll view the point is looked for in the content, wherever the offset
    // or a lifted frame put it, and the scroll view must itself take a click at its point nearest to it
    // that the window shows. So a field scrolled out of sight counts; one covered in its content, or whose
    // scroll view is covered (another screen, an alert), does not.
    const std::function<bool(const View &, const Point &)> reachable = [&](const View &view,
                                                                         const Point &point) -> bool {
        const View *scroll = view.superview();
        while (scroll && !scroll->isKindOfClass("ScrollView")) {
            scroll = scroll->superview();
        }
        if (!scroll) {
            const std::shared_ptr<View> hit = hitBehindKeyboard(point);
            return hit && hit->isDescendantOf(&view);
        }
        std::shared_ptr<View> hit;
        for (auto it = scroll->subviews().rbegin(); !hit && it != scroll->subviews().rend(); ++it) {
            hit = (*it)->hitTest((*it)->convertFromWindow(point));
        }
        if (!hit || !hit->isDescendantOf(&view)) {
            return false;
        }
        const Point corner = scroll->convertToWindow(Point{0, 0});
        const float left = std::max(corner.x, 0.0f);
        const float top = std::max(corner.y, 0.0f);
        const float right = std::min(corner.x + scroll->frame().width, frame().width);
        const float bottom = std::min(corner.y + scroll->frame().height, frame().height);
        if (right - left < 1 || bottom - top < 1) {
            return false;
        }
        const Point nearest{std::clamp(point.x, left, right - 0.5f), std::clamp(point.y, top, bottom - 0.5f)};
        return reachable(*scroll, nearest);
    };
    std::vector<Field> fields;
    // Depth first over what is shown; a field counts when a click at its centre would land on it, scrolled
    // into sight.
    std::vector<View *> pending{this};
    while (!pending.empty()) {
        View *view = pending.back();
        pending.pop_back();
        if (view->isHidden() || !view->isUserInteractionEnabled()) {
            continue;
        }
        for (auto it = view->subviews().rbegin(); it != view->subviews().rend(); ++it) {
            pending.push_back(it->get());
        }
        if (!view->isKindOfClass("TextField") && !view->isKindOfClass("TextView")) {
            continue;
        }
        const Rect &frame = view->frame();
        const Point centre = view->convertToWindow(Point{frame.width / 2, frame.height / 2});
        // The field being edited keeps its place in the order even where something covers it.
        if (view == current.get() || reachable(*view, centre)) {
            fields.push_back(Field{view->shared_from_this(), view->convertToWindow(Point{0, 0}), frame.height});
        }
    }
    if (fields.empty()) {
        return false;
    }
    // Reading order: by the top edge, then rows (tops within half the shorter field's height) left to right.
    std::stable_sort(fields.begin(), fields.end(), [](const Field &a, const Field &b) { return a.origin.y < b.origin.y; });
    for (size_t rowStart = 0; rowStart < fields.size();) {
        size_t rowEnd = rowStart + 1;
        float shortest = fields[rowStart].height;
        while (rowEnd < fields.size() &&
               fields[rowEnd].origin.y - fields[rowStart].origin.y < std::min(shortest, fields[rowEnd].height) / 2) {
            shortest = std::min(shortest, fields[rowEnd].height);
            ++rowEnd;
        }
        std::stable_sort(fields.begin() + static_cast<std::ptrdiff_t>(rowStart),
                         fields.begin() + static_cast<std::ptrdiff_t>(rowEnd),
                         [](const Field &a, const Field &b) { return a.origin.x < b.origin.x; });
        rowStart = rowEnd;
    }
    const size_t count = fields.size();
    size_t next = backwards ? count - 1 : 0;
    for (size_t i = 0; i < count; ++i) {
        if (fields[i].view == current) {
            next = backwards ? (i + count - 1) % count : (i + 1) % count;
            break;
        }
    }
    const std::shared_ptr<View> target = fields[next].view;
    if (target == current) {
        return false;
    }
    // Its screen may go while the old field resigns; then it takes nothing.
    if (!target->becomeFirstResponder() || !target->isFirstResponder()) {
        return false;
    }
    scrollIntoSight(*target);
    return true;
}

bool Window::makeFirstResponder(View &view)
{
    const std::shared_ptr<View> keep = view.shared_from_this();
    const std::shared_ptr<View> old = m_firstResponder.lock();
    if (old.get() == &view) {
        return true;
    }
    if (old) {
        m_handingOver = true;
        const bool resigned = old->resignFirstResponder() && firstResponder() != old.get();
        m_handingOver = false;
        if (!resigned) {
            return false;
        }
        if (view.window() != this) {
            // The old responder's leaving took the new one's screen with it: nobody takes the keys now.
            if (this == &main()) {
                Keyboard::shared().clientChanged(false);
            }
            return false;
        }
    }
    m_firstResponder = keep;
    // A caret shows only in the first responder: the new one draws it on the next frame.
    view.setNeedsDisplay();
    if (this == &main()) {
        Keyboard::shared().clientChanged(view.textInput() != nullptr);
    }
    return true;
}

bool Window::resignFirstResponder(View &view)
{
    if (firstResponder() != &view) {
        return true;
    }
    if (!view.canResignFirstResponder()) {
        return false;
    }
    m_firstResponder.reset();
    view.setNeedsDisplay();
    if (!m_handingOver && this == &main()) {
        Keyboard::shared().clientChanged(false);
    }
    return true;
}

void Window::forceResign(View &view)
{
    if (firstResponder() != &view) {
        return;
    }
    m_firstResponder.reset();
    view.setNeedsDisplay();
    if (this == &main()) {
        Keyboard::shared().clientChanged(false);
    }
}

void Window::subtreeWillLeave(View &subtree)
{
    if (const std::shared_ptr<View> responder = m_firstResponder.lock()) {
        if (responder->isDescendantOf(&subtree)) {
            responder->resignFirstResponder();
            if (firstResponder() == responder.get()) {
                // It refused, but it cannot stay the responder of a window it is no longer in.
                m_firstResponder.reset();
                responder->setNeedsDisplay();
                if (this == &main()) {
                    Keyboard::shared().clientChanged(false);
                }
            }
        }
    }
    // Touches on the leaving views end here.
    cancelTouchesOn([&subtree](const View &target) { return target.isDescendantOf(&subtree); });
    // A view taken away later, by program, is not the click's doing: it leaves nothing unseen to the clicks.
    if (m_lastClick) {
        for (Taken &taken : m_lastClick->taken) {
            const std::shared_ptr<View> began = taken.view.lock();
            if (taken.pressing && began && began->isDescendantOf(&subtree)) {
                taken.tookAway = true;
            }
        }
    }
    // A window left with no view starts its clicks afresh: nothing put on it later was there to click. Not
    // where the click being handled takes its last view away, as one that makes another screen the root does:
    // that screen is new to the click's next press.
    if (subtree.superview() == this && subviews().size() == 1 && !m_handlingPointer) {
        m_lastClick.reset();
    }
}

} // namespace ui
} // namespace host
