/*
 * Checks the arithmetic of the particle emitter by stepping it by hand and comparing counts,
 * particle fields and recorded calls with values worked out in advance. makeSystem builds an
 * emitter that is off the scheduler; a test sets its properties, gets particles through the
 * emission rate or addParticle, and calls update. Living particles of a visible system then reach
 * updateQuadWithParticle, which stores its arguments in hooks, and postStep counts the steps that
 * ran to their end. Tests of random starting values share the global rand sequence with the
 * emitter, so the order of seeding, replaying and seeding again matters.
 */
#include "particle_nodes/CCParticleSystem.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCImage.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;
using testsupport::Ref;

namespace {

// The base emitter with its hooks recorded.
class RecordingSystem : public CCParticleSystem
{
public:
    // What one updateQuadWithParticle call saw. Size and count are copied during the call, since
    // both can have moved on by the time a test looks at them.
    struct Hook
    {
        CCPoint position;
        float size;
        unsigned int updatedCount;
    };
    std::vector<Hook> hooks;
    // Tells a step that ran to its end from one cut short, as when the system removes itself from
    // its parent during update.
    int postSteps = 0;

    // The position argument is where to draw in the emitter's space, with the position type
    // already applied, so it can differ from particle->position. A free particle born at 0 arrives
    // here as -20 once its emitter has moved from x 10 to x 30.
    void updateQuadWithParticle(tCCParticle *particle, const CCPoint &position) override
    {
        hooks.push_back({position, particle->size, getUpdatedCount()});
    }
    void postStep() override { ++postSteps; }
};

// The total is the number of slots, and with the rate left at 0 no particle appears until a test
// sets a rate or calls addParticle. The check is an EXPECT because gtest's ASSERT macros return
// without a value and so cannot be used in a function that returns one.
Ref<RecordingSystem> makeSystem(unsigned int total)
{
    Ref<RecordingSystem> system(new RecordingSystem());
    EXPECT_TRUE(system->initWithTotalParticles(total));
    // Driven by hand here, not by the scheduler.
    system->unscheduleUpdate();
    return system;
}

// The same draws the emitter makes, replayed.
float draw()
{
    // Scales rand() to the range -1 to 1 for a RAND_MAX of 2147483647: 0 gives -1 and the maximum
    // gives about 1. The float steps must match the emitter's, or the replayed values drift apart.
    return 2.0f * (static_cast<float>(std::rand()) * 4.656613e-10f) - 1.0f;
}

// Opaque white pixels with the premultiplied flag the test chooses.
class WhiteImage : public CCImage
{
public:
    bool init(bool premultiplied)
    {
        std::vector<unsigned char> rgba(4 * 4 * 4, 0xFF);
        if (!initWithImageData(rgba.data(), static_cast<int>(rgba.size()), kFmtRawData, 4, 4, 8))
            return false;
        // Set after the load, so that the test's choice has the last word whatever
        // initWithImageData left in the flag.
        m_bPreMulti = premultiplied;
        return true;
    }
};

// The image is gone when this returns, so the tests depend on the texture itself remembering
// whether its alpha is premultiplied.
Ref<CCTexture2D> whiteTexture(bool premultiplied)
{
    Ref<WhiteImage> image(new WhiteImage());
    EXPECT_TRUE(image->init(premultiplied));
    Ref<CCTexture2D> texture(new CCTexture2D());
    EXPECT_TRUE(texture->initWithImage(image.get()));
    return texture;
}

// gtest's EXPECT_EQ would not find an operator in this unnamed namespace, which is why the tests
// compare inside EXPECT_TRUE.
bool operator==(ccBlendFunc a, ccBlendFunc b)
{
    return a.src == b.src && a.dst == b.dst;
}

// Premultiplied colours already contain their alpha, so the source factor is one; straight colours
// still have to be multiplied by it. Using the wrong one of the two darkens or brightens
// translucent edges.
const ccBlendFunc kPremultiplied = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const ccBlendFunc kStraight = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// The destination is kept in full, so overlapping particles add up to brighter colours instead of
// covering each other.
const ccBlendFunc kAdditive = {GL_SRC_ALPHA, GL_ONE};

class ParticleSystemTest : public testsupport::HeadlessDirectorTest
{
};

// ---- Emission ---------------------------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, EmitsWhenTheAccumulatorStrictlyExceedsThePeriod)
{
    Ref<RecordingSystem> system = makeSystem(10);
    system->setEmissionRate(4); // one particle per 0.25 s; the steps below are exact in binary
    system->setLife(100);
    system->setDuration(kCCParticleDurationInfinity);

    // The pending time runs 0.125, 0.25, 0.375: only the third step is above 0.25, emits one and
    // leaves 0.125. From there every second step emits, at steps 5 and 7.
    const unsigned int expected[] = {0, 0, 1, 1, 2, 2, 3};
    for (unsigned int step = 0; step < 7; ++step) {
        system->update(0.125f);
        EXPECT_EQ(system->getParticleCount(), expected[step]) << "after step " << step + 1;
    }
    // 0.125 + 0.125 equals the period exactly: that particle waits for the next step.
    EXPECT_FLOAT_EQ(system->getPendingEmission(), 0.125f);
    EXPECT_TRUE(system->isActive()) << "a duration of -1 emits until stopped";
}

TEST_F(ParticleSystemTest, AFullSystemTakesOnNoEmissionDebt)
{
    Ref<RecordingSystem> system = makeSystem(2);
    system->setEmissionRate(4);
    system->setLife(100);
    system->setDuration(kCCParticleDurationInfinity);

    system->update(1.0f); // 1.0 -> two particles, 0.5 left
    ASSERT_TRUE(system->isFull());
    EXPECT_FLOAT_EQ(system->getPendingEmission(), 0.5f);
    for (int i = 0; i < 5; ++i)
        system->update(1.0f);
    EXPECT_FLOAT_EQ(system->getPendingEmission(), 0.5f) << "nothing accumulates while full";

    system->resetSystem(); // both die in the next step
    // A step of zero length is enough to clear out the dead. Emission comes first in a step and
    // finds both slots still taken, so the pending 0.5 survives this call and no particle replaces
    // them yet.
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0u);
    system->update(0.0f); // resumes from 0.5: one particle, then 0.25 is not above the period
    EXPECT_EQ(system->getParticleCount(), 1u);
    EXPECT_FLOAT_EQ(system->getPendingEmission(), 0.25f);
}

