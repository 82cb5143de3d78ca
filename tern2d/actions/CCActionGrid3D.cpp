/*
 * Bends a node's mesh over time by moving its grid vertices. Each create() passes its arguments to
 * an initWithDuration(), which sets up duration and grid size before the effect's own fields; the
 * inherited start then puts the grid on the target. From there update() reads rest positions with
 * originalVertex(), works out displacements and stores them with setVertex(), so offsets never
 * pile up between frames. Effects with an amplitude multiply it by the amplitude rate, which a
 * wrapper can change before each update. The lens differs: it recomputes only when marked dirty
 * and otherwise leaves the grid as it was.
 */
#include "actions/CCActionGrid3D.h"

#include <cmath>

#include "actions/ActionFactory.h"
#include "actions/GridEffectHelpers.h"
#include "support/CCPointExtension.h"

namespace tern2d {

using namespace grid_effects;

namespace {

// Turns a 1 x 1 mesh over about the middle line across `axis` (x: the vertical line, y: the horizontal
// one). The edge at the low end of the axis swings over towards the viewer; when the grid is mirrored the
// roles of the two edges swap.
void flipMesh(CCGrid3DAction *effect, float ccVertex3F::*axis, float time)
{
    // The angle runs from 0 to pi over the action. The depth follows its sine, largest at half
    // time; the position follows the cosine of half the angle, which falls from 1 to 0.
    const float angle = kPi * time;
    const float mz = sinf(angle);
    const float m = cosf(angle / 2);

    // Comparing the two opposite corners tells which grid edge has the low coordinate. Normally
    // (1, 1) is higher and edge 0 swings; on a mirrored grid edge 1 does. e is the higher
    // coordinate, used as the mesh's extent.
    const float e0 = effect->originalVertex(CCPoint(1, 1)).*axis;
    const float e1 = effect->originalVertex(CCPoint(0, 0)).*axis;
    const float swinging = e0 > e1 ? 0.0f : 1.0f;
    const float e = e0 > e1 ? e0 : e1;
    // For an extent of 100 at half time, m is about 0.707, so diff is about 29.3 and diffZ is 25:
    // the swinging edge stands at 29.3 with z + 25, the other at 70.7 with z - 25. At time 1 diff
    // is about 100 and the edges have changed places.
    const float diff = e - e * m;
    const float diffZ = fabsf(floorf(e * mz / 4.0f));

    // Vertex k of the edge at `edge` along the axis.
    const bool alongX = axis == &ccVertex3F::x;
    auto corner = [&](float edge, float k) { return alongX ? CCPoint(edge, k) : CCPoint(k, edge); };
    for (float k : {0.0f, 1.0f}) {
        const CCPoint p = corner(swinging, k);
        ccVertex3F v = effect->originalVertex(p);
        // Assigned, not added: this takes the low edge to rest at coordinate 0.
        v.*axis = diff;
        v.z += diffZ;
        effect->setVertex(p, v);
    }
    // The opposite edge moves by the same amounts the other way. swinging is exactly 0 or 1, so 1
    // - swinging is the other edge's index.
    for (float k : {0.0f, 1.0f}) {
        const CCPoint p = corner(1.0f - swinging, k);
        ccVertex3F v = effect->originalVertex(p);
        v.*axis -= diff;
        v.z -= diffZ;
        effect->setVertex(p, v);
    }
}

} // namespace

// ---- CCWaves3D

CCWaves3D *CCWaves3D::create(float duration, const CCSize &gridSize, unsigned int waves, float amplitude)
{
    CCWaves3D *ret = new CCWaves3D();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, waves, amplitude));
}

bool CCWaves3D::initWithDuration(float duration, const CCSize &gridSize, unsigned int waves, float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    m_nWaves = waves;
    return true;
}

CCObject *CCWaves3D::copyWithZone(CCZone *zone)
{
    CCWaves3D *copy = copyWithBase<CCGrid3DAction>(this, zone);
    // The current amplitude is carried over, also when set after creation, while the copy's
    // amplitude rate starts at 1 again.
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    return copy;
}

void CCWaves3D::update(float time)
{
    forEachVertex(m_sGridSize, [&](const CCPoint &pos) {
        ccVertex3F v = originalVertex(pos);
        // The time term makes m_nWaves full cycles over the action, and each pixel of x + y shifts
        // the phase by 0.01 radians. Vertices with equal x + y therefore move together, in
        // diagonal fronts. With 2 waves, a vertex at (0, 0) reaches the full amplitude at time
        // 0.125, where the phase is pi / 2. Times 0 and 1 give the same shape, which is generally
        // not the flat one.
        v.z += sinf(kPi * time * m_nWaves * 2 + (v.x + v.y) * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
        setVertex(pos, v);
    });
}

// ---- CCFlipX3D

CCFlipX3D *CCFlipX3D::create(float duration)
{
    CCFlipX3D *ret = new CCFlipX3D();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration));
}

