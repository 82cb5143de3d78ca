/*
 * Turns constant tables of emitter parameters into configured quad particle systems. A create call
 * allocates the object and runs its initWithTotalParticles, which goes through the quad base
 * initialisation first and, only if that succeeds, passes the object, its table and the particle
 * count to initPreset. That helper copies the table through the setters, resolving positions
 * against the window size, and attaches one texture that all presets share through the texture
 * cache. The base step has to come first because the particle system's own initialisation resets
 * the blend function and emitter mode.
 */
#include "particle_nodes/CCParticleExamples.h"

#include <vector>

#include "CCDirector.h"
#include "particle_nodes/firePngData.h"
#include "platform/CCImage.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

namespace {

// The lookup and the store below must use this same key; otherwise each new system would decode
// the PNG again.
constexpr const char *kDefaultTextureKey = "__firePngData";

// The default texture, decoded once and then kept by the texture cache; null when it cannot be made.
CCTexture2D *getDefaultTexture()
{
    CCTextureCache *cache = CCTextureCache::sharedTextureCache();
    // A hit skips the decoding. No reference is added here; a particle system takes its own in
    // setTexture.
    if (CCTexture2D *texture = cache->textureForKey(kDefaultTextureKey))
        return texture;

    // The decoder takes a writable buffer.
    std::vector<unsigned char> png(__firePngData, __firePngData + __firePngDataLength);
    CCImage *image = new CCImage();
    CCTexture2D *texture = nullptr;
    // When decoding fails nothing is cached and the result stays null, so the next system tries
    // again.
    if (image->initWithImageData(png.data(), static_cast<int>(png.size()), CCImage::kFmtPng, 0, 0, 8))
        texture = cache->addUIImage(image, kDefaultTextureKey);
    // Balances the new above on both paths, decoded or not.
    image->release();
    return texture;
}

// A value that may depend on the window size: w * fw + h * fh + c.
struct WinValue
{
    // Fractions of the window's width and height plus a constant offset. In a 480 by 320 window
    // kHalfWidth gives 480 * 0.5 = 240, and the snow's y of {0, 1, 10} gives 320 + 10 = 330, ten
    // above the window's height.
    float fw;
    float fh;
    float c;
    float of(const CCSize &win) const { return win.width * fw + win.height * fh + c; }
};

// Chooses how apply derives the emission rate: from the particle count and the mean life, from the
// count and the emitter's running time, or straight from the table.
enum class Rate { PerLife, PerDuration, Fixed };

// One preset's parameters; what a preset does not set is 0, its construction value.
struct Preset
{
    // The tables below fill this struct by position, so a field inserted or moved here must be
    // matched in each of them. A duration of -1 is kCCParticleDurationInfinity.
    float duration;
    CCPoint gravity;
    float speed, speedVar;
    float radialAccel, radialAccelVar;
    float tangentialAccel, tangentialAccelVar;
    float angle, angleVar;
    WinValue x, y;
    WinValue posVarX, posVarY;
    float life, lifeVar;
    Rate rate;
    // Particles a second, read only with Rate::Fixed; the other tables hold 0 here.
    float fixedRate;
    float startSize, startSizeVar;
    ccColor4F startColor, startColorVar, endColor, endColorVar;
    bool additive;
};

// Used for x and y, the halves centre the emitter. As a horizontal variance kHalfWidth spreads
// births over the full width: 240 plus or minus 240 covers 0 to 480.
constexpr WinValue kHalfWidth{0.5f, 0, 0};
constexpr WinValue kHalfHeight{0, 0.5f, 0};
constexpr WinValue kZero{0, 0, 0};

constexpr ccColor4F kNone{0, 0, 0, 0};
// Opaque black as an end colour: under additive blending it adds nothing to the picture, so the
// particle fades from view although its alpha is 1.
constexpr ccColor4F kBlack{0, 0, 0, 1};

const Preset kFire{-1, {0, 0}, 60, 20, 0, 0, 0, 0, 90, 10, kHalfWidth, {0, 0, 60}, {0, 0, 40}, {0, 0, 20}, 3, 0.25f,
                   Rate::PerLife, 0, 54, 10, {0.76f, 0.25f, 0.12f, 1}, kNone, kBlack, kNone, true};
// Launched upwards at 180 against a gravity of -90, a particle stops climbing after about 2 s and
// falls for the rest of its mean 3.5 s.
const Preset kFireworks{-1, {0, -90}, 180, 50, 0, 0, 0, 0, 90, 20, kHalfWidth, kHalfHeight, kZero, kZero, 3.5f, 1,
                        Rate::PerLife, 0, 8, 2, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f},
                        {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f}, false};
