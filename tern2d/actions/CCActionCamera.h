// Camera actions: interval actions that move the eye of the target node's camera. Main thread only.
#pragma once

#include "actions/CCActionInterval.h"

namespace tern2d {

// Base of the camera actions: records the camera's centre when it starts.
class CCActionCamera : public CCActionInterval
{
public:
    CCActionCamera() : m_fCenterXOrig(0.0f), m_fCenterYOrig(0.0f), m_fCenterZOrig(0.0f) {}

    virtual void startWithTarget(CCNode *target);
    // A reverse-time wrapper around this very action (not a copy), so the two must not run at once.
    virtual CCActionInterval *reverse();

protected:
    float m_fCenterXOrig;
    float m_fCenterYOrig;
    float m_fCenterZOrig;
};

// Swings the camera's eye on a sphere around the camera's centre. Radii are in units of the default eye
// distance (CCCamera::getZEye()), angles in degrees: angle Z from the z axis, angle X around it from the
// x axis. A radius or start angle that is not a number is taken from where the camera is at start.
class CCOrbitCamera : public CCActionCamera
{
public:
    CCOrbitCamera();

    static CCOrbitCamera *create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX);
    bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                          float deltaAngleX);

    // The target camera's eye relative to its centre: radius (in eye-distance units), zenith and
    // azimuth (radians). All three are 0 (logged) when the action has no target.
    void sphericalRadius(float *radius, float *zenith, float *azimuth);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void startWithTarget(CCNode *target);
    virtual void update(float time);

protected:
    float m_fRadius;
    float m_fDeltaRadius;
    float m_fAngleZ;
    float m_fDeltaAngleZ;
    float m_fAngleX;
    float m_fDeltaAngleX;
    float m_fRadZ;
    float m_fRadDeltaZ;
    float m_fRadX;
    float m_fRadDeltaX;
};

} // namespace tern2d
