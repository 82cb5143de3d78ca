// One finger on the screen, and the event object that travels with touch callbacks.
#pragma once

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace tern2d {

// Created and updated by the GL view, which passes the same object in every phase of one finger.
// Points are stored in view coordinates (design points, y downward). Main thread only.
class CCTouch : public CCObject
{
public:
    CCTouch();

    // The GL view's slot index, 0 to 4.
    int getID() const { return m_nId; }

    // As stored: view coordinates.
    CCPoint getLocationInView() const { return m_point; }
    CCPoint getPreviousLocationInView() const { return m_prevPoint; }

    // Converted by the director into GL coordinates (y upward).
    CCPoint getLocation() const;
    CCPoint getPreviousLocation() const;
    // getLocation() - getPreviousLocation(); the first delta of a touch is taken against the GL point of
    // (0, 0), since the previous point starts there.
    CCPoint getDelta() const;

    // The current point becomes the previous one; the first call also fixes the start point.
    void setTouchInfo(int id, float x, float y);

protected:
    int m_nId;
    bool m_startPointCaptured;
    CCPoint m_startPoint;
    CCPoint m_point;
    CCPoint m_prevPoint;
};

// Carries nothing; touch callbacks receive null from the GL view.
class CCEvent : public CCObject
{
};

} // namespace tern2d