TEST_F(ParticleSystemTest, DurationEndsEmissionOnlyWhileTheRateIsSet)
{
    // The rate is left at 0 here, so ten steps of 0.25 s, five times the duration, still do not
    // end the emission.
    Ref<RecordingSystem> idle = makeSystem(5);
    idle->setDuration(0.5f);
    for (int i = 0; i < 10; ++i)
        idle->update(0.25f);
    EXPECT_TRUE(idle->isActive()) << "a rate of 0 never advances the elapsed time";
    EXPECT_EQ(idle->getElapsedTime(), 0.0f);
    EXPECT_EQ(idle->getParticleCount(), 0u);

    Ref<RecordingSystem> timed = makeSystem(5);
    timed->setDuration(0.5f);
    timed->setEmissionRate(1);
    timed->setLife(100);
    timed->update(0.25f);
    timed->update(0.25f);
    EXPECT_TRUE(timed->isActive()) << "0.5 does not exceed the duration";
    timed->update(0.25f);
    EXPECT_FALSE(timed->isActive());
    // The third step brings the elapsed time to 0.75, above 0.5, and stopping leaves it at the
    // duration. The pending time is cleared too: it would otherwise hold 0.75, as the period of 1
    // s was never exceeded.
    EXPECT_FLOAT_EQ(timed->getElapsedTime(), 0.5f);
    EXPECT_EQ(timed->getPendingEmission(), 0.0f);
}

