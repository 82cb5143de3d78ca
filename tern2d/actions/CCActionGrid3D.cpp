#include "actions/CCActionGrid3D.h"

#include <cmath>
#include <cstdlib>

#include "support/CCPointExtension.h"

namespace tern2d {

namespace {

const float kPi = 3.1415927f;

// Visits every vertex of a (w + 1) x (h + 1) mesh, column by column.
template <class F> void forEachVertex(const CCSize &gridSize, F &&visit)
{
    for (int i = 0; i < gridSize.width + 1; ++i) {
        for (int j = 0; j < gridSize.height + 1; ++j)
            visit(CCPoint(static_cast<float>(i), static_cast<float>(j)));
    }
}

// Allocates, initialises and autoreleases an effect, or releases it and answers null.
template <class T, class Init> T *makeEffect(Init &&init)
{
    T *ret = new T();
    if (!init(ret)) {
        ret->release();
        return nullptr;
    }
    ret->autorelease();
    return ret;
}

// One shake offset in [-range, range); range must be at least 1.
float shakeDraw(int range)
{
    const long long span = 2LL * range;
    return static_cast<float>(static_cast<long long>(rand()) % span - range);
}

} // namespace

// ---- CCWaves3D

CCWaves3D *CCWaves3D::create(float duration, const CCSize &gridSize, unsigned int waves, float amplitude)
{
    return makeEffect<CCWaves3D>(
        [&](CCWaves3D *e) { return e->initWithDuration(duration, gridSize, waves, amplitude); });
}

bool CCWaves3D::initWithDuration(float duration, const CCSize &gridSize, unsigned int waves, float amplitude)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject *CCWaves3D::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    CCWaves3D *copy = copyObjectFor<CCWaves3D>(zone, ownZone);
    CCGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    return copy;
}

void CCWaves3D::update(float time)
{
    forEachVertex(m_sGridSize, [&](const CCPoint &pos) {
        ccVertex3F v = originalVertex(pos);
        v.z += sinf(kPi * time * m_nWaves * 2 + (v.x + v.y) * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
        setVertex(pos, v);
    });
}

// ---- CCFlipX3D

CCFlipX3D *CCFlipX3D::create(float duration)
{
    return makeEffect<CCFlipX3D>([&](CCFlipX3D *e) { return e->initWithDuration(duration); });
}

bool CCFlipX3D::initWithDuration(float duration) { return CCGridAction::initWithDuration(duration, CCSize(1, 1)); }

bool CCFlipX3D::initWithSize(const CCSize &gridSize, float duration)
{
    if (gridSize.width != 1.0f || gridSize.height != 1.0f)
        return false;
    return CCGridAction::initWithDuration(duration, gridSize);
}

CCObject *CCFlipX3D::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    CCFlipX3D *copy = copyObjectFor<CCFlipX3D>(zone, ownZone);
    CCGrid3DAction::copyWithZone(zone);
    copy->initWithSize(m_sGridSize, m_fDuration);
    return copy;
}

void CCFlipX3D::update(float time)
{
    const float angle = kPi * time;
    const float mz = sinf(angle);
    const float mx = cosf(angle / 2);

    const float x0 = originalVertex(CCPoint(1, 1)).x;
    const float x1 = originalVertex(CCPoint(0, 0)).x;
    CCPoint a, b, c, d;
    float x;
    if (x0 > x1) {
        a = CCPoint(0, 0), b = CCPoint(0, 1), c = CCPoint(1, 0), d = CCPoint(1, 1);
        x = x0;
    } else {
        // The grid is mirrored: the far edge is at the origin.
        a = CCPoint(1, 0), b = CCPoint(1, 1), c = CCPoint(0, 0), d = CCPoint(0, 1);
        x = x1;
    }
    const float diffX = x - x * mx;
    const float diffZ = fabsf(floorf(x * mz / 4.0f));

    for (const CCPoint &p : {a, b}) {
        ccVertex3F v = originalVertex(p);
        v.x = diffX;
        v.z += diffZ;
        setVertex(p, v);
    }
    for (const CCPoint &p : {c, d}) {
        ccVertex3F v = originalVertex(p);
        v.x -= diffX;
        v.z -= diffZ;
        setVertex(p, v);
    }
}

// ---- CCFlipY3D

CCFlipY3D *CCFlipY3D::create(float duration)
{
    return makeEffect<CCFlipY3D>([&](CCFlipY3D *e) { return e->initWithDuration(duration); });
}

CCObject *CCFlipY3D::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    copyObjectFor<CCFlipY3D>(zone, ownZone);
    return CCFlipX3D::copyWithZone(zone);
}