const Preset kSun{-1, {0, 0}, 20, 5, 0, 0, 0, 0, 90, 360, kHalfWidth, kHalfHeight, kZero, kZero, 1, 0.5f,
                  Rate::PerLife, 0, 30, 10, {0.76f, 0.25f, 0.12f, 1}, kNone, kBlack, kNone, true};
// The negative radial acceleration pulls particles back towards the emitter while the tangential
// one pushes them sideways, which bends their paths into curves.
const Preset kGalaxy{-1, {0, 0}, 60, 10, -80, 0, 80, 0, 90, 360, kHalfWidth, kHalfHeight, kZero, kZero, 4, 1,
                     Rate::PerLife, 0, 37, 10, {0.12f, 0.25f, 0.76f, 1}, kNone, kBlack, kNone, true};
const Preset kFlower{-1, {0, 0}, 80, 10, -60, 0, 15, 0, 90, 360, kHalfWidth, kHalfHeight, kZero, kZero, 4, 1,
                     Rate::PerLife, 0, 30, 10, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, kBlack, kNone, true};
// Gravity outweighs the birth speed of 10 to 20: after one second it has added (-200, 200), so the
// tail streams up and to the left.
const Preset kMeteor{-1, {-200, 200}, 15, 5, 0, 0, 0, 0, 90, 360, kHalfWidth, kHalfHeight, kZero, kZero, 2, 1,
                     Rate::PerLife, 0, 60, 10, {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, kBlack, kNone, true};
// Position, speed, angle, life and size have no variance, so the particles follow one another
// along the same path and differ only in colour.
const Preset kSpiral{-1, {0, 0}, 150, 0, -380, 0, 45, 0, 90, 0, kHalfWidth, kHalfHeight, kZero, kZero, 12, 0,
                     Rate::PerLife, 0, 20, 0, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0},
                     {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, false};
// Emission ends after 0.1 s, but the particles live 3 to 7 s and fade out through an end alpha of
// 0.
const Preset kExplosion{0.1f, {0, 0}, 70, 40, 0, 0, 0, 0, 90, 360, kHalfWidth, kHalfHeight, kZero, kZero, 5, 2,
                        Rate::PerDuration, 0, 15, 10, {0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0},
                        {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, false};
const Preset kSmoke{-1, {0, 0}, 25, 10, 0, 0, 0, 0, 90, 5, kHalfWidth, kZero, {0, 0, 20}, kZero, 4, 1,
                    Rate::PerLife, 0, 60, 10, {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, kBlack, kNone, false};
// At 10 births a second and a mean life of 45 s about 450 particles are alive at once, which fits
// the 700 slots.
const Preset kSnow{-1, {0, -1}, 5, 1, 0, 1, 0, 1, -90, 5, kHalfWidth, {0, 1, 10}, kHalfWidth, kZero, 45, 15,
                   Rate::Fixed, 10, 10, 5, {1, 1, 1, 1}, kNone, {1, 1, 1, 0}, kNone, false};
const Preset kRain{-1, {10, -10}, 130, 30, 0, 1, 0, 1, -90, 5, kHalfWidth, {0, 1, 0}, kHalfWidth, kZero, 4.5f, 0,
                   Rate::Fixed, 20, 4, 2, {0.7f, 0.8f, 1, 1}, kNone, {0.7f, 0.8f, 1, 0.5f}, kNone, false};

// Sets the preset's parameters on a system whose quad initialisation has run.
void apply(CCParticleSystemQuad *system, const Preset &p, unsigned int total)
{
    // Sampled once, at initialisation; a later change of window size does not move the emitter.
    const CCSize win = CCDirector::sharedDirector()->getWinSize();

    system->setDuration(p.duration);
    system->setEmitterMode(kCCParticleModeGravity);
    system->setGravity(p.gravity);
    system->setSpeed(p.speed);
    system->setSpeedVar(p.speedVar);
    system->setRadialAccel(p.radialAccel);
    system->setRadialAccelVar(p.radialAccelVar);
    system->setTangentialAccel(p.tangentialAccel);
    system->setTangentialAccelVar(p.tangentialAccelVar);
    system->setAngle(p.angle);
    system->setAngleVar(p.angleVar);
    // The node's position, not the sourcePosition property.
    system->setPosition(CCPoint(p.x.of(win), p.y.of(win)));
    system->setPosVar(CCPoint(p.posVarX.of(win), p.posVarY.of(win)));
    system->setLife(p.life);
    system->setLifeVar(p.lifeVar);
    system->setStartSize(p.startSize);
    system->setStartSizeVar(p.startSizeVar);
    // This sentinel makes initParticle leave the size change at 0, so a particle keeps its birth
    // size for life.
    system->setEndSize(kCCParticleStartSizeEqualToEndSize);

    switch (p.rate) {
    case Rate::PerLife:
        // Births then balance deaths at about the full count: 250 fire particles with a 3 s life
        // give roughly 83 a second.
        system->setEmissionRate(static_cast<float>(total) / p.life);
        break;
    case Rate::PerDuration:
        // 700 / 0.1 = 7000 a second, which spends the whole count within the duration. It needs a
        // positive duration; the endless -1 would give a negative rate.
        system->setEmissionRate(static_cast<float>(total) / p.duration);
        break;
    case Rate::Fixed:
        system->setEmissionRate(p.fixedRate);
        break;
    }

    system->setStartColor(p.startColor);
    system->setStartColorVar(p.startColorVar);
    system->setEndColor(p.endColor);
    system->setEndColorVar(p.endColorVar);
}

// The shared initialisation. The Sun turns additive blending on before its texture, so the texture's
// premultiplied alpha does not switch opacityModifyRGB on; the others apply their flag afterwards.
bool initPreset(CCParticleSystemQuad *system, const Preset &p, unsigned int total, bool additiveFirst)
{
    // With the additive pair already set, updateBlendFunc no longer finds the default pair and
    // leaves opacityModifyRGB false.
    if (additiveFirst)
        system->setBlendAdditive(true);
    apply(system, p, total);
    if (CCTexture2D *texture = getDefaultTexture())
        system->setTexture(texture);
    // Must follow setTexture, because the non-additive case picks its source factor from the
    // texture's premultiplied alpha. The call does not touch opacityModifyRGB.
    if (!additiveFirst)
        system->setBlendAdditive(p.additive);
    // A missing default texture is not a failure: the system is configured all the same, just
    // without a texture.
    return true;
}

// On success the object belongs to the autorelease pool, so a caller that wants to keep it must
// retain it or add it to a parent.
template <class T>
T *createPreset(unsigned int total)
{
    T *system = new T();
    if (system->initWithTotalParticles(total)) {
        system->autorelease();
        return system;
    }
    // The scheduler may hold it since initWithTotalParticles: let go of both references.
    system->unscheduleUpdate();
    system->release();
    return nullptr;
}

} // namespace

// ---- The presets ------------------------------------------------------------------------------------------------

CCParticleFire *CCParticleFire::create() { return createPreset<CCParticleFire>(250); }
// Uses the same count as create, so both ways of building give the same system; the other presets
// follow this pattern.
bool CCParticleFire::init() { return initWithTotalParticles(250); }
bool CCParticleFire::initWithTotalParticles(unsigned int n)
{
    // The count also sets the rate: with 500 particles instead of 250 the fire emits about 167 a
    // second.
    return CCParticleSystemQuad::initWithTotalParticles(n) && initPreset(this, kFire, n, false);
}

CCParticleFireworks *CCParticleFireworks::create() { return createPreset<CCParticleFireworks>(1500); }
bool CCParticleFireworks::init() { return initWithTotalParticles(1500); }
bool CCParticleFireworks::initWithTotalParticles(unsigned int n)
{
    return CCParticleSystemQuad::initWithTotalParticles(n) && initPreset(this, kFireworks, n, false);
}

CCParticleSun *CCParticleSun::create() { return createPreset<CCParticleSun>(350); }
bool CCParticleSun::init() { return initWithTotalParticles(350); }
bool CCParticleSun::initWithTotalParticles(unsigned int n)
{
    // The only preset that passes true, which puts additive blending ahead of the texture.
    return CCParticleSystemQuad::initWithTotalParticles(n) && initPreset(this, kSun, n, true);
}

CCParticleGalaxy *CCParticleGalaxy::create() { return createPreset<CCParticleGalaxy>(200); }
bool CCParticleGalaxy::init() { return initWithTotalParticles(200); }
bool CCParticleGalaxy::initWithTotalParticles(unsigned int n)
{
    return CCParticleSystemQuad::initWithTotalParticles(n) && initPreset(this, kGalaxy, n, false);
}

CCParticleFlower *CCParticleFlower::create() { return createPreset<CCParticleFlower>(250); }
bool CCParticleFlower::init() { return initWithTotalParticles(250); }
bool CCParticleFlower::initWithTotalParticles(unsigned int n)
{
    return CCParticleSystemQuad::initWithTotalParticles(n) && initPreset(this, kFlower, n, false);
}

CCParticleMeteor *CCParticleMeteor::create() { return createPreset<CCParticleMeteor>(150); }
bool CCParticleMeteor::init() { return initWithTotalParticles(150); }
bool CCParticleMeteor::initWithTotalParticles(unsigned int n)
{
    return CCParticleSystemQuad::initWithTotalParticles(n) && initPreset(this, kMeteor, n, false);
}

CCParticleSpiral *CCParticleSpiral::create() { return createPreset<CCParticleSpiral>(500); }
bool CCParticleSpiral::init() { return initWithTotalParticles(500); }
bool CCParticleSpiral::initWithTotalParticles(unsigned int n)
{
    return CCParticleSystemQuad::initWithTotalParticles(n) && initPreset(this, kSpiral, n, false);
}

CCParticleExplosion *CCParticleExplosion::create() { return createPreset<CCParticleExplosion>(700); }
bool CCParticleExplosion::init() { return initWithTotalParticles(700); }
bool CCParticleExplosion::initWithTotalParticles(unsigned int n)
{
    return CCParticleSystemQuad::initWithTotalParticles(n) && initPreset(this, kExplosion, n, false);
}

CCParticleSmoke *CCParticleSmoke::create() { return createPreset<CCParticleSmoke>(200); }
bool CCParticleSmoke::init() { return initWithTotalParticles(200); }
bool CCParticleSmoke::initWithTotalParticles(unsigned int n)
{
    return CCParticleSystemQuad::initWithTotalParticles(n) && initPreset(this, kSmoke, n, false);
}

CCParticleSnow *CCParticleSnow::create() { return createPreset<CCParticleSnow>(700); }
bool CCParticleSnow::init() { return initWithTotalParticles(700); }
bool CCParticleSnow::initWithTotalParticles(unsigned int n)
{
    // The rate is fixed here, so n only limits how many flakes can be alive, not how fast they
    // appear.
    return CCParticleSystemQuad::initWithTotalParticles(n) && initPreset(this, kSnow, n, false);
}

CCParticleRain *CCParticleRain::create() { return createPreset<CCParticleRain>(1000); }
bool CCParticleRain::init() { return initWithTotalParticles(1000); }
bool CCParticleRain::initWithTotalParticles(unsigned int n)
{
    return CCParticleSystemQuad::initWithTotalParticles(n) && initPreset(this, kRain, n, false);
}

} // namespace tern2d