// ---- Particle initialisation ------------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, GravityParticlesTakeTheirDrawsInTheFixedOrder)
{
    Ref<RecordingSystem> system = makeSystem(1);
    system->setLife(2);
    system->setLifeVar(0.5f);
    system->setSourcePosition(CCPoint(3, 4));
    system->setPosVar(CCPoint(10, 20));
    system->setStartColor(ccc4f(0.5f, 0.5f, 0.5f, 1));
    system->setStartColorVar(ccc4f(0.25f, 0.25f, 0.25f, 0.5f));
    system->setEndColor(ccc4f(0.1f, 0.2f, 0.3f, 0.4f));
    system->setEndColorVar(ccc4f(0.1f, 0.1f, 0.1f, 0.1f));
    system->setStartSize(10);
    system->setStartSizeVar(4);
    system->setEndSize(20);
    system->setEndSizeVar(2);
    system->setStartSpin(30);
    system->setStartSpinVar(10);
    system->setEndSpin(90);
    system->setEndSpinVar(5);
    system->setAngle(45);
    system->setAngleVar(20);
    system->setSpeed(100);
    system->setSpeedVar(10);
    system->setRadialAccel(7);
    system->setRadialAccelVar(3);
    system->setTangentialAccel(-5);
    system->setTangentialAccelVar(1);

    // The expected values are computed first, one draw to a statement, because C++ does not fix
    // the order in which the operands of a single expression are evaluated. Moving any of these
    // lines shifts the values of all that follow.
    std::srand(42);
    const float life = 2 + 0.5f * draw();
    const float px = 3 + 10 * draw();
    const float py = 4 + 20 * draw();
    float start[4], end[4];
    const float sc[4] = {0.5f, 0.5f, 0.5f, 1}, sv[4] = {0.25f, 0.25f, 0.25f, 0.5f};
    const float ec[4] = {0.1f, 0.2f, 0.3f, 0.4f}, ev[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    // The clamp matters for alpha, where 1 + 0.5 * draw goes above 1 for any positive draw. All
    // four start channels are drawn before the first end channel, so the two loops cannot be
    // merged.
    for (int i = 0; i < 4; ++i)
        start[i] = std::fmin(std::fmax(sc[i] + sv[i] * draw(), 0.0f), 1.0f);
    for (int i = 0; i < 4; ++i)
        end[i] = std::fmin(std::fmax(ec[i] + ev[i] * draw(), 0.0f), 1.0f);
    const float startSize = 10 + 4 * draw();
    const float endSize = 20 + 2 * draw();
    const float startSpin = 30 + 10 * draw();
    const float endSpin = 90 + 5 * draw();
    // Degrees to radians, pi / 180. The angle lies between 25 and 65 degrees.
    const float direction = (45 + 20 * draw()) * 0.017453292f;
    const float speed = 100 + 10 * draw();
    const float radial = 7 + 3 * draw();
    const float tangential = -5 + 1 * draw();

    // Back to the same seed, so that addParticle takes the very draws replayed above.
    std::srand(42);
    ASSERT_TRUE(system->addParticle());
    const tCCParticle &p = system->getParticles()[0];
    EXPECT_FLOAT_EQ(p.lifeLeft, life);
    EXPECT_FLOAT_EQ(p.position.x, px);
    EXPECT_FLOAT_EQ(p.position.y, py);
    EXPECT_FLOAT_EQ(p.color.r, start[0]);
    EXPECT_FLOAT_EQ(p.color.a, start[3]);
    // The deltas are rates per second over the particle's own drawn life, not over the configured
    // 2 s. They start from the clamped colours.
    EXPECT_FLOAT_EQ(p.colorDelta.g, (end[1] - start[1]) / life);
    EXPECT_FLOAT_EQ(p.colorDelta.a, (end[3] - start[3]) / life);
    EXPECT_FLOAT_EQ(p.size, startSize);
    EXPECT_FLOAT_EQ(p.sizeDelta, (endSize - startSize) / life);
    EXPECT_FLOAT_EQ(p.rotation, startSpin);
    EXPECT_FLOAT_EQ(p.rotationDelta, (endSpin - startSpin) / life);
    EXPECT_FLOAT_EQ(p.velocity.x, std::cos(direction) * speed);
    EXPECT_FLOAT_EQ(p.velocity.y, std::sin(direction) * speed);
    EXPECT_FLOAT_EQ(p.radialAccel, radial);
    EXPECT_FLOAT_EQ(p.tangentialAccel, tangential);

    // Following the direction overrides the start spin but not its change.
    system->setRotationIsDir(true);
    std::srand(42);
    // Fills the occupied slot again instead of adding a second particle, as the system has a
    // single slot. With the same seed the velocity comes out as before.
    system->initParticle(&const_cast<tCCParticle &>(p));
    // The negative of the travel direction in degrees: a particle flying at 45 degrees gets a
    // rotation of -45, where the start spin would have given 20 to 40.
    EXPECT_FLOAT_EQ(p.rotation, -std::atan2(p.velocity.y, p.velocity.x) * 57.29578f);
    EXPECT_FLOAT_EQ(p.rotationDelta, (endSpin - startSpin) / life);
}

TEST_F(ParticleSystemTest, EqualEndSizeAndRadiusKeepTheirValues)
{
    Ref<RecordingSystem> system = makeSystem(1);
    system->setEmitterMode(kCCParticleModeRadius);
    system->setLife(1);
    system->setStartSize(8);
    system->setStartSizeVar(2);
    // A marker and not a size: the end size becomes the drawn start size, and the draw for it is
    // skipped.
    system->setEndSize(kCCParticleStartSizeEqualToEndSize);
    system->setStartRadius(50);
    system->setStartRadiusVar(5);
    system->setEndRadius(kCCParticleStartRadiusEqualToEndRadius);
    // A variance that would show: if the unused end radius leaked into the result, radiusDelta
    // would not be 0 below.
    system->setEndRadiusVar(30);
    system->setRotatePerSecond(90);
    system->setRotatePerSecondVar(45);

    // life, x, y, 8 colour draws, start size (no end-size draw), two spins, direction, then the radius
    // mode's start radius, end radius (drawn even though unused) and rotation speed.
    std::srand(5);
    // Skips 11 draws. Each bare draw() call further down stands for a value that the emitter takes
    // and this test does not check; leaving one out would misalign the rest.
    for (int i = 0; i < 3 + 8; ++i)
        draw();
    const float startSize = 8 + 2 * draw();
    draw();
    draw();
    draw();
    const float startRadius = 50 + 5 * draw();
    draw();
    const float angularSpeed = (90 + 45 * draw()) * 0.017453292f;

    std::srand(5);
    system->addParticle();
    const tCCParticle &p = system->getParticles()[0];
    EXPECT_FLOAT_EQ(p.size, startSize);
    EXPECT_EQ(p.sizeDelta, 0.0f);
    EXPECT_FLOAT_EQ(p.radius, startRadius);
    EXPECT_EQ(p.radiusDelta, 0.0f);
    EXPECT_FLOAT_EQ(p.angularSpeed, angularSpeed);
}

TEST_F(ParticleSystemTest, ALifeOfZeroOrLessDiesInTheFirstStepUnseen)
{
    Ref<RecordingSystem> system = makeSystem(3);
    // With the variance the drawn life lies between -1.5 and -0.5, so it is negative for any seed
    // and the clamp to 0 is always reached.
    system->setLife(-1);
    system->setLifeVar(0.5f);
    system->addParticle();
    system->addParticle();
    EXPECT_EQ(system->getParticles()[0].lifeLeft, 0.0f) << "clamped";
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_TRUE(system->hooks.empty());
    // postStep runs even though the step left no particle to draw.
    EXPECT_EQ(system->postSteps, 1);
}

// ---- Motion -----------------------------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, RadiusModeCirclesTheOrigin)
{
    Ref<RecordingSystem> system = makeSystem(1);
    system->setEmitterMode(kCCParticleModeRadius);
    system->setLife(10);
    system->setStartRadius(10);
    system->setEndRadius(kCCParticleStartRadiusEqualToEndRadius);
    system->setSourcePosition(CCPoint(40, 40)); // lasts only until the first step
    system->addParticle();

    system->update(0.1f);
    ASSERT_EQ(system->hooks.size(), 1u);
    // The position is minus the cosine and minus the sine of the angle, times the radius: at angle
    // 0 and radius 10 that is (-10, 0). The source position of 40, 40 no longer plays a part.
    EXPECT_FLOAT_EQ(system->hooks[0].position.x, -10);
    EXPECT_NEAR(system->hooks[0].position.y, 0, 1e-5);

    // A quarter turn a second with a radius shrinking to 0 over the life.
    system->resetSystem();
    // Removes the dead particle, which frees the only slot for the addParticle below.
    system->update(0);
    system->setRotatePerSecond(90);
    system->setEndRadius(0);
    system->setAngle(0);
    system->addParticle();
    system->hooks.clear();
    // After 1 s the radius is 10 - 10 / 10 = 9 and the angle 90 degrees, which puts the particle
    // at (0, -9).
    system->update(1.0f);
    ASSERT_EQ(system->hooks.size(), 1u);
    EXPECT_NEAR(system->hooks[0].position.x, 0, 1e-4);
    EXPECT_NEAR(system->hooks[0].position.y, -9, 1e-4);
}

TEST_F(ParticleSystemTest, GravityModeUpdatesVelocityBeforePosition)
{
    Ref<RecordingSystem> system = makeSystem(1);
    system->setLife(10);
    system->setSpeed(10); // angle 0: along +x
    system->setGravity(CCPoint(0, -100));
    system->setRadialAccel(20); // along the normalised position
    system->setSourcePosition(CCPoint(0, 5));
    system->addParticle();
    system->update(0.5f);

    const tCCParticle &p = system->getParticles()[0];
    // radial (0, 1) x 20 + gravity (0, -100) = (0, -80); velocity (10, -40); position + velocity x 0.5.
    EXPECT_FLOAT_EQ(p.velocity.x, 10);
    EXPECT_FLOAT_EQ(p.velocity.y, -40);
    EXPECT_FLOAT_EQ(p.position.x, 5);
    // 5 + -40 * 0.5 = -15. Moving with the old velocity of (10, 0) would have left y at 5.
    EXPECT_FLOAT_EQ(p.position.y, -15);
}

TEST_F(ParticleSystemTest, PositionTypesDecideWhetherParticlesFollowTheEmitter)
{
    CCScene *scene = CCScene::create();
    CCNode *parent = CCNode::create();
    parent->setPosition(CCPoint(100, 0));
    scene->addChild(parent);

    struct Case
    {
        tCCPositionType type;
        float expectedX; // after the emitter moved from x 10 to x 30
    };
    // Free: born at world 110, stays there: drawn at -20 in the emitter's space. Relative: stays in the
    // parent's space, also -20. Grouped: moves with the emitter, 0.
    for (const Case &c : {Case{kCCPositionTypeFree, -20}, Case{kCCPositionTypeRelative, -20},
                          Case{kCCPositionTypeGrouped, 0}}) {
        Ref<RecordingSystem> system = makeSystem(1);
        system->setPositionType(c.type);
        system->setLife(10);
        system->setPosition(CCPoint(10, 0));
        // The emitter must be in the tree before the particle is born, because the free type
        // records a world position: 100 from the parent plus 10 from the emitter.
        parent->addChild(system.get());
        system->addParticle();
        system->setPosition(CCPoint(30, 0));
        // A zero step calls the hook without ageing or moving the particle, so the offset comes
        // from the emitter's move alone.
        system->update(0.0f);
        ASSERT_EQ(system->hooks.size(), 1u);
        EXPECT_FLOAT_EQ(system->hooks[0].position.x, c.expectedX) << "type " << c.type;
        parent->removeChild(system.get(), true);
    }
}

TEST_F(ParticleSystemTest, AnInvisibleSystemEmitsButNeitherAgesNorDraws)
{
    Ref<RecordingSystem> system = makeSystem(3);
    system->setEmissionRate(100);
    system->setLife(1);
    system->setVisible(false);
    system->update(1.0f);
    // One second at this rate is worth about 100 particles; the three slots cap it.
    EXPECT_EQ(system->getParticleCount(), 3u);
    EXPECT_EQ(system->getUpdatedCount(), 0u);
    EXPECT_FLOAT_EQ(system->getParticles()[0].lifeLeft, 1.0f);
    EXPECT_TRUE(system->hooks.empty());

    system->setVisible(true);
    system->update(0.5f);
    EXPECT_EQ(system->getUpdatedCount(), 3u);
    EXPECT_EQ(system->hooks.size(), 3u);
    // The count seen inside the hook is therefore the zero-based place of the particle among those
    // updated in this step: 0, 1, then 2.
    EXPECT_EQ(system->hooks[2].updatedCount, 2u) << "the hook sees the count before it advances";
}

TEST_F(ParticleSystemTest, ADyingSystemLeavesItsParentWhenAutoRemoveIsSet)
{
    CCNode *parent = CCNode::create();
    parent->retain();
    // Built by hand and not through makeSystem, since a Ref held by the test would be an extra
    // owner and the parent has to be the only one.
    RecordingSystem *system = new RecordingSystem();
    ASSERT_TRUE(system->initWithTotalParticles(2));
    system->unscheduleUpdate();
    system->setAutoRemoveOnFinish(true);
    system->setLife(0.5f);
    system->setDuration(kCCParticleDurationInfinity);
    parent->addChild(system);
    system->release(); // the parent holds it now
    system->addParticle();
    system->addParticle();

    system->update(0.25f);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    // Saved after a complete step, so that any postStep call in the removing step would show as a
    // difference.
    const int postSteps = system->postSteps;
    // Takes both lives from 0.25 to below 0. With a rate of 0 nothing replaces the particles, and
    // the last death triggers the removal.
    system->update(0.5f);
    EXPECT_EQ(parent->getChildrenCount(), 0u) << "removed although still active";
    // Kept alive by the pool until the frame ends; the step ended before postStep.
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->postSteps, postSteps);
    parent->release();
}

