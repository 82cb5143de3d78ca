// Reading a particle system from a property list: one flat dictionary of emitter parameters and, optionally,
// a texture by file name or as embedded compressed image data.
#include "particle_nodes/CCParticleSystem.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "support/base64.h"
#include "support/zip_support/ZipUtils.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

namespace {

// Every value reads through the dictionary's string view: an absent key is the empty text, so 0 or false.
struct Keys
{
    CCDictionary *dictionary;

    const CCString *text(const char *key) const { return dictionary->valueForKey(std::string(key)); }
    float number(const char *key) const { return text(key)->floatValue(); }
    // Whole numbers may arrive in exponent form ("7.7e+02" for a <real> 770): read as a number and
    // truncated, so they do not stop at the decimal point. Out of range or not a number gives 0.
    int integer(const char *key) const
    {
        const double value = std::strtod(text(key)->getCString(), nullptr);
        if (!(value > -2147483648.0 && value < 2147483648.0))
            return 0;
        return static_cast<int>(value);
    }
    bool flag(const char *key) const { return text(key)->boolValue(); }
    ccColor4F color(const char *prefix) const
    {
        const std::string p(prefix);
        return ccc4f(number((p + "Red").c_str()), number((p + "Green").c_str()), number((p + "Blue").c_str()),
                     number((p + "Alpha").c_str()));
    }
};

} // namespace

bool CCParticleSystem::initWithFile(const char *path)
{
    if (!path)
        return false;
    m_sPlistFile = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    CCDictionary *dictionary = CCDictionary::createWithContentsOfFileThreadSafe(m_sPlistFile.c_str());
    if (!dictionary)
        return false;

    // The prefix comes from the name as given, not from the resolved path.
    std::string prefix;
    const char *slash = std::strrchr(path, '/');
    if (slash)
        prefix.assign(path, slash + 1);

    const bool ok = initWithDictionary(dictionary, prefix.c_str());
    dictionary->release();
    return ok;
}

bool CCParticleSystem::initWithDictionary(CCDictionary *dictionary, const char *directoryPrefix)
{
    if (!dictionary)
        return false;
    const Keys keys{dictionary};

    const int maxParticles = keys.integer("maxParticles");
    if (maxParticles < 0) {
        // Read as unsigned it would ask for billions of slots.
        CCLog("CCParticleSystem: \"maxParticles\" is negative (%d)", maxParticles);
        return false;
    }
    if (!initWithTotalParticles(static_cast<unsigned int>(maxParticles)))
        return false;

    m_fAngle = keys.number("angle");
    m_fAngleVar = keys.number("angleVariance");
    m_fDuration = keys.number("duration");
    m_tBlendFunc.src = static_cast<GLenum>(keys.integer("blendFuncSource"));
    m_tBlendFunc.dst = static_cast<GLenum>(keys.integer("blendFuncDestination"));

    m_tStartColor = keys.color("startColor");
    m_tStartColorVar = keys.color("startColorVariance");
    m_tEndColor = keys.color("finishColor");
    m_tEndColorVar = keys.color("finishColorVariance");

    m_fStartSize = keys.number("startParticleSize");
    m_fStartSizeVar = keys.number("startParticleSizeVariance");
    m_fEndSize = keys.number("finishParticleSize");
    m_fEndSizeVar = keys.number("finishParticleSizeVariance");

    // The file's source position places the node; the sourcePosition property stays (0, 0).
    const float x = keys.number("sourcePositionx");
    const float y = keys.number("sourcePositiony");
    setPosition(CCPoint(x, y));
    m_tPosVar.x = keys.number("sourcePositionVariancex");
    m_tPosVar.y = keys.number("sourcePositionVariancey");

    m_fStartSpin = keys.number("rotationStart");
    m_fStartSpinVar = keys.number("rotationStartVariance");
    m_fEndSpin = keys.number("rotationEnd");
    m_fEndSpinVar = keys.number("rotationEndVariance");

    m_nEmitterMode = keys.integer("emitterType");
    if (m_nEmitterMode == kCCParticleModeGravity) {
        m_tGravity.x = keys.number("gravityx");
        m_tGravity.y = keys.number("gravityy");
        m_fSpeed = keys.number("speed");
        m_fSpeedVar = keys.number("speedVariance");
        m_fRadialAccel = keys.number("radialAcceleration");
        m_fRadialAccelVar = keys.number("radialAccelVariance");
        m_fTangentialAccel = keys.number("tangentialAcceleration");
        m_fTangentialAccelVar = keys.number("tangentialAccelVariance");
        m_bRotationIsDir = keys.flag("rotationIsDir");
    } else if (m_nEmitterMode == kCCParticleModeRadius) {
        m_fStartRadius = keys.number("maxRadius");
        m_fStartRadiusVar = keys.number("maxRadiusVariance");
        m_fEndRadius = keys.number("minRadius");
        m_fEndRadiusVar = 0;
        m_fRotatePerSecond = keys.number("rotatePerSecond");
        m_fRotatePerSecondVar = keys.number("rotatePerSecondVariance");
    } else {
        CCLog("CCParticleSystem: unknown \"emitterType\" %d", m_nEmitterMode);
        return false;
    }

    m_fLife = keys.number("particleLifespan");
    m_fLifeVar = keys.number("particleLifespanVariance");
    m_fEmissionRate = static_cast<float>(m_uTotalParticles) / m_fLife;

    // A batched system draws with its batch node's texture.
    if (m_pBatchNode)
        return true;
    return initTextureFromDictionary(dictionary, directoryPrefix);
}

