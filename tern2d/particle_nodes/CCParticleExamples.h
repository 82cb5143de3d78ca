// Ready-made quad particle systems that need no property list. Each only sets emitter parameters in its
// initWithTotalParticles and draws with the built-in default texture (cached under "__firePngData").
#pragma once

#include "particle_nodes/CCParticleSystemQuad.h"

namespace tern2d {

// Flames rise from a small area 60 above the bottom; blending is additive, so overlapping
// particles brighten each other.
class CCParticleFire : public CCParticleSystemQuad
{
public:
    // 250 particles.
    static CCParticleFire *create();
    // Gives a directly constructed object the same particle count as create.
    virtual bool init();
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
};

// Coloured sparks shoot up from the window's centre and fall back under gravity.
class CCParticleFireworks : public CCParticleSystemQuad
{
public:
    // 1500 particles.
    static CCParticleFireworks *create();
    virtual bool init();
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
};

// A glow around the centre; particles leave in all directions but live only about a second.
class CCParticleSun : public CCParticleSystemQuad
{
public:
    // 350 particles.
    static CCParticleSun *create();
    virtual bool init();
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
};

// Blue particles curve around the window's centre.
class CCParticleGalaxy : public CCParticleSystemQuad
{
public:
    // 200 particles.
    static CCParticleGalaxy *create();
    virtual bool init();
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
};

// Like the galaxy but with a weaker sideways push and randomly tinted particles.
class CCParticleFlower : public CCParticleSystemQuad
{
public:
    // 250 particles.
    static CCParticleFlower *create();
    virtual bool init();
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
};

// A bluish head at the centre with a tail drawn out by diagonal gravity.
class CCParticleMeteor : public CCParticleSystemQuad
{
public:
    // 150 particles.
    static CCParticleMeteor *create();
    virtual bool init();
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
};

// Particles chase each other along a single curved path for 12 s each.
class CCParticleSpiral : public CCParticleSystemQuad
{
public:
    // 500 particles.
    static CCParticleSpiral *create();
    virtual bool init();
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
};

// Emission stops by itself; resetSystem starts another burst.
class CCParticleExplosion : public CCParticleSystemQuad
{
public:
    // 700 particles, emitted within 0.1 s.
    static CCParticleExplosion *create();
    virtual bool init();
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
};

// Grey puffs drift slowly up from the bottom edge.
class CCParticleSmoke : public CCParticleSystemQuad
{
public:
    // 200 particles.
    static CCParticleSmoke *create();
    virtual bool init();
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
};

// Flakes start just above the top edge, across the full width.
class CCParticleSnow : public CCParticleSystemQuad
{
public:
    // 700 particles, 10 a second.
    static CCParticleSnow *create();
    virtual bool init();
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
};

// Drops start at the top edge and are pushed slightly to the right.
class CCParticleRain : public CCParticleSystemQuad
{
public:
    // 1000 particles, 20 a second.
    static CCParticleRain *create();
    virtual bool init();
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
};

} // namespace tern2d
