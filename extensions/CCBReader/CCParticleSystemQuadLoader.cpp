/*
 * Creates quad particle systems and applies the properties read for them. Each handler matches the
 * property name against those it knows, narrows the node with nodeAs and calls the matching
 * setter; names it does not know go on to the same handler of CCNodeLoader. A known name ends here
 * even when the node has the wrong type or the value is refused, so the base never sees it. The
 * loader keeps no state of its own between calls.
 */
#include "CCBReader/CCParticleSystemQuadLoader.h"

#include <cstring>

#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCCommon.h"

namespace tern2d {
namespace extension {

namespace {

// Each value-and-variance property sets a value and its variance.
struct FloatVarSetters
{
    // Matched whole and case-sensitively by strcmp, so it has to be spelled exactly as in the
    // record.
    const char *name;
    // Pointers to member functions of the base CCParticleSystem, called through the node that
    // nodeAs returns.
    void (CCParticleSystem::*value)(float);
    void (CCParticleSystem::*variance)(float);
};

// Searched from the top by onHandlePropTypeFloatVar, where the first match ends the search, so
// names must be distinct. A further value-and-variance property needs only a row here. For
// example, "speed" with the pair 60 and 10 leads to setSpeed(60) and setSpeedVar(10).
const FloatVarSetters kFloatVars[] = {
    {"life", &CCParticleSystem::setLife, &CCParticleSystem::setLifeVar},
    {"startSize", &CCParticleSystem::setStartSize, &CCParticleSystem::setStartSizeVar},
    {"endSize", &CCParticleSystem::setEndSize, &CCParticleSystem::setEndSizeVar},
    {"startSpin", &CCParticleSystem::setStartSpin, &CCParticleSystem::setStartSpinVar},
    {"endSpin", &CCParticleSystem::setEndSpin, &CCParticleSystem::setEndSpinVar},
    {"angle", &CCParticleSystem::setAngle, &CCParticleSystem::setAngleVar},
    {"speed", &CCParticleSystem::setSpeed, &CCParticleSystem::setSpeedVar},
    {"tangentialAccel", &CCParticleSystem::setTangentialAccel, &CCParticleSystem::setTangentialAccelVar},
    {"radialAccel", &CCParticleSystem::setRadialAccel, &CCParticleSystem::setRadialAccelVar},
    {"startRadius", &CCParticleSystem::setStartRadius, &CCParticleSystem::setStartRadiusVar},
    {"endRadius", &CCParticleSystem::setEndRadius, &CCParticleSystem::setEndRadiusVar},
    {"rotatePerSecond", &CCParticleSystem::setRotatePerSecond, &CCParticleSystem::setRotatePerSecondVar},
};

} // namespace

CCParticleSystemQuadLoader *CCParticleSystemQuadLoader::loader()
{
    CCParticleSystemQuadLoader *ret = new CCParticleSystemQuadLoader();
    // The caller gets no reference of its own and must retain the loader to keep it, as
    // registerCCNodeLoader does.
    ret->autorelease();
    return ret;
}

CCNode *CCParticleSystemQuadLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    // The system starts without settings from the record; the handlers below supply them one
    // property at a time.
    return CCParticleSystemQuad::create();
}

// Takes over "emitterMode" only. The labelled integer comes from the document, so it is compared
// with the two known modes before it reaches the system.
void CCParticleSystemQuadLoader::onHandlePropTypeIntegerLabeled(CCNode *node, CCNode *parent,
                                                                const char *propertyName, int integerLabeled,
                                                                CCBReader *reader)
{
    if (std::strcmp(propertyName, "emitterMode") == 0) {
        CCParticleSystem *system = nodeAs<CCParticleSystem>(node, propertyName);
        if (!system)
            return;
        // Any value other than gravity or radius is logged and dropped, and the system keeps the
        // mode it had.
        if (integerLabeled != kCCParticleModeGravity && integerLabeled != kCCParticleModeRadius) {
            CCLog("CCBReader: emitterMode %d is no emitter mode, skipped", integerLabeled);
            return;
        }
        system->setEmitterMode(integerLabeled);
        return;
    }
    CCNodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, integerLabeled, reader);
}

// Both coordinates are passed on together and unchecked: "posVar" is the spread around the
// emitter's position, "gravity" a vector.
void CCParticleSystemQuadLoader::onHandlePropTypePoint(CCNode *node, CCNode *parent, const char *propertyName,
                                                       CCPoint point, CCBReader *reader)
{
    if (std::strcmp(propertyName, "posVar") == 0) {
        if (CCParticleSystem *system = nodeAs<CCParticleSystem>(node, propertyName))
            system->setPosVar(point);
    } else if (std::strcmp(propertyName, "gravity") == 0) {
        if (CCParticleSystem *system = nodeAs<CCParticleSystem>(node, propertyName))
            system->setGravity(point);
    } else {
        CCNodeLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
    }
}

