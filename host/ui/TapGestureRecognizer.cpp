/*
 * Follows one touch from finger down to finger up and runs the action if it stayed a tap. A
 * gesture lasts from the first finger down until the finger count is back at 0, and a failure on
 * the way sticks until the next gesture begins.
 */
#include "ui/TapGestureRecognizer.h"

#include <cmath>

namespace host {
namespace ui {

namespace {

// How far a finger may wander and still tap, in points.
const float kSlop = 10.0f;

} // namespace

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action action)
{
    return std::shared_ptr<TapGestureRecognizer>(new TapGestureRecognizer(std::move(action)));
}

void TapGestureRecognizer::touchesBegan(const std::vector<Touch> &touches)
{
    if (m_fingers == 0) {
        m_failed = touches.size() != 1;
        if (!touches.empty()) {
            m_touchId = touches.front().id;
            m_start = touches.front().location;
        }
    } else {
        m_failed = true; // a second finger: not a one-finger tap
    }
    m_fingers += static_cast<int>(touches.size());
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch> &touches)
{
    for (const Touch &touch : touches) {
        // Distance is taken from the starting point, so a move of 6 across and 8 down, exactly 10,
        // still taps. Coming back after going too far does not undo the failure.
        if (touch.id == m_touchId &&
            std::hypot(touch.location.x - m_start.x, touch.location.y - m_start.y) > kSlop) {
            m_failed = true;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch> &touches)
{
    m_fingers -= static_cast<int>(touches.size());
    if (m_fingers > 0) {
        return;
    }
    m_fingers = 0;
    if (m_failed || !m_enabled || !m_view || touches.empty()) {
        return;
    }
    // The finger must also come up inside the view.
    const Point local = m_view->convertFromWindow(touches.front().location);
    if (!m_view->pointInside(local)) {
        return;
    }
    m_location = local;
    ++m_fired;
    if (m_action) {
        // Runs a copy, so the callable outlives the recogniser if the action releases it.
        const Action action = m_action;
        action(*this);
    }
}

void TapGestureRecognizer::touchesCancelled(const std::vector<Touch> &touches)
{
    m_fingers -= static_cast<int>(touches.size());
    if (m_fingers < 0) {
        m_fingers = 0;
    }
    m_failed = true;
}

} // namespace ui
} // namespace host
