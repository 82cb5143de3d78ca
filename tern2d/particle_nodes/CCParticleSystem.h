// The particle emitter: a fixed array of particle records that it emits, moves (gravity or radius
// motion), ages and kills once per frame, handing every living particle to a quad hook that a renderer
// subclass fills. The base class draws nothing. Main thread only.
#pragma once

#include <string>

#include "base_nodes/CCNode.h"
#include "include/CCProtocols.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCDictionary;
class CCImage;
class CCParticleBatchNode;
class CCTexture2D;

enum {
    kCCParticleDurationInfinity = -1,
    kCCParticleStartSizeEqualToEndSize = -1,
    kCCParticleStartRadiusEqualToEndRadius = -1,
    // Script-facing aliases.
    kParticleStartSizeEqualToEndSize = kCCParticleStartSizeEqualToEndSize,
    kParticleDurationInfinity = kCCParticleDurationInfinity,
};

enum {
    // Gravity, speed, radial and tangential acceleration.
    kCCParticleModeGravity = 0,
    // Particles circle the emitter on a shrinking or growing radius.
    kCCParticleModeRadius = 1,
};

typedef enum {
    // Living particles stay where they were born in world space.
    kCCPositionTypeFree = 0,
    // Living particles stay where they were born in the parent's space.
    kCCPositionTypeRelative = 1,
    // Living particles move with the emitter.
    kCCPositionTypeGrouped = 2,
} tCCPositionType;

// One particle slot; plain data. Both mode groups are always present.
typedef struct sCCParticle
{
    CCPoint position;    // emitter space, relative to birthOrigin
    CCPoint birthOrigin; // the emitter's reference point at birth (see tCCPositionType)
    ccColor4F color;
    ccColor4F colorDelta; // per second
    float size;           // points, edge of the square
    float sizeDelta;
    float rotation; // degrees, clockwise on screen
    float rotationDelta;
    float lifeLeft; // seconds
    unsigned int quadIndex; // within the system's range of a batch atlas

    // Gravity mode.
    CCPoint velocity;
    float radialAccel;
    float tangentialAccel;

    // Radius mode.
    float angle; // radians
    float angularSpeed;
    float radius;
    float radiusDelta;
} tCCParticle;

class CCParticleSystem : public CCNode, public CCTextureProtocol
{
public:
    CCParticleSystem();
    // Frees the particle array and releases the texture.
    virtual ~CCParticleSystem();

    // A system configured from the particle property list at `path`; null when it cannot be read.
    static CCParticleSystem *create(const char *path);

    // initWithTotalParticles(150).
    virtual bool init();
    // The property list at `path` (resolved through the file utilities); the directory of `path` as given
    // prefixes a bare texture name.
    bool initWithFile(const char *path);
    // Configures the system from a particle dictionary. `directoryPrefix` may be null (no prefixing).
    bool initWithDictionary(CCDictionary *dictionary, const char *directoryPrefix = nullptr);

    // Decodes embedded texture data (base64 of gzip- or zlib-compressed image bytes) into a new image the
    // caller releases; null when any step fails.
    static CCImage *imageFromEmbeddedData(const char *base64Text);
    // The name under which a property list's texture is looked up and cached: `name` re-homed into
    // `directoryPrefix` (see the dictionary reader).
    static std::string textureNameWithPrefix(const std::string &name, const char *directoryPrefix);

    // False when the full system has no free slot; otherwise initialises the next slot.
    bool addParticle();
    void initParticle(tCCParticle *particle);
    void stopSystem();
    void resetSystem();
    bool isFull();

    // The frame step.
    virtual void update(float dt);
    // Setting the same z order again changes nothing; a batched system reorders its batch node's atlas.
    virtual void setZOrder(int zOrder);

    // --- Virtual slots ---------------------------------------------------------------------------------------
    virtual CCParticleBatchNode *getBatchNode() { return m_pBatchNode; }
    // Not retained. Joining a batch numbers every slot's quad index by its slot.
    virtual void setBatchNode(CCParticleBatchNode *batchNode);
    virtual unsigned int getAtlasIndex() { return m_uAtlasIndex; }
    virtual void setAtlasIndex(unsigned int index) { m_uAtlasIndex = index; }
    virtual unsigned int getParticleCount() { return m_uParticleCount; }
    virtual float getDuration() { return m_fDuration; }
    virtual void setDuration(float duration) { m_fDuration = duration; }
    virtual const CCPoint &getSourcePosition() { return m_tSourcePosition; }
    virtual void setSourcePosition(const CCPoint &position) { m_tSourcePosition = position; }
    virtual const CCPoint &getPosVar() { return m_tPosVar; }
    virtual void setPosVar(const CCPoint &posVar) { m_tPosVar = posVar; }
    virtual float getLife() { return m_fLife; }
    virtual void setLife(float life) { m_fLife = life; }
    virtual float getLifeVar() { return m_fLifeVar; }
    virtual void setLifeVar(float lifeVar) { m_fLifeVar = lifeVar; }
    virtual float getAngle() { return m_fAngle; }
    virtual void setAngle(float angle) { m_fAngle = angle; }
    virtual float getAngleVar() { return m_fAngleVar; }
    virtual void setAngleVar(float angleVar) { m_fAngleVar = angleVar; }