// Handles the plain floats, which have no variance; properties that come as a pair go through
// onHandlePropTypeFloatVar instead. Neither value is range-checked, so zero and negative numbers
// reach the setters unchanged.
void CCParticleSystemQuadLoader::onHandlePropTypeFloat(CCNode *node, CCNode *parent, const char *propertyName,
                                                       float value, CCBReader *reader)
{
    if (std::strcmp(propertyName, "emissionRate") == 0) {
        if (CCParticleSystem *system = nodeAs<CCParticleSystem>(node, propertyName))
            system->setEmissionRate(value);
    } else if (std::strcmp(propertyName, "duration") == 0) {
        if (CCParticleSystem *system = nodeAs<CCParticleSystem>(node, propertyName))
            system->setDuration(value);
    } else {
        CCNodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
    }
}

void CCParticleSystemQuadLoader::onHandlePropTypeInteger(CCNode *node, CCNode *parent, const char *propertyName,
                                                         int integer, CCBReader *reader)
{
    if (std::strcmp(propertyName, "totalParticles") == 0) {
        CCParticleSystem *system = nodeAs<CCParticleSystem>(node, propertyName);
        if (!system)
            return;
        // The setter is given an unsigned count. Without this test, -1 would turn into 4294967295
        // with a 32-bit unsigned int; zero is let through.
        if (integer < 0) {
            CCLog("CCBReader: totalParticles %d is negative, skipped", integer);
            return;
        }
        system->setTotalParticles(static_cast<unsigned int>(integer));
        return;
    }
    CCNodeLoader::onHandlePropTypeInteger(node, parent, propertyName, integer, reader);
}

// Expects floatVar to point to at least two floats, the value at index 0 and its variance at index
// 1. The array is only read during the call.
void CCParticleSystemQuadLoader::onHandlePropTypeFloatVar(CCNode *node, CCNode *parent, const char *propertyName,
                                                          float *floatVar, CCBReader *reader)
{
    for (const FloatVarSetters &setters : kFloatVars) {
        if (std::strcmp(propertyName, setters.name) == 0) {
            if (CCParticleSystem *system = nodeAs<CCParticleSystem>(node, propertyName)) {
                (system->*setters.value)(floatVar[0]);
                (system->*setters.variance)(floatVar[1]);
            }
            // Leaves the function, not just the loop, even if nodeAs gave null; otherwise a known
            // property would also be passed to the base loader.
            return;
        }
    }
    CCNodeLoader::onHandlePropTypeFloatVar(node, parent, propertyName, floatVar, reader);
}

// Works like the float pairs, but with whole colours: colorVar[0] is the colour and colorVar[1]
// its variance, so the array must hold two entries. Two names are few enough to be compared
// directly, without a table.
void CCParticleSystemQuadLoader::onHandlePropTypeColor4FVar(CCNode *node, CCNode *parent, const char *propertyName,
                                                            ccColor4F *colorVar, CCBReader *reader)
{
    if (std::strcmp(propertyName, "startColor") == 0) {
        if (CCParticleSystem *system = nodeAs<CCParticleSystem>(node, propertyName)) {
            system->setStartColor(colorVar[0]);
            system->setStartColorVar(colorVar[1]);
        }
    } else if (std::strcmp(propertyName, "endColor") == 0) {
        if (CCParticleSystem *system = nodeAs<CCParticleSystem>(node, propertyName)) {
            system->setEndColor(colorVar[0]);
            system->setEndColorVar(colorVar[1]);
        }
    } else {
        CCNodeLoader::onHandlePropTypeColor4FVar(node, parent, propertyName, colorVar, reader);
    }
}

// Source and destination factors travel together in blendFunc and are set in one call, without a
// check of the values.
void CCParticleSystemQuadLoader::onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                                           ccBlendFunc blendFunc, CCBReader *reader)
{
    if (std::strcmp(propertyName, "blendFunc") == 0) {
        if (CCParticleSystem *system = nodeAs<CCParticleSystem>(node, propertyName))
            system->setBlendFunc(blendFunc);
        return;
    }
    CCNodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void CCParticleSystemQuadLoader::onHandlePropTypeTexture(CCNode *node, CCNode *parent, const char *propertyName,
                                                         CCTexture2D *texture, CCBReader *reader)
{
    // The name counts as handled even when texture is null, so a failed image does not fall
    // through to the base loader.
    if (std::strcmp(propertyName, "texture") == 0) {
        CCParticleSystem *system = nodeAs<CCParticleSystem>(node, propertyName);
        // An image that could not be loaded leaves the system's texture as it is.
        if (system && texture)
            system->setTexture(texture);
        return;
    }
    CCNodeLoader::onHandlePropTypeTexture(node, parent, propertyName, texture, reader);
}

} // namespace extension
} // namespace tern2d