void CCFlipY3D::update(float time)
{
    const float angle = kPi * time;
    const float mz = sinf(angle);
    const float my = cosf(angle / 2);

    const float y0 = originalVertex(CCPoint(1, 1)).y;
    const float y1 = originalVertex(CCPoint(0, 0)).y;
    CCPoint a, b, c, d;
    float y;
    if (y0 > y1) {
        a = CCPoint(0, 0), b = CCPoint(0, 1), c = CCPoint(1, 0), d = CCPoint(1, 1);
        y = y0;
    } else {
        a = CCPoint(0, 1), b = CCPoint(0, 0), c = CCPoint(1, 1), d = CCPoint(1, 0);
        y = y1;
    }
    const float diffY = y - y * my;
    const float diffZ = fabsf(floorf(y * mz / 4.0f));

    for (const CCPoint &p : {a, c}) {
        ccVertex3F v = originalVertex(p);
        v.y = diffY;
        v.z += diffZ;
        setVertex(p, v);
    }
    for (const CCPoint &p : {b, d}) {
        ccVertex3F v = originalVertex(p);
        v.y -= diffY;
        v.z -= diffZ;
        setVertex(p, v);
    }
}

// ---- CCLens3D

CCLens3D *CCLens3D::create(float duration, const CCSize &gridSize, const CCPoint &position, float radius)
{
    return makeEffect<CCLens3D>(
        [&](CCLens3D *e) { return e->initWithDuration(duration, gridSize, position, radius); });
}

bool CCLens3D::initWithDuration(float duration, const CCSize &gridSize, const CCPoint &position, float radius)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_position = CCPoint(-1, -1);
    setPosition(position);
    m_fRadius = radius;
    m_fLensEffect = 0.7f;
    m_bConcave = false;
    m_bDirty = true;
    return true;
}

void CCLens3D::setPosition(const CCPoint &position)
{
    if (!position.equals(m_position)) {
        m_position = position;
        m_bDirty = true;
    }
}

CCObject *CCLens3D::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    CCLens3D *copy = copyObjectFor<CCLens3D>(zone, ownZone);
    CCGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_position, m_fRadius);
    return copy;
}

void CCLens3D::startWithTarget(CCNode *target)
{
    CCGrid3DAction::startWithTarget(target);
    m_bDirty = true;
}

void CCLens3D::update(float time)
{
    (void)time;
    if (!m_bDirty)
        return;
    forEachVertex(m_sGridSize, [&](const CCPoint &pos) {
        ccVertex3F v = originalVertex(pos);
        CCPoint vect = m_position - CCPoint(v.x, v.y);
        const float r = ccpLength(vect);
        // Only vertices inside the lens move, so a radius of 0 or less moves nothing.
        if (r < m_fRadius) {
            float pre_log = (m_fRadius - r) / m_fRadius;
            if (pre_log == 0.0f)
                pre_log = 0.001f;
            const float l = logf(pre_log) * m_fLensEffect;
            const float new_r = expf(l) * m_fRadius;
            if (ccpLength(vect) > 0.0f) {
                vect = ccpNormalize(vect);
                const CCPoint new_vect = vect * new_r;
                v.z += (m_bConcave ? -1.0f : 1.0f) * ccpLength(new_vect) * m_fLensEffect;
            }
        }
        setVertex(pos, v);
    });
    m_bDirty = false;
}

// ---- CCRipple3D

CCRipple3D *CCRipple3D::create(float duration, const CCSize &gridSize, const CCPoint &position, float radius,
                               unsigned int waves, float amplitude)
{
    return makeEffect<CCRipple3D>([&](CCRipple3D *e) {
        return e->initWithDuration(duration, gridSize, position, radius, waves, amplitude);
    });
}

bool CCRipple3D::initWithDuration(float duration, const CCSize &gridSize, const CCPoint &position, float radius,
                                  unsigned int waves, float amplitude)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    setPosition(position);
    m_fRadius = radius;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject *CCRipple3D::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    CCRipple3D *copy = copyObjectFor<CCRipple3D>(zone, ownZone);
    CCGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_position, m_fRadius, m_nWaves, m_fAmplitude);
    return copy;
}

void CCRipple3D::update(float time)
{
    forEachVertex(m_sGridSize, [&](const CCPoint &pos) {
        ccVertex3F v = originalVertex(pos);
        const float r = ccpLength(m_position - CCPoint(v.x, v.y));
        // Only vertices inside the radius move, so a radius of 0 or less moves nothing.
        if (r < m_fRadius) {
            const float q = m_fRadius - r;
            const float rate = powf(q / m_fRadius, 2);
            v.z += sinf(time * kPi * m_nWaves * 2 + q * 0.1f) * m_fAmplitude * m_fAmplitudeRate * rate;
        }
        setVertex(pos, v);
    });
}

// ---- CCShaky3D

CCShaky3D *CCShaky3D::create(float duration, const CCSize &gridSize, int range, bool shakeZ)
{
    return makeEffect<CCShaky3D>(
        [&](CCShaky3D *e) { return e->initWithDuration(duration, gridSize, range, shakeZ); });
}