std::string CCParticleSystem::textureNameWithPrefix(const std::string &name, const char *directoryPrefix)
{
    // No name stays no name: the bare prefix would name a directory, and embedded images of every
    // nameless list in it would share one cache entry.
    if (!directoryPrefix || name.empty())
        return name;
    const std::string::size_type slash = name.rfind('/');
    if (slash == std::string::npos)
        return directoryPrefix + name;
    // A name in another directory than the property list's is taken from the list's directory.
    const std::string ownDirectory = name.substr(0, slash + 1);
    if (ownDirectory != directoryPrefix)
        return directoryPrefix + name.substr(slash + 1);
    return name;
}

CCImage *CCParticleSystem::imageFromEmbeddedData(const char *base64Text)
{
    if (!base64Text || !*base64Text)
        return nullptr;

    unsigned char *decoded = nullptr;
    const int decodedLength = base64Decode(reinterpret_cast<const unsigned char *>(base64Text),
                                           static_cast<unsigned int>(std::strlen(base64Text)), &decoded);
    if (!decoded || decodedLength <= 0) {
        delete[] decoded;
        CCLog("CCParticleSystem: \"textureImageData\" is not base64 text");
        return nullptr;
    }

    unsigned char *inflated = nullptr;
    const int inflatedLength = ZipUtils::ccInflateMemory(decoded, static_cast<unsigned int>(decodedLength), &inflated);
    delete[] decoded;
    if (!inflated || inflatedLength <= 0) {
        std::free(inflated);
        CCLog("CCParticleSystem: \"textureImageData\" does not inflate");
        return nullptr;
    }

    CCImage *image = new CCImage();
    const bool ok = image->initWithImageData(inflated, inflatedLength, CCImage::kFmtUnKnown, 0, 0, 8);
    std::free(inflated);
    if (!ok) {
        image->release();
        CCLog("CCParticleSystem: \"textureImageData\" holds no image");
        return nullptr;
    }
    return image;
}

bool CCParticleSystem::initTextureFromDictionary(CCDictionary *dictionary, const char *directoryPrefix)
{
    const Keys keys{dictionary};
    m_bOpacityModifyRGB = false;

    const std::string textureName = textureNameWithPrefix(keys.text("textureFileName")->getCString(), directoryPrefix);
    CCTextureCache *cache = CCTextureCache::sharedTextureCache();

    if (!textureName.empty()) {
        // A missing file is no error here (the embedded data may stand in): keep the lookup quiet.
        CCFileUtils *files = CCFileUtils::sharedFileUtils();
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        CCTexture2D *texture = cache->addImage(textureName.c_str());
        files->setPopupNotify(notify);
        if (texture) {
            setTexture(texture);
            return true;
        }
    }

    const char *data = keys.text("textureImageData")->getCString();
    if (!*data)
        return true;

    CCImage *image = imageFromEmbeddedData(data);
    if (!image)
        return false;
    // Cached under the name a later file lookup would use. Without a name it is not cached: every
    // nameless embedded image would otherwise share the first one's texture.
    const bool named = !textureName.empty();
    CCTexture2D *texture = cache->addUIImage(image, named ? textureName.c_str() : nullptr);
    image->release();
    if (!texture) {
        CCLog("CCParticleSystem: the embedded texture could not be made");
        return false;
    }
    setTexture(texture);
    if (!named)
        texture->release();
    return true;
}

} // namespace tern2d
