/*
 * Swings the eye of a node's camera around a fixed centre over time. The start reads the camera's
 * centre, replaces start values given as NaN with the eye's present place, and converts the start
 * angles to radians. Each update then interpolates radius and angles and turns them into an eye
 * position. Updates depend on what the start stored, so the start must come first.
 */
#include "actions/CCActionCamera.h"

#include <cfloat>
#include <cmath>

#include "CCCamera.h"
#include "actions/ActionFactory.h"
#include "base_nodes/CCNode.h"
#include "platform/CCCommon.h"

namespace tern2d {

namespace {

const float kPi = 3.1415927f;
const float kDegreesToRadians = 0.017453292f;
const float kRadiansToDegrees = 57.29578f;

} // namespace

// ---- CCActionCamera

void CCActionCamera::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (target)
        target->getCamera()->getCenterXYZ(&m_fCenterXOrig, &m_fCenterYOrig, &m_fCenterZOrig);
}

CCActionInterval *CCActionCamera::reverse() { return CCReverseTime::create(this); }

// ---- CCOrbitCamera

CCOrbitCamera::CCOrbitCamera()
    : m_fRadius(0.0f), m_fDeltaRadius(0.0f), m_fAngleZ(0.0f), m_fDeltaAngleZ(0.0f), m_fAngleX(0.0f),
      m_fDeltaAngleX(0.0f), m_fRadZ(0.0f), m_fRadDeltaZ(0.0f), m_fRadX(0.0f), m_fRadDeltaX(0.0f)
{
}

CCOrbitCamera *CCOrbitCamera::create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX)
{
    CCOrbitCamera *ret = new CCOrbitCamera();
    return autoreleasedOrNull(ret,
                              ret->initWithDuration(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX));
}

bool CCOrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX)
{
    if (!CCActionInterval::initWithDuration(t))
        return false;
    m_fRadius = radius;
    m_fDeltaRadius = deltaRadius;
    m_fAngleZ = angleZ;
    m_fDeltaAngleZ = deltaAngleZ;
    m_fAngleX = angleX;
    m_fDeltaAngleX = deltaAngleX;
    // The deltas can be converted now; the start angles may still be NaN and wait for
    // startWithTarget.
    m_fRadDeltaZ = deltaAngleZ * kDegreesToRadians;
    m_fRadDeltaX = deltaAngleX * kDegreesToRadians;
    return true;
}

void CCOrbitCamera::sphericalRadius(float *radius, float *zenith, float *azimuth)
{
    if (!m_pTarget) {
        CCLog("CCOrbitCamera::sphericalRadius: the action is not running on a node");
        *radius = *zenith = *azimuth = 0.0f;
        return;
    }
    float ex, ey, ez, cx, cy, cz;
    CCCamera *camera = m_pTarget->getCamera();
    camera->getEyeXYZ(&ex, &ey, &ez);
    camera->getCenterXYZ(&cx, &cy, &cz);

    // The eye is taken relative to the centre. For the azimuth, asinf only covers -90 to 90
    // degrees, so a negative x mirrors the angle: an offset of (-1, 1, 0) gives 180 - 45 = 135
    // degrees.
    float x = ex - cx;
    float y = ey - cy;
    float z = ez - cz;

    float r = sqrtf(x * x + y * y + z * z);
    float s = sqrtf(x * x + y * y);
    // Avoids dividing zero by zero when the eye is on the z axis; y is 0 there too, so the azimuth
    // comes out as 0.
    if (s == 0.0f)
        s = FLT_EPSILON;
    if (r == 0.0f)
        r = FLT_EPSILON;

    *zenith = acosf(z / r);
    *azimuth = x < 0 ? kPi - asinf(y / s) : asinf(y / s);
    *radius = r / CCCamera::getZEye();
}

CCObject *CCOrbitCamera::copyWithZone(CCZone *zone)
{
    CCOrbitCamera *copy = copyWithBase<CCActionInterval>(this, zone);
    // A start replaces NaN inputs in these fields, so a copy made afterwards carries the sampled
    // values instead of sampling again.
    copy->initWithDuration(m_fDuration, m_fRadius, m_fDeltaRadius, m_fAngleZ, m_fDeltaAngleZ, m_fAngleX,
                           m_fDeltaAngleX);
    return copy;
}

void CCOrbitCamera::startWithTarget(CCNode *target)
{
    // Must come first: it sets the target that sphericalRadius reads.
    CCActionCamera::startWithTarget(target);
    if (!target)
        return;

    float r, zenith, azimuth;
    sphericalRadius(&r, &zenith, &azimuth);
    if (std::isnan(m_fRadius))
        m_fRadius = r;
    if (std::isnan(m_fAngleZ))
        m_fAngleZ = zenith * kRadiansToDegrees;
    if (std::isnan(m_fAngleX))
        m_fAngleX = azimuth * kRadiansToDegrees;

    m_fRadZ = m_fAngleZ * kDegreesToRadians;
    m_fRadX = m_fAngleX * kDegreesToRadians;
}

void CCOrbitCamera::update(float time)
{
    if (!m_pTarget)
        return;
    // With radius 1, angle Z going from 0 by 90 degrees and angle X at 0, the eye's offset from
    // the centre goes from (0, 0, E) at time 0 to (E, 0, 0) at time 1, where E is the default eye
    // distance.
    float r = (m_fRadius + m_fDeltaRadius * time) * CCCamera::getZEye();
    float za = m_fRadZ + m_fRadDeltaZ * time;
    float xa = m_fRadX + m_fRadDeltaX * time;

    float i = m_fCenterXOrig + r * sinf(za) * cosf(xa);
    float j = m_fCenterYOrig + r * sinf(za) * sinf(xa);
    float k = m_fCenterZOrig + r * cosf(za);
    m_pTarget->getCamera()->setEyeXYZ(i, j, k);
}

} // namespace tern2d
