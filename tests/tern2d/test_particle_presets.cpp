/*
 * Checks the ready-made particle effects against a table of their counts, rates, positions and
 * blending, then runs some of them to look at living particles and rendered images. The table test
 * creates systems without a scene and takes them off the scheduler by hand, while the image tests
 * put one in a scene and step the director frame by frame. Emission draws on the global rand(), so
 * tests that depend on particular particles seed it first.
 */
#include "particle_nodes/CCParticleExamples.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "CCDirector.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace {

class ParticlePresetTest : public testsupport::HeadlessDirectorTest
{
protected:
    // The positions in kPresets and the golden images are tied to this size; changing it
    // invalidates both.
    std::pair<int, int> surfaceSize() const override { return {128, 128}; }

    // Golden images: a seeded generator and fixed frame steps make every particle the same on each run.
    // The tolerance absorbs rounding differences of the software rasteriser between builds.
    void play(CCParticleSystemQuad *system, int frames)
    {
        CCScene *scene = CCScene::create();
        scene->addChild(system);
        director->runWithScene(scene);
        for (int i = 0; i < frames; ++i)
            frame(1.0 / 60);
    }
};

struct PresetCase
{
    const char *name;
    // The lambda converts each preset's own pointer type to the common base, so one loop can
    // create them all.
    std::function<CCParticleSystemQuad *()> create;
    unsigned int total;
    float rate;
    bool additive;
    // Where the initialiser puts the node, for a 128 x 128 window.
    CCPoint position;
};

// Rates written as a fraction are the count over a time: fire emits 250 particles in 3 s. For the
// explosion that time is its 0.1 s duration, 700 / 0.1 = 7000. Snow starts 10 points above the
// 128-point window, smoke at its bottom edge.
const PresetCase kPresets[] = {
    {"fire", [] { return CCParticleFire::create(); }, 250, 250 / 3.0f, true, {64, 60}},
    {"fireworks", [] { return CCParticleFireworks::create(); }, 1500, 1500 / 3.5f, false, {64, 64}},
    {"sun", [] { return CCParticleSun::create(); }, 350, 350, true, {64, 64}},
    {"galaxy", [] { return CCParticleGalaxy::create(); }, 200, 50, true, {64, 64}},
    {"flower", [] { return CCParticleFlower::create(); }, 250, 62.5f, true, {64, 64}},
    {"meteor", [] { return CCParticleMeteor::create(); }, 150, 75, true, {64, 64}},
    {"spiral", [] { return CCParticleSpiral::create(); }, 500, 500 / 12.0f, false, {64, 64}},
    {"explosion", [] { return CCParticleExplosion::create(); }, 700, 7000, false, {64, 64}},
    {"smoke", [] { return CCParticleSmoke::create(); }, 200, 50, false, {64, 0}},
    {"snow", [] { return CCParticleSnow::create(); }, 700, 10, false, {64, 138}},
    {"rain", [] { return CCParticleRain::create(); }, 1000, 20, false, {64, 128}},
};

TEST_F(ParticlePresetTest, EveryPresetHasItsCountRatePlaceAndBlending)
{
    CCTextureCache *cache = CCTextureCache::sharedTextureCache();
    // The cache must start without the spot; otherwise the test could not tell that the first
    // preset put it there.
    EXPECT_EQ(cache->textureForKey("__firePngData"), nullptr);
    CCTexture2D *shared = nullptr;

    for (const PresetCase &c : kPresets) {
        SCOPED_TRACE(c.name);
        CCParticleSystemQuad *system = c.create();
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTotalParticles(), c.total);
        EXPECT_FLOAT_EQ(system->getEmissionRate(), c.rate);
        EXPECT_TRUE(system->getPosition().equals(c.position));
        EXPECT_TRUE(system->getSourcePosition().equals(CCPointZero));
        EXPECT_EQ(system->getEmitterMode(), kCCParticleModeGravity);
        EXPECT_EQ(system->getEndSize(), kCCParticleStartSizeEqualToEndSize);
        EXPECT_EQ(system->getPositionType(), kCCPositionTypeFree);

        // The embedded spot is decoded once and shared.
        ASSERT_NE(system->getTexture(), nullptr);
        // The first preset supplies the reference texture, and the later ones must return the very
        // same object.
        if (!shared)
            shared = system->getTexture();
        EXPECT_EQ(system->getTexture(), shared);
        EXPECT_EQ(cache->textureForKey("__firePngData"), shared);
        EXPECT_TRUE(shared->hasPremultipliedAlpha());

        // Additive presets that set the flag after the texture keep premultiplied colours; the Sun sets it
        // first, so its texture never switched them on.
        EXPECT_EQ(system->isBlendAdditive(), c.additive);
        if (!c.additive) {
            EXPECT_EQ(system->getBlendFunc().src, GLenum(GL_ONE));
            EXPECT_EQ(system->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
        }
        EXPECT_EQ(system->getOpacityModifyRGB(), std::string(c.name) != "sun");
        // The system never joins a scene, so its update has to be taken off the scheduler here.
        system->unscheduleUpdate();
    }
}

