#include "ui/Window.h"

#include "gl/GLSurface.h"
#include "ui/Keyboard.h"
#include "ui/ViewController.h"

#include <algorithm>

namespace host {
namespace ui {

Window &Window::main()
{
    // Never destroyed: views may still refer to it while the process exits.
    static std::shared_ptr<Window> *window = new std::shared_ptr<Window>(new Window());
    return **window;
}

Window::Window()
    : View(Rect())
{
}

namespace {

std::vector<Window *> &extras()
{
    static std::vector<Window *> windows;
    return windows;
}

} // namespace

Window::Window(const Rect &frame)
    : View(frame)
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

bool Window::sendTouch(TouchPhase phase, int id, const Point &location)
{
    std::shared_ptr<View> target;
    auto it = m_touchTargets.find(id);
    if (phase == TouchPhase::Began) {
        if (it != m_touchTargets.end()) {
            return false; // that finger is already down
        }
        target = hitTest(location);
        if (!target) {
            return false;
        }
        m_touchTargets[id] = TouchTarget{target, location};
    } else {
        if (it == m_touchTargets.end()) {
            return false;
        }
        target = it->second.view.lock();
        it->second.lastLocation = location;
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            m_touchTargets.erase(it);
        }
        if (!target) {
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
    return sendTouch(phase, kPointerTouchId, Point{event.x / scale, event.y / scale});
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
    const std::shared_ptr<View> hit = hitTest(centre);
    if (!hit) {
        return false;
    }
    const bool onView = hit->isDescendantOf(&view);
    tapAt(centre);
    return onView;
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

bool Window::makeFirstResponder(View &view)
{
    View *old = firstResponder();
    if (old == &view) {
        return true;
    }
    if (old) {
        m_handingOver = true;
        const bool resigned = old->resignFirstResponder() && firstResponder() != old;
        m_handingOver = false;
        if (!resigned) {
            return false;
        }
    }
    m_firstResponder = view.shared_from_this();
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
    if (this == &main()) {
        Keyboard::shared().clientChanged(false);
    }
}

void Window::subtreeWillLeave(View &subtree)
{
    if (View *responder = firstResponder()) {
        if (responder->isDescendantOf(&subtree)) {
            responder->resignFirstResponder();
            if (firstResponder() == responder) {
                // It refused, but it cannot stay the responder of a window it is no longer in.
                m_firstResponder.reset();
                if (this == &main()) {
                    Keyboard::shared().clientChanged(false);
                }
            }
        }
    }
    // Touches on the leaving views end here: they are cancelled where they last were, so that their
    // views let go of them.
    std::vector<std::pair<std::shared_ptr<View>, Touch>> cancelled;
    for (auto it = m_touchTargets.begin(); it != m_touchTargets.end();) {
        std::shared_ptr<View> target = it->second.view.lock();
        if (target && target->isDescendantOf(&subtree)) {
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

} // namespace ui
} // namespace host