// flipMesh() writes only the four corners (0, 0) to (1, 1), so the size is fixed here.
bool CCFlipX3D::initWithDuration(float duration) { return CCGridAction::initWithDuration(duration, CCSize(1, 1)); }

bool CCFlipX3D::initWithSize(const CCSize &gridSize, float duration)
{
    // Refused before anything is initialised: on a larger grid the vertices beyond the first cell
    // would stay behind during the flip.
    if (gridSize.width != 1.0f || gridSize.height != 1.0f)
        return false;
    return CCGridAction::initWithDuration(duration, gridSize);
}

CCObject *CCFlipX3D::copyWithZone(CCZone *zone)
{
    CCFlipX3D *copy = copyWithBase<CCGrid3DAction>(this, zone);
    copy->initWithSize(m_sGridSize, m_fDuration);
    return copy;
}

void CCFlipX3D::update(float time) { flipMesh(this, &ccVertex3F::x, time); }

// ---- CCFlipY3D

CCFlipY3D *CCFlipY3D::create(float duration)
{
    CCFlipY3D *ret = new CCFlipY3D();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration));
}

// This class adds no fields to CCFlipX3D, so nothing is left to set after the base helper.
CCObject *CCFlipY3D::copyWithZone(CCZone *zone) { return copyWithBase<CCFlipX3D>(this, zone); }

void CCFlipY3D::update(float time) { flipMesh(this, &ccVertex3F::y, time); }

// ---- CCLens3D

CCLens3D *CCLens3D::create(float duration, const CCSize &gridSize, const CCPoint &position, float radius)
{
    CCLens3D *ret = new CCLens3D();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, position, radius));
}

bool CCLens3D::initWithDuration(float duration, const CCSize &gridSize, const CCPoint &position, float radius)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_position = CCPoint(-1, -1);
    setPosition(position);
    m_fRadius = radius;
    // Each initialisation restores this default, so setLensEffect() belongs after it.
    m_fLensEffect = 0.7f;
    m_bConcave = false;
    // Set outright because setPosition() sees no change when the requested position is itself (-1,
    // -1).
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
    CCLens3D *copy = copyWithBase<CCGrid3DAction>(this, zone);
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
            // logf(0) is minus infinity; the small floor keeps the logarithm finite.
            if (pre_log == 0.0f)
                pre_log = 0.001f;
            // Together these two lines compute pre_log to the power m_fLensEffect, times the
            // radius. With radius 100, distance 50 and effect 0.7, pre_log is 0.5, new_r is about
            // 61.6, and the vertex's depth changes by about 61.6 * 0.7 = 43.
            const float l = logf(pre_log) * m_fLensEffect;
            const float new_r = expf(l) * m_fRadius;
            // A vertex exactly on the lens position has no direction to normalise and keeps its
            // rest depth.
            if (ccpLength(vect) > 0.0f) {
                vect = ccpNormalize(vect);
                const CCPoint new_vect = vect * new_r;
                // Only the depth changes; x and y stay at rest. The length of new_vect is new_r
                // again, since vect was normalised.
                v.z += (m_bConcave ? -1.0f : 1.0f) * ccpLength(new_vect) * m_fLensEffect;
            }
        }
        // Vertices outside the lens are written too: after a move, those raised at the old
        // position must go back to rest.
        setVertex(pos, v);
    });
    // Later updates return early and the grid keeps the shape until the position changes or the
    // action starts again.
    m_bDirty = false;
}

// ---- CCRipple3D

CCRipple3D *CCRipple3D::create(float duration, const CCSize &gridSize, const CCPoint &position, float radius,
                               unsigned int waves, float amplitude)
{
    CCRipple3D *ret = new CCRipple3D();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, position, radius, waves, amplitude));
}

bool CCRipple3D::initWithDuration(float duration, const CCSize &gridSize, const CCPoint &position, float radius,
                                  unsigned int waves, float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    setPosition(position);
    m_fRadius = radius;
    m_nWaves = waves;
    return true;
}

CCObject *CCRipple3D::copyWithZone(CCZone *zone)
{
    CCRipple3D *copy = copyWithBase<CCGrid3DAction>(this, zone);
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
            // Distance inwards from the rim: 0 at the radius, the full radius at the centre.
            const float q = m_fRadius - r;
            // Fades with the square, so there is no step at the rim. With radius 100, a vertex 50
            // away gets 0.25 of the amplitude and one 90 away gets 0.01.
            const float rate = powf(q / m_fRadius, 2);
            // The phase grows with time and with q, so a given crest moves to smaller q, that is,
            // outwards.
            v.z += sinf(time * kPi * m_nWaves * 2 + q * 0.1f) * m_fAmplitude * m_fAmplitudeRate * rate;
        }
        setVertex(pos, v);
    });
}