TEST_F(ParticlePresetTest, TheDefaultTextureIsASoftWhiteSpot)
{
    CCParticleFire *fire = CCParticleFire::create();
    CCTexture2D *texture = fire->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 32u);
    EXPECT_EQ(texture->getPixelsHigh(), 32u);
    fire->unscheduleUpdate();
}

TEST_F(ParticlePresetTest, AnExplosionEmitsItsParticlesWithinATenthOfASecond)
{
    CCParticleExplosion *explosion = CCParticleExplosion::create();
    std::srand(3);
    // One step at 7000 per second is worth about 117 particles, so six steps come to 700. Eight
    // steps, 0.133 s, pass both the particle count and the 0.1 s duration.
    for (int i = 0; i < 8; ++i)
        explosion->update(1.0f / 60);
    EXPECT_EQ(explosion->getParticleCount(), 700u);
    EXPECT_FALSE(explosion->isActive()) << "0.1 s exceeded";
    // The starting values lie outside the expected range of 3 to 7 s, so the first particle
    // replaces both.
    float shortest = 100, longest = 0;
    for (unsigned int i = 0; i < 700; ++i) {
        shortest = std::min(shortest, explosion->getParticles()[i].lifeLeft);
        longest = std::max(longest, explosion->getParticles()[i].lifeLeft);
    }
    // The particles have already aged by up to 8 / 60 = 0.133 s, which the 0.2 s of slack covers.
    EXPECT_GE(shortest, 3.0f - 0.2f);
    EXPECT_LE(longest, 7.0f);
    explosion->unscheduleUpdate();
}

TEST_F(ParticlePresetTest, APresetFollowsItsNodeWhenMoved)
{
    CCScene *scene = CCScene::create();
    CCParticleSmoke *smoke = CCParticleSmoke::create();
    smoke->setPosition(CCPoint(30, 40));
    scene->addChild(smoke);
    runScene(scene);
    for (int i = 0; i < 5; ++i)
        frame();
    // Guards the access to particle 0 below, which would otherwise read a slot that was never
    // born.
    ASSERT_GT(smoke->getParticleCount(), 0u);
    // Free particles are born at the emitter's world origin.
    EXPECT_TRUE(smoke->getParticles()[0].birthOrigin.equals(CCPoint(30, 40)));
}

TEST_F(ParticlePresetTest, FireAfterOneSecond)
{
    // Seeding comes before creation, so that every random number used from there on is repeatable.
    std::srand(2024);
    CCParticleFire *fire = CCParticleFire::create();
    play(fire, 61);
    EXPECT_GT(fire->getParticleCount(), 60u);
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "particles/fire_1s.png", 3));
}

TEST_F(ParticlePresetTest, ExplosionAfterHalfASecond)
{
    std::srand(7);
    CCParticleExplosion *explosion = CCParticleExplosion::create();
    play(explosion, 31);
    // Nothing has died yet: the shortest lifetime is 3 s and only about half a second has been
    // played.
    EXPECT_EQ(explosion->getParticleCount(), 700u);
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "particles/explosion_0_5s.png", 3));
}

} // namespace
