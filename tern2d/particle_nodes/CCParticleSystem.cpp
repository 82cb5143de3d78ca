/*
 * Runs an emitter on one fixed array in which the first m_uParticleCount slots are the living
 * particles and the rest are free. initWithTotalParticles allocates the array and schedules
 * update, which emits what the elapsed time allows, then ages and moves each living particle,
 * hands it to updateQuadWithParticle and fills the slot of a dead one with the last living record.
 * Speed, life, colour and size are read only at birth, so changing them affects later particles;
 * gravity, emitter mode and position type act on living ones too.
 */
#include "particle_nodes/CCParticleSystem.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "particle_nodes/CCParticleBatchNode.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "support/CCPointExtension.h"
#include "textures/CCTexture2D.h"

namespace tern2d {

namespace {

// A fresh draw in [-1, 1) from the C library generator, in single precision: one rand() call per draw,
// so a seeded generator gives reproducible particles.
inline float randomMinus1To1()
{
    // The factor is about 1/2^31 and so expects a RAND_MAX of 2^31 - 1: a draw of 0 gives -1 and
    // 2^30 gives 0. With a much smaller RAND_MAX the results would crowd near -1.
    return 2.0f * (static_cast<float>(std::rand()) * 4.656613e-10f) - 1.0f;
}

// π/180 and 180/π rounded to single precision.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

inline float clampf01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

} // namespace

// Leaves a system without slots: count and total are both 0, so isFull is true and addParticle
// refuses until an initialiser has run.
CCParticleSystem::CCParticleSystem()
    : m_fElapsed(0)
    , m_fEmitCounter(0)
    , m_uParticleIdx(0)
    , m_uAllocatedCount(0)
    , m_pParticles(nullptr)
    , m_pBatchNode(nullptr)
    , m_uAtlasIndex(0)
    , m_bIsActive(true)
    , m_uParticleCount(0)
    , m_fDuration(0)
    , m_tSourcePosition(CCPointZero)
    , m_tPosVar(CCPointZero)
    , m_fLife(0)
    , m_fLifeVar(0)
    , m_fAngle(0)
    , m_fAngleVar(0)
    , m_tGravity(CCPointZero)
    , m_fSpeed(0)
    , m_fSpeedVar(0)
    , m_fTangentialAccel(0)
    , m_fTangentialAccelVar(0)
    , m_fRadialAccel(0)
    , m_fRadialAccelVar(0)
    , m_bRotationIsDir(false)
    , m_fStartRadius(0)
    , m_fStartRadiusVar(0)
    , m_fEndRadius(0)
    , m_fEndRadiusVar(0)
    , m_fRotatePerSecond(0)
    , m_fRotatePerSecondVar(0)
    , m_fStartSize(0)
    , m_fStartSizeVar(0)
    , m_fEndSize(0)
    , m_fEndSizeVar(0)
    // Left open until something configures the system; zero rather than indeterminate.
    , m_tStartColor{0, 0, 0, 0}
    , m_tStartColorVar{0, 0, 0, 0}
    , m_tEndColor{0, 0, 0, 0}
    , m_tEndColorVar{0, 0, 0, 0}
    , m_fStartSpin(0)
    , m_fStartSpinVar(0)
    , m_fEndSpin(0)
    , m_fEndSpinVar(0)
    , m_fEmissionRate(0)
    , m_uTotalParticles(0)
    , m_pTexture(nullptr)
    , m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
    , m_bOpacityModifyRGB(false)
    , m_ePositionType(kCCPositionTypeFree)
    , m_bIsAutoRemoveOnFinish(false)
    , m_nEmitterMode(kCCParticleModeGravity)
{
}

CCParticleSystem::~CCParticleSystem()
{
    // Pairs with calloc. The records are plain data and need no destructors; the batch node was
    // not retained, so it is not released.
    std::free(m_pParticles);
    m_pParticles = nullptr;
    CC_SAFE_RELEASE(m_pTexture);
}

CCParticleSystem *CCParticleSystem::create(const char *path)
{
    CCParticleSystem *system = new CCParticleSystem();
    if (system->initWithFile(path)) {
        system->autorelease();
        return system;
    }
    // The scheduler may hold it since initWithTotalParticles: let go of both references.
    system->unscheduleUpdate();
    system->release();
    return nullptr;
}

bool CCParticleSystem::init()
{
    return initWithTotalParticles(150);
}

bool CCParticleSystem::initWithTotalParticles(unsigned int numberOfParticles)
{
    m_uTotalParticles = numberOfParticles;
    // Lets the initialiser run again on the same object without leaking the earlier array.
    std::free(m_pParticles);
    m_pParticles = static_cast<tCCParticle *>(std::calloc(numberOfParticles, sizeof(tCCParticle)));
    // calloc may return null for a count of 0, so null means failure only when slots were asked
    // for.
    if (!m_pParticles && numberOfParticles > 0) {
        CCLog("CCParticleSystem: no memory for %u particles", numberOfParticles);
        // Zeroing the counts keeps later loops and emission away from the null array.
        m_uTotalParticles = 0;
        m_uAllocatedCount = 0;
        m_uParticleCount = 0;
        return false;
    }
    // Particles still counted from an earlier initialisation now have zero-filled records; their
    // lifeLeft of 0 retires them in the next visible step.
    m_uAllocatedCount = numberOfParticles;
    // Living particles always fit the array.
    m_uParticleCount = std::min(m_uParticleCount, numberOfParticles);

    // The fresh array has quadIndex 0 everywhere, so a batched system has to give each slot its
    // own quad again.
    if (m_pBatchNode) {
        for (unsigned int i = 0; i < m_uTotalParticles; ++i)
            m_pParticles[i].quadIndex = i;
    }

    m_bIsActive = true;
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    m_ePositionType = kCCPositionTypeFree;
    m_nEmitterMode = kCCParticleModeGravity;
    m_bIsAutoRemoveOnFinish = false;

    // Comes last, so the frame step is not registered when the allocation has failed. The
    // scheduler may now hold a reference, which is why create unschedules on failure.
    scheduleUpdateWithPriority(1);
    return true;
}

// ---- Emission ---------------------------------------------------------------------------------------------------

bool CCParticleSystem::isFull()
{
    // Equality is enough because the living count is clamped whenever the total is lowered.
    return m_uParticleCount == m_uTotalParticles;
}

bool CCParticleSystem::addParticle()
{
    if (isFull())
        return false;
    // The slot at index m_uParticleCount is the first free one; it becomes living only with the
    // increment below.
    initParticle(&m_pParticles[m_uParticleCount]);
    ++m_uParticleCount;
    return true;
}

// Fills a slot from the current properties, each value being a base plus its variance times a
// draw: a life of 3 with variance 0.25 and a draw of -1 gives 2.75 s. quadIndex is left alone
// because it belongs to the slot, not to the particle.
void CCParticleSystem::initParticle(tCCParticle *particle)
{
    // The order of the draws is fixed: a seeded generator gives the same particle every time.
    particle->lifeLeft = std::max(0.0f, m_fLife + m_fLifeVar * randomMinus1To1());

    particle->position.x = m_tSourcePosition.x + m_tPosVar.x * randomMinus1To1();
    particle->position.y = m_tSourcePosition.y + m_tPosVar.y * randomMinus1To1();

    ccColor4F start;
    start.r = clampf01(m_tStartColor.r + m_tStartColorVar.r * randomMinus1To1());
    start.g = clampf01(m_tStartColor.g + m_tStartColorVar.g * randomMinus1To1());
    start.b = clampf01(m_tStartColor.b + m_tStartColorVar.b * randomMinus1To1());
    start.a = clampf01(m_tStartColor.a + m_tStartColorVar.a * randomMinus1To1());
    ccColor4F end;
    end.r = clampf01(m_tEndColor.r + m_tEndColorVar.r * randomMinus1To1());
    end.g = clampf01(m_tEndColor.g + m_tEndColorVar.g * randomMinus1To1());
    end.b = clampf01(m_tEndColor.b + m_tEndColorVar.b * randomMinus1To1());
    end.a = clampf01(m_tEndColor.a + m_tEndColorVar.a * randomMinus1To1());
    // Divisor for all the per-second changes, so each value reaches its end as the life runs out:
    // red going from 0.76 to 0 in 3 s changes by about -0.25 a second. A life of 0 yields
    // infinities or NaN here, but update retires such a particle before applying them.
    const float life = particle->lifeLeft;
    particle->color = start;
    particle->colorDelta.r = (end.r - start.r) / life;
    particle->colorDelta.g = (end.g - start.g) / life;
    particle->colorDelta.b = (end.b - start.b) / life;
    particle->colorDelta.a = (end.a - start.a) / life;

    const float startSize = std::max(0.0f, m_fStartSize + m_fStartSizeVar * randomMinus1To1());
    particle->size = startSize;
    // With the sentinel the end-size draw is skipped, so this setting shifts the random sequence
    // of everything drawn after it.
    if (m_fEndSize == kCCParticleStartSizeEqualToEndSize) {
        particle->sizeDelta = 0;
    } else {
        const float endSize = std::max(0.0f, m_fEndSize + m_fEndSizeVar * randomMinus1To1());
        particle->sizeDelta = (endSize - startSize) / life;
    }

    const float startSpin = m_fStartSpin + m_fStartSpinVar * randomMinus1To1();
    const float endSpin = m_fEndSpin + m_fEndSpinVar * randomMinus1To1();
    particle->rotation = startSpin;
    particle->rotationDelta = (endSpin - startSpin) / life;

    if (m_ePositionType == kCCPositionTypeFree)
        particle->birthOrigin = convertToWorldSpace(CCPointZero);
    else if (m_ePositionType == kCCPositionTypeRelative)
        particle->birthOrigin = m_obPosition;
    // Grouped: the slot keeps whatever origin it had; it is not used.

    const float direction = (m_fAngle + m_fAngleVar * randomMinus1To1()) * kDegreesToRadians;

    if (m_nEmitterMode == kCCParticleModeGravity) {
        const float speed = m_fSpeed + m_fSpeedVar * randomMinus1To1();
        // An angle of 90 degrees gives (0, speed), straight up.
        particle->velocity = CCPoint(std::cos(direction) * speed, std::sin(direction) * speed);
        particle->radialAccel = m_fRadialAccel + m_fRadialAccelVar * randomMinus1To1();
        particle->tangentialAccel = m_fTangentialAccel + m_fTangentialAccelVar * randomMinus1To1();
        // Replaces the start spin with the direction of flight at birth. The sign flips because
        // atan2 counts counterclockwise and rotation clockwise: a velocity of (0, 60) gives -90.
        // rotationDelta still applies afterwards.
        if (m_bRotationIsDir)
            particle->rotation = -std::atan2(particle->velocity.y, particle->velocity.x) * kRadiansToDegrees;
    } else {
        const float startRadius = m_fStartRadius + m_fStartRadiusVar * randomMinus1To1();
        // Drawn even when unused, so the sequence does not depend on the end radius.
        const float endRadius = m_fEndRadius + m_fEndRadiusVar * randomMinus1To1();
        particle->radius = startRadius;
        particle->radiusDelta =
            m_fEndRadius == kCCParticleStartRadiusEqualToEndRadius ? 0.0f : (endRadius - startRadius) / life;
        // The emission direction, already in radians, becomes the starting angle on the circle.
        // The position drawn above is overwritten in the first step.
        particle->angle = direction;
        particle->angularSpeed = (m_fRotatePerSecond + m_fRotatePerSecondVar * randomMinus1To1()) * kDegreesToRadians;
    }
}

void CCParticleSystem::stopSystem()
{
    // Only births stop; living particles run out their lives in later updates.
    m_bIsActive = false;
    m_fElapsed = m_fDuration;
    m_fEmitCounter = 0;
}

void CCParticleSystem::resetSystem()
{
    m_bIsActive = true;
    m_fElapsed = 0;
    // Particles are only marked here. They keep their slots until the next visible update removes
    // them, so the count does not drop at once.
    for (m_uParticleIdx = 0; m_uParticleIdx < m_uParticleCount; ++m_uParticleIdx)
        m_pParticles[m_uParticleIdx].lifeLeft = 0;
}

// ---- Frame step -------------------------------------------------------------------------------------------------

void CCParticleSystem::update(float dt)
{
    // The test against 0 also protects the division below. At rate 0 the elapsed time stands
    // still, so a finite duration does not run out.
    if (m_bIsActive && m_fEmissionRate != 0) {
        // Despite its name this is the time between two births, for instance 0.1 s at 10 particles
        // a second.
        const float rate = 1.0f / m_fEmissionRate;
        // A full system takes on no emission debt.
        if (m_uParticleCount < m_uTotalParticles)
            m_fEmitCounter += dt;
        // Spends the saved time in whole births. With an interval of 0.1 and a counter of 0.25 two
        // particles are born and 0.05 carries over to the next frame, which keeps the average rate
        // independent of the frame length.
        while (m_uParticleCount < m_uTotalParticles && m_fEmitCounter > rate) {
            addParticle();
            m_fEmitCounter -= rate;
        }
        m_fElapsed += dt;
        // The infinite duration is -1 and would otherwise count as already exceeded in the first
        // step.
        if (m_fDuration != kCCParticleDurationInfinity && m_fDuration < m_fElapsed)
            stopSystem();
    }

    m_uParticleIdx = 0;

    // The same reference point that initParticle stored as birthOrigin, taken now; the difference
    // is how far the emitter has moved since the birth.
    CCPoint currentPosition = CCPointZero;
    if (m_ePositionType == kCCPositionTypeFree)
        currentPosition = convertToWorldSpace(CCPointZero);
    else if (m_ePositionType == kCCPositionTypeRelative)
        currentPosition = m_obPosition;

    // While the node is hidden, emission above goes on but living particles neither age nor move.
    if (m_bVisible) {
        while (m_uParticleIdx < m_uParticleCount) {
            tCCParticle *p = &m_pParticles[m_uParticleIdx];
            p->lifeLeft -= dt;

            if (p->lifeLeft > 0) {
                if (m_nEmitterMode == kCCParticleModeGravity) {
                    // A particle exactly on the emitter has no outward direction; the zero vector
                    // avoids normalising it and leaves gravity alone to act.
                    CCPoint radial = CCPointZero;
                    if (p->position.x != 0 || p->position.y != 0)
                        radial = ccpNormalize(p->position);
                    // The outward direction turned a quarter counterclockwise: (1, 0) becomes (0,
                    // 1).
                    const CCPoint tangential(-radial.y, radial.x);
                    const CCPoint accel = radial * p->radialAccel + tangential * p->tangentialAccel + m_tGravity;
                    // Velocity changes first and the new value moves the particle: 180 upwards
                    // under gravity -90 with dt 0.1 becomes 171, a move of 17.1.
                    p->velocity = p->velocity + accel * dt;
                    p->position = p->position + p->velocity * dt;
                } else {
                    p->angle += p->angularSpeed * dt;
                    p->radius += p->radiusDelta * dt;
                    // The minus signs place the particle opposite its angle: angle 0 and radius 50
                    // give (-50, 0).
                    p->position.x = -std::cos(p->angle) * p->radius;
                    p->position.y = -std::sin(p->angle) * p->radius;
                }

                p->color.r += p->colorDelta.r * dt;
                p->color.g += p->colorDelta.g * dt;
                p->color.b += p->colorDelta.b * dt;
                p->color.a += p->colorDelta.a * dt;
                p->size = std::max(0.0f, p->size + p->sizeDelta * dt);
                p->rotation += p->rotationDelta * dt;

                // Takes the emitter's movement back out. A particle at x 5 born with the emitter
                // at 100 gets 5 - (130 - 100) = -25 once the emitter is at 130, so it still
                // appears at 105. Grouped particles skip this and travel along.
                CCPoint newPosition = p->position;
                if (m_ePositionType == kCCPositionTypeFree || m_ePositionType == kCCPositionTypeRelative)
                    newPosition = p->position - (currentPosition - p->birthOrigin);
                // The batch node draws without the emitter's own transform.
                if (m_pBatchNode)
                    newPosition = newPosition + m_obPosition;

                updateQuadWithParticle(p, newPosition);
                // Advances only past a survivor; after a death the same index holds the moved
                // record, which still needs its step.
                ++m_uParticleIdx;
            } else {
                // Read before the copy below overwrites the record.
                const unsigned int quadIndex = p->quadIndex;
                const unsigned int last = m_uParticleCount - 1;
                // Constant-time removal: the last living record takes the slot and is stepped next.
                if (m_uParticleIdx != last)
                    m_pParticles[m_uParticleIdx] = m_pParticles[last];
                if (m_pBatchNode) {
                    // The moved record brings its own quad along, so only the dead particle's quad
                    // is blanked. If slot 1 dies out of 5, slot 1 takes over quad 4 and the freed
                    // slot 4 gets quad 1.
                    m_pBatchNode->disableParticle(m_uAtlasIndex + quadIndex);
                    // The vacated slot keeps the dead particle's quad, so every quad stays owned once.
                    m_pParticles[last].quadIndex = quadIndex;
                }
                --m_uParticleCount;
                if (m_uParticleCount == 0 && m_bIsAutoRemoveOnFinish) {
                    unscheduleUpdate();
                    // Removal may drop the last reference while this step is still on the stack.
                    retain();
                    autorelease();
                    if (m_pParent)
                        m_pParent->removeChild(this, true);
                    return;
                }
            }
        }
    }

    // A batched system has written to the batch node's atlas through the hook and skips its own
    // end-of-step work.
    if (!m_pBatchNode)
        postStep();
}

void CCParticleSystem::updateWithNoTime()
{
    // Rebuilds the quads without ageing anything; records whose lifeLeft is already 0, as after
    // resetSystem, are removed.
    update(0.0f);
}

void CCParticleSystem::updateQuadWithParticle(tCCParticle *, const CCPoint &)
{
}

void CCParticleSystem::postStep()
{
}

void CCParticleSystem::setZOrder(int zOrder)
{
    // The node's own setZOrder stores the value before telling the parent, and a batch node takes an
    // unchanged z order as "nothing to do": its atlas would keep the old order.
    if (m_pBatchNode && m_pParent == m_pBatchNode) {
        m_pBatchNode->reorderChild(this, zOrder);
        return;
    }
    CCNode::setZOrder(zOrder);
}

// ---- Properties -------------------------------------------------------------------------------------------------

void CCParticleSystem::setTotalParticles(unsigned int total)
{
    // Compares with the allocation, not the current total, so a total lowered from 250 to 100 can
    // be raised to 250 again.
    if (total > m_uAllocatedCount) {
        CCLog("CCParticleSystem::setTotalParticles: %u is more than the %u allocated slots; refused", total,
              m_uAllocatedCount);
        return;
    }
    m_uTotalParticles = total;
    // Lowering the total drops the particles beyond it at once.
    m_uParticleCount = std::min(m_uParticleCount, total);
}

void CCParticleSystem::setBatchNode(CCParticleBatchNode *batchNode)
{
    // Renumbering for the same node would undo the quad swaps that deaths have made.
    if (m_pBatchNode == batchNode)
        return;
    m_pBatchNode = batchNode;
    if (batchNode) {
        for (unsigned int i = 0; i < m_uTotalParticles; ++i)
            m_pParticles[i].quadIndex = i;
    }
}

void CCParticleSystem::setTexture(CCTexture2D *texture)
{
    if (m_pTexture == texture)
        return;
    // Retaining first keeps the new texture alive even if the old one held the last reference to
    // it.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
    updateBlendFunc();
}

void CCParticleSystem::updateBlendFunc()
{
    if (!m_pTexture)
        return;
    m_bOpacityModifyRGB = false;
    // Only the default pair is adapted; any other is taken as a deliberate choice and kept, with
    // the flag off. Premultiplied colours already contain their alpha, so GL_ONE stays and the
    // flag asks for vertex colours scaled to match. Otherwise the source factor has to apply the
    // alpha.
    if (m_tBlendFunc.src == GL_ONE && m_tBlendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        if (m_pTexture->hasPremultipliedAlpha()) {
            m_bOpacityModifyRGB = true;
        } else {
            m_tBlendFunc.src = GL_SRC_ALPHA;
            m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
        }
    }
}

void CCParticleSystem::setBlendFunc(ccBlendFunc blendFunc)
{
    if (m_tBlendFunc.src == blendFunc.src && m_tBlendFunc.dst == blendFunc.dst)
        return;
    m_tBlendFunc = blendFunc;
    // May replace the pair just stored: the default pair with a texture lacking premultiplied
    // alpha becomes GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA.
    updateBlendFunc();
}

bool CCParticleSystem::isBlendAdditive()
{
    return m_tBlendFunc.src == GL_SRC_ALPHA && m_tBlendFunc.dst == GL_ONE;
}

// Writes the pair directly without running updateBlendFunc, so opacityModifyRGB keeps its value
// and the order relative to setTexture matters.
void CCParticleSystem::setBlendAdditive(bool additive)
{
    if (additive) {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE;
    } else if (m_pTexture && !m_pTexture->hasPremultipliedAlpha()) {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    } else {
        // Also the case without a texture; a later setTexture then adapts this default pair.
        m_tBlendFunc.src = GL_ONE;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

} // namespace tern2d