// ---- CCShaky3D

CCShaky3D *CCShaky3D::create(float duration, const CCSize &gridSize, int range, bool shakeZ)
{
    CCShaky3D *ret = new CCShaky3D();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, range, shakeZ));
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
    CCShaky3D *copy = copyWithBase<CCGrid3DAction>(this, zone);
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
            // Each axis gets its own draw, taken from the rest position, so the jitter does not
            // drift. The z draw happens only with m_bShakeZ, so that flag also changes how many
            // random numbers an update uses.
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
    CCLiquid *ret = new CCLiquid();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, waves, amplitude));
}

bool CCLiquid::initWithDuration(float duration, const CCSize &gridSize, unsigned int waves, float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    m_nWaves = waves;
    return true;
}

CCObject *CCLiquid::copyWithZone(CCZone *zone)
{
    CCLiquid *copy = copyWithBase<CCGrid3DAction>(this, zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    return copy;
}

void CCLiquid::update(float time)
{
    // The border stays put: only the inner vertices are written.
    for (int i = 1; i < m_sGridSize.width; ++i) {
        // Both loops run from 1 to size - 1. A 4 x 3 grid moves 3 * 2 = 6 of its 20 vertices; a
        // grid one cell wide or high moves none.
        for (int j = 1; j < m_sGridSize.height; ++j) {
            const CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            ccVertex3F v = originalVertex(pos);
            const float phase = time * kPi * m_nWaves * 2;
            // Each axis sways by its own rest coordinate, so unlike in CCWaves the order of these
            // two lines does not matter.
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
    CCWaves *ret = new CCWaves();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical));
}

bool CCWaves::initWithDuration(float duration, const CCSize &gridSize, unsigned int waves, float amplitude,
                               bool horizontal, bool vertical)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    m_nWaves = waves;
    m_bHorizontal = horizontal;
    m_bVertical = vertical;
    return true;
}

CCObject *CCWaves::copyWithZone(CCZone *zone)
{
    CCWaves *copy = copyWithBase<CCGrid3DAction>(this, zone);
    // The parameters take horizontal before vertical, while the fields are declared the other way
    // round; swapping these two bools would still compile.
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude, m_bHorizontal, m_bVertical);
    return copy;
}

void CCWaves::update(float time)
{
    const float phase = time * kPi * m_nWaves * 2;
    forEachVertex(m_sGridSize, [&](const CCPoint &pos) {
        ccVertex3F v = originalVertex(pos);
        // Must come before the horizontal step, which reads the changed x. With 1 wave, amplitude
        // 10 and time 0.25 the phase is pi / 2: a vertex at (0, 0) gets x = 10, then y = 10 *
        // sin(pi / 2 + 0.1), about 9.95. With both flags off the vertex is written at rest.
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
    CCTwirl *ret = new CCTwirl();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize, position, twirls, amplitude));
}

bool CCTwirl::initWithDuration(float duration, const CCSize &gridSize, CCPoint position, unsigned int twirls,
                               float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    setPosition(position);
    m_nTwirls = twirls;
    return true;
}

CCObject *CCTwirl::copyWithZone(CCZone *zone)
{
    CCTwirl *copy = copyWithBase<CCGrid3DAction>(this, zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_position, m_nTwirls, m_fAmplitude);
    return copy;
}

void CCTwirl::update(float time)
{
    const CCPoint c = m_position;
    forEachVertex(m_sGridSize, [&](const CCPoint &pos) {
        ccVertex3F v = originalVertex(pos);
        // Measured in grid cells from the middle of the grid, not in pixels, and independent of
        // m_position, which is only the point turned about.
        const CCPoint avg(pos.x - (m_sGridSize.width / 2.0f), pos.y - (m_sGridSize.height / 2.0f));
        const float r = ccpLength(avg);
        const float amp = 0.1f * m_fAmplitude * m_fAmplitudeRate;
        // The quarter-turn offset makes the angle start from 0 and swing back and forth m_nTwirls
        // times, ending near 0. On a 10 x 10 grid, vertex (10, 5) has r = 5; with amplitude 1 and
        // one twirl, time 0.25 gives 5 * -1 * 0.1 = -0.5 radians. The middle vertex has r = 0 and
        // never turns.
        const float a = r * cosf(kPi / 2.0f + time * kPi * m_nTwirls * 2) * amp;
        // A plain rotation by a about c, which keeps the vertex's distance from c. Both offsets
        // are computed before v is written, as each needs the rest x and y.
        const float dx = sinf(a) * (v.y - c.y) + cosf(a) * (v.x - c.x);
        const float dy = cosf(a) * (v.y - c.y) - sinf(a) * (v.x - c.x);
        v.x = c.x + dx;
        v.y = c.y + dy;
        setVertex(pos, v);
    });
}

} // namespace tern2d