    virtual const CCPoint &getGravity() { return m_tGravity; }
    virtual void setGravity(const CCPoint &gravity) { m_tGravity = gravity; }
    virtual float getSpeed() { return m_fSpeed; }
    virtual void setSpeed(float speed) { m_fSpeed = speed; }
    virtual float getSpeedVar() { return m_fSpeedVar; }
    virtual void setSpeedVar(float speedVar) { m_fSpeedVar = speedVar; }
    virtual float getTangentialAccel() { return m_fTangentialAccel; }
    virtual void setTangentialAccel(float t) { m_fTangentialAccel = t; }
    virtual float getTangentialAccelVar() { return m_fTangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { m_fTangentialAccelVar = t; }
    virtual float getRadialAccel() { return m_fRadialAccel; }
    virtual void setRadialAccel(float t) { m_fRadialAccel = t; }
    virtual float getRadialAccelVar() { return m_fRadialAccelVar; }
    virtual void setRadialAccelVar(float t) { m_fRadialAccelVar = t; }
    virtual bool getRotationIsDir() { return m_bRotationIsDir; }
    virtual void setRotationIsDir(bool t) { m_bRotationIsDir = t; }

    virtual float getStartRadius() { return m_fStartRadius; }
    virtual void setStartRadius(float r) { m_fStartRadius = r; }
    virtual float getStartRadiusVar() { return m_fStartRadiusVar; }
    virtual void setStartRadiusVar(float r) { m_fStartRadiusVar = r; }
    virtual float getEndRadius() { return m_fEndRadius; }
    virtual void setEndRadius(float r) { m_fEndRadius = r; }
    virtual float getEndRadiusVar() { return m_fEndRadiusVar; }
    virtual void setEndRadiusVar(float r) { m_fEndRadiusVar = r; }
    virtual float getRotatePerSecond() { return m_fRotatePerSecond; }
    virtual void setRotatePerSecond(float degrees) { m_fRotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() { return m_fRotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { m_fRotatePerSecondVar = degrees; }

    virtual bool isActive() { return m_bIsActive; }
    // Exactly {GL_SRC_ALPHA, GL_ONE}.
    virtual bool isBlendAdditive();
    virtual void setBlendAdditive(bool additive);

    virtual float getStartSize() { return m_fStartSize; }
    virtual void setStartSize(float v) { m_fStartSize = v; }
    virtual float getStartSizeVar() { return m_fStartSizeVar; }
    virtual void setStartSizeVar(float v) { m_fStartSizeVar = v; }
    virtual float getEndSize() { return m_fEndSize; }
    virtual void setEndSize(float v) { m_fEndSize = v; }
    virtual float getEndSizeVar() { return m_fEndSizeVar; }
    virtual void setEndSizeVar(float v) { m_fEndSizeVar = v; }
    virtual const ccColor4F &getStartColor() { return m_tStartColor; }
    virtual void setStartColor(const ccColor4F &c) { m_tStartColor = c; }
    virtual const ccColor4F &getStartColorVar() { return m_tStartColorVar; }
    virtual void setStartColorVar(const ccColor4F &c) { m_tStartColorVar = c; }
    virtual const ccColor4F &getEndColor() { return m_tEndColor; }
    virtual void setEndColor(const ccColor4F &c) { m_tEndColor = c; }
    virtual const ccColor4F &getEndColorVar() { return m_tEndColorVar; }
    virtual void setEndColorVar(const ccColor4F &c) { m_tEndColorVar = c; }
    virtual float getStartSpin() { return m_fStartSpin; }
    virtual void setStartSpin(float v) { m_fStartSpin = v; }
    virtual float getStartSpinVar() { return m_fStartSpinVar; }
    virtual void setStartSpinVar(float v) { m_fStartSpinVar = v; }
    virtual float getEndSpin() { return m_fEndSpin; }
    virtual void setEndSpin(float v) { m_fEndSpin = v; }
    virtual float getEndSpinVar() { return m_fEndSpinVar; }
    virtual void setEndSpinVar(float v) { m_fEndSpinVar = v; }
    virtual float getEmissionRate() { return m_fEmissionRate; }
    virtual void setEmissionRate(float rate) { m_fEmissionRate = rate; }

    virtual unsigned int getTotalParticles() { return m_uTotalParticles; }
    // Stores the count. A count above the allocated slots is refused (logged): the base class cannot
    // grow its array, and emitting past it would write outside it.
    virtual void setTotalParticles(unsigned int total);

    // CCTextureProtocol. The texture is retained; changing it runs updateBlendFunc.
    virtual CCTexture2D *getTexture() { return m_pTexture; }
    virtual void setTexture(CCTexture2D *texture);
    virtual ccBlendFunc getBlendFunc() { return m_tBlendFunc; }
    // The same value again changes nothing; otherwise stores it and runs updateBlendFunc.
    virtual void setBlendFunc(ccBlendFunc blendFunc);
    virtual bool getOpacityModifyRGB() { return m_bOpacityModifyRGB; }
    virtual void setOpacityModifyRGB(bool value) { m_bOpacityModifyRGB = value; }
    virtual tCCPositionType getPositionType() { return m_ePositionType; }
    virtual void setPositionType(tCCPositionType type) { m_ePositionType = type; }
    virtual bool isAutoRemoveOnFinish() { return m_bIsAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { m_bIsAutoRemoveOnFinish = value; }
    virtual int getEmitterMode() { return m_nEmitterMode; }
    virtual void setEmitterMode(int mode) { m_nEmitterMode = mode; }

    // Allocates `numberOfParticles` zero-filled slots and sets the defaults; false when they cannot be
    // allocated. Schedules the frame step at priority 1.
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
    // Called once per living particle with its drawing position; empty here.
    virtual void updateQuadWithParticle(tCCParticle *particle, const CCPoint &newPosition);
    // End of a frame step of a system that is not batched; empty here.
    virtual void postStep();
    // update(0).
    virtual void updateWithNoTime();
    // Adapts the blend function and opacityModifyRGB to the texture's premultiplied alpha.
    virtual void updateBlendFunc();

    // Internal state a renderer and tests read.
    unsigned int getAllocatedCount() const { return m_uAllocatedCount; }
    const tCCParticle *getParticles() const { return m_pParticles; }
    float getElapsedTime() const { return m_fElapsed; }
    float getPendingEmission() const { return m_fEmitCounter; }
    unsigned int getUpdatedCount() const { return m_uParticleIdx; }
    const std::string &getSourceFile() const { return m_sPlistFile; }

protected:
    // The texture keys of a property list; false on undecodable embedded data.
    bool initTextureFromDictionary(CCDictionary *dictionary, const char *directoryPrefix);

    std::string m_sPlistFile;
    float m_fElapsed;
    float m_fEmitCounter;
    unsigned int m_uParticleIdx; // particles handed to the quad hook in the current step
    unsigned int m_uAllocatedCount;
    tCCParticle *m_pParticles; // calloc'ed

    CCParticleBatchNode *m_pBatchNode; // not retained
    unsigned int m_uAtlasIndex;
    bool m_bIsActive;
    unsigned int m_uParticleCount;
    float m_fDuration;
    CCPoint m_tSourcePosition;
    CCPoint m_tPosVar;
    float m_fLife;
    float m_fLifeVar;
    float m_fAngle;
    float m_fAngleVar;

    // Gravity mode.
    CCPoint m_tGravity;
    float m_fSpeed;
    float m_fSpeedVar;
    float m_fTangentialAccel;
    float m_fTangentialAccelVar;
    float m_fRadialAccel;
    float m_fRadialAccelVar;
    bool m_bRotationIsDir;

    // Radius mode.
    float m_fStartRadius;
    float m_fStartRadiusVar;
    float m_fEndRadius;
    float m_fEndRadiusVar;
    float m_fRotatePerSecond;
    float m_fRotatePerSecondVar;

    float m_fStartSize;
    float m_fStartSizeVar;
    float m_fEndSize;
    float m_fEndSizeVar;
    ccColor4F m_tStartColor;
    ccColor4F m_tStartColorVar;
    ccColor4F m_tEndColor;
    ccColor4F m_tEndColorVar;
    float m_fStartSpin;
    float m_fStartSpinVar;
    float m_fEndSpin;
    float m_fEndSpinVar;
    float m_fEmissionRate;
    unsigned int m_uTotalParticles;
    CCTexture2D *m_pTexture; // retained
    ccBlendFunc m_tBlendFunc;
    bool m_bOpacityModifyRGB;
    tCCPositionType m_ePositionType;
    bool m_bIsAutoRemoveOnFinish;
    int m_nEmitterMode;

private:
    CCParticleSystem(const CCParticleSystem &) = delete;
    CCParticleSystem &operator=(const CCParticleSystem &) = delete;
};

} // namespace tern2d
