// Recognises a one-finger, one-tap gesture on the view it is attached to and runs its action once per tap.
#pragma once

#include "ui/View.h"

#include <functional>

namespace host {
namespace ui {

class TapGestureRecognizer
{
public:
    using Action = std::function<void(TapGestureRecognizer &)>;

    static std::shared_ptr<TapGestureRecognizer> create(Action action);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // The view it is attached to; null before View::addGestureRecognizer or after the view is gone.
    View *view() const { return m_view; }
    // Where the last recognised tap was, in the view's coordinates.
    Point location() const { return m_location; }
    int fireCount() const { return m_fired; }

    // The view's touches (window points). A tap is one finger that goes down and comes up on the view
    // without moving more than a few points and without a second finger joining.
    void touchesBegan(const std::vector<Touch> &touches);
    void touchesMoved(const std::vector<Touch> &touches);
    void touchesEnded(const std::vector<Touch> &touches);
    void touchesCancelled(const std::vector<Touch> &touches);

private:
    friend class View;
    explicit TapGestureRecognizer(Action action) : m_action(std::move(action)) {}

    Action m_action;
    View *m_view = nullptr;
    bool m_enabled = true;
    int m_fingers = 0;
    bool m_failed = false;
    int m_touchId = 0;
    Point m_start;
    Point m_location;
    int m_fired = 0;
};

} // namespace ui
} // namespace host