// ---- Totals and blending ----------------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, TheBaseClassCannotGrowPastItsSlots)
{
    Ref<RecordingSystem> system = makeSystem(4);
    system->setTotalParticles(2);
    EXPECT_EQ(system->getTotalParticles(), 2u);
    system->setTotalParticles(9);
    EXPECT_EQ(system->getTotalParticles(), 2u) << "refused: the slots would overflow";
    // The limit for growth is the 4 slots of the initialisation and not the current total, so
    // going from 2 back to 4 is accepted while 9 is refused and changes nothing.
    system->setTotalParticles(4);
    EXPECT_EQ(system->getTotalParticles(), 4u);
}

TEST_F(ParticleSystemTest, BlendingFollowsTheTexturesPremultipliedAlpha)
{
    Ref<CCTexture2D> premultiplied = whiteTexture(true);
    Ref<CCTexture2D> straight = whiteTexture(false);

    Ref<RecordingSystem> system = makeSystem(1);
    // The default before any texture is set.
    EXPECT_TRUE(system->getBlendFunc() == kPremultiplied);
    system->setTexture(premultiplied.get());
    EXPECT_TRUE(system->getBlendFunc() == kPremultiplied);
    EXPECT_TRUE(system->getOpacityModifyRGB());

    system->setTexture(straight.get());
    EXPECT_TRUE(system->getBlendFunc() == kStraight);
    EXPECT_FALSE(system->getOpacityModifyRGB());
    system->setBlendFunc(kPremultiplied); // on a straight texture this turns back into kStraight
    EXPECT_TRUE(system->getBlendFunc() == kStraight);

    system->setBlendAdditive(true);
    EXPECT_TRUE(system->isBlendAdditive());
    EXPECT_TRUE(system->getBlendFunc() == kAdditive);
    // Switching additive off does not restore a remembered function; it chooses again from the
    // texture's flag, here the straight one.
    system->setBlendAdditive(false);
    EXPECT_TRUE(system->getBlendFunc() == kStraight);

    // Setting the same function again does not adapt it: opacityModifyRGB keeps what was set by hand.
    system->setTexture(premultiplied.get());
    system->setBlendFunc(kPremultiplied);
    // Set against what the texture calls for: had the next call adapted the function, the flag
    // would be true again, as it was after the first setTexture.
    system->setOpacityModifyRGB(false);
    system->setBlendFunc(kPremultiplied);
    EXPECT_FALSE(system->getOpacityModifyRGB());
    system->setBlendAdditive(false);
    EXPECT_TRUE(system->getBlendFunc() == kPremultiplied);
}

} // namespace