bool CCShaky3D::initWithDuration(float duration, const CCSize &gridSize, int range, bool shakeZ)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_nRandrange = range;
    m_bShakeZ = shakeZ;
    return true;
}

CCObject *CCShaky3D::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    CCShaky3D *copy = copyObjectFor<CCShaky3D>(zone, ownZone);
    CCGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShakeZ);
    return copy;
}

void CCShaky3D::update(float time)
{
    (void)time;
    // A range below 1 has no offsets to draw from: the mesh stays at rest (and no random numbers are
    // used).
    const bool shake = m_nRandrange >= 1;
    forEachVertex(m_sGridSize, [&](const CCPoint &pos) {
        ccVertex3F v = originalVertex(pos);
        if (shake) {
            v.x += shakeDraw(m_nRandrange);
            v.y += shakeDraw(m_nRandrange);
            if (m_bShakeZ)
                v.z += shakeDraw(m_nRandrange);
        }
        setVertex(pos, v);
    });
}

// ---- CCLiquid

CCLiquid *CCLiquid::create(float duration, const CCSize &gridSize, unsigned int waves, float amplitude)
{
    return makeEffect<CCLiquid>(
        [&](CCLiquid *e) { return e->initWithDuration(duration, gridSize, waves, amplitude); });
}

bool CCLiquid::initWithDuration(float duration, const CCSize &gridSize, unsigned int waves, float amplitude)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject *CCLiquid::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    CCLiquid *copy = copyObjectFor<CCLiquid>(zone, ownZone);
    CCGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    return copy;
}

void CCLiquid::update(float time)
{
    // The border stays put: only the inner vertices are written.
    for (int i = 1; i < m_sGridSize.width; ++i) {
        for (int j = 1; j < m_sGridSize.height; ++j) {
            const CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            ccVertex3F v = originalVertex(pos);
            const float phase = time * kPi * m_nWaves * 2;
            v.x = v.x + sinf(phase + v.x * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
            v.y = v.y + sinf(phase + v.y * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
            setVertex(pos, v);
        }
    }
}

// ---- CCWaves

CCWaves *CCWaves::create(float duration, const CCSize &gridSize, unsigned int waves, float amplitude,
                         bool horizontal, bool vertical)
{
    return makeEffect<CCWaves>([&](CCWaves *e) {
        return e->initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical);
    });
}

bool CCWaves::initWithDuration(float duration, const CCSize &gridSize, unsigned int waves, float amplitude,
                               bool horizontal, bool vertical)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    m_bHorizontal = horizontal;
    m_bVertical = vertical;
    return true;
}

CCObject *CCWaves::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    CCWaves *copy = copyObjectFor<CCWaves>(zone, ownZone);
    CCGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude, m_bHorizontal, m_bVertical);
    return copy;
}

void CCWaves::update(float time)
{
    const float phase = time * kPi * m_nWaves * 2;
    forEachVertex(m_sGridSize, [&](const CCPoint &pos) {
        ccVertex3F v = originalVertex(pos);
        if (m_bVertical)
            v.x = v.x + sinf(phase + v.y * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
        // Horizontal waves follow the x just moved.
        if (m_bHorizontal)
            v.y = v.y + sinf(phase + v.x * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
        setVertex(pos, v);
    });
}

// ---- CCTwirl

CCTwirl *CCTwirl::create(float duration, const CCSize &gridSize, CCPoint position, unsigned int twirls,
                         float amplitude)
{
    return makeEffect<CCTwirl>(
        [&](CCTwirl *e) { return e->initWithDuration(duration, gridSize, position, twirls, amplitude); });
}

bool CCTwirl::initWithDuration(float duration, const CCSize &gridSize, CCPoint position, unsigned int twirls,
                               float amplitude)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    setPosition(position);
    m_nTwirls = twirls;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject *CCTwirl::copyWithZone(CCZone *zone)
{
    CCZone ownZone;
    CCTwirl *copy = copyObjectFor<CCTwirl>(zone, ownZone);
    CCGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_position, m_nTwirls, m_fAmplitude);
    return copy;
}

void CCTwirl::update(float time)
{
    const CCPoint c = m_position;
    forEachVertex(m_sGridSize, [&](const CCPoint &pos) {
        ccVertex3F v = originalVertex(pos);
        const CCPoint avg(pos.x - (m_sGridSize.width / 2.0f), pos.y - (m_sGridSize.height / 2.0f));
        const float r = ccpLength(avg);
        const float amp = 0.1f * m_fAmplitude * m_fAmplitudeRate;
        const float a = r * cosf(kPi / 2.0f + time * kPi * m_nTwirls * 2) * amp;
        const float dx = sinf(a) * (v.y - c.y) + cosf(a) * (v.x - c.x);
        const float dy = cosf(a) * (v.y - c.y) - sinf(a) * (v.x - c.x);
        v.x = c.x + dx;
        v.y = c.y + dy;
        setVertex(pos, v);
    });
}

} // namespace tern2d
