/*
 * Keeps named frame animations and fills itself from property lists. A file is resolved to a path
 * and read into a dictionary; the sprite sheets it lists go into the sprite-frame cache before its
 * entries are parsed, because both parsers look frames up there by name. Both end in addAnimation,
 * so a later entry replaces an earlier one of the same name. init has to run before animations are
 * added, looked up or removed, since it makes the dictionary behind them; sharedAnimationCache
 * does this for the shared object.
 */
#include "sprite_nodes/CCAnimationCache.h"

#include <string>

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

namespace tern2d {

namespace {

CCAnimationCache *s_sharedAnimationCache = nullptr;

// The animation's name: its key, written out when the dictionary was built with integer keys.
std::string animationName(const CCDictElement *element, const CCDictionary *animations)
{
    // Names are strings in the cache, so the integer key 7 becomes "7" and is found again with
    // animationByName("7"). The key kind is asked of the dictionary, not of the element.
    if (animations->getKeyKind() == CCDictionary::kKeyKindInteger)
        return std::to_string(element->getIntKey());
    return element->getStrKey();
}

} // namespace

CCAnimationCache::CCAnimationCache() : m_pAnimations(nullptr) {}

CCAnimationCache::~CCAnimationCache() { CC_SAFE_RELEASE(m_pAnimations); }

CCAnimationCache *CCAnimationCache::sharedAnimationCache()
{
    if (!s_sharedAnimationCache) {
        s_sharedAnimationCache = new CCAnimationCache();
        s_sharedAnimationCache->init();
    }
    return s_sharedAnimationCache;
}

void CCAnimationCache::purgeSharedAnimationCache()
{
    CCAnimationCache *cache = s_sharedAnimationCache;
    // The pointer is cleared before the release, so code that asks for the shared cache while the
    // old one is being destroyed gets a new cache and not the dying one.
    s_sharedAnimationCache = nullptr;
    CC_SAFE_RELEASE(cache);
}

bool CCAnimationCache::init()
{
    // A second init drops the dictionary held so far, which leaves an empty cache without leaking
    // the first one.
    CC_SAFE_RELEASE(m_pAnimations);
    m_pAnimations = new CCDictionary();
    return true;
}

void CCAnimationCache::addAnimation(CCAnimation *animation, const char *name)
{
    if (!animation || !name) {
        CCLog("CCAnimationCache::addAnimation: missing animation or name, refused");
        return;
    }
    m_pAnimations->setObject(animation, std::string(name));
}

void CCAnimationCache::removeAnimationByName(const char *name)
{
    if (!name)
        return;
    m_pAnimations->removeObjectForKey(std::string(name));
}

CCAnimation *CCAnimationCache::animationByName(const char *name)
{
    if (!name)
        return nullptr;
    // The cast is unchecked and relies on addAnimation, the one place that stores into this
    // dictionary, taking nothing but CCAnimation objects.
    return static_cast<CCAnimation *>(m_pAnimations->objectForKey(std::string(name)));
}

void CCAnimationCache::addAnimationsWithFile(const char *plist)
{
    if (!plist) {
        CCLog("CCAnimationCache::addAnimationsWithFile: no file name, refused");
        return;
    }
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    CCDictionary *dictionary = CCDictionary::createWithContentsOfFile(path.c_str());
    if (!dictionary) {
        CCLog("CCAnimationCache::addAnimationsWithFile: cannot read '%s', nothing added", plist);
        return;
    }
    addAnimationsWithDictionary(dictionary, plist);
}

void CCAnimationCache::addAnimationsWithDictionary(CCDictionary *dictionary, const char *plist)
{
    if (!dictionary) {
        CCLog("CCAnimationCache::addAnimationsWithDictionary: no dictionary, refused");
        return;
    }
    CCObject *animationsObject = dictionary->objectForKey(std::string("animations"));
    // A dictionary without animations is no error. The return comes before the properties are
    // read, so its sprite sheets are not loaded either.
    if (!animationsObject)
        return;
    CCDictionary *animations = dynamic_cast<CCDictionary *>(animationsObject);
    if (!animations) {
        CCLog("CCAnimationCache: \"animations\" is not a dictionary, nothing added");
        return;
    }

    // Stays 1 when there is no "properties" entry at all, so a file without that entry is read as
    // format 1.
    int version = 1;
    if (CCObject *propertiesObject = dictionary->objectForKey(std::string("properties"))) {
        CCDictionary *properties = dynamic_cast<CCDictionary *>(propertiesObject);
        if (!properties) {
            CCLog("CCAnimationCache: \"properties\" is not a dictionary, nothing added");
            return;
        }
        version = properties->valueForKey(std::string("format"))->intValue();
        if (CCObject *sheetsObject = properties->objectForKey(std::string("spritesheets"))) {
            CCArray *sheets = dynamic_cast<CCArray *>(sheetsObject);
            if (!sheets)
                CCLog("CCAnimationCache: \"spritesheets\" is not an array, no sheet loaded");
            // The sheets are loaded before the format is looked at, so they reach the frame cache
            // even when the switch below adds no animation. A null sheets array ends the loop at
            // once through its condition.
            CCSpriteFrameCache *frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
            for (unsigned int i = 0; sheets && i < sheets->count(); ++i) {
                CCString *sheet = dynamic_cast<CCString *>(sheets->objectAtIndex(i));
                if (!sheet) {
                    CCLog("CCAnimationCache: sprite sheet %u is not a name, skipped", i);
                    continue;
                }
                const char *sheetPath =
                    plist ? CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(sheet->getCString(), plist)
                          : sheet->getCString();
                frameCache->addSpriteFramesWithFile(sheetPath);
            }
        }
    }

    switch (version) {
    case 1:
        parseVersion1(animations);
        break;
    case 2:
        parseVersion2(animations);
        break;
    default:
        // Neither format is known: nothing is added (a missing "format" reads as 0).
        break;
    }
}

// Format 1 gives a plain list of frame names and one delay. Frames are one unit long, so the delay
// is the seconds per frame: with a delay of 0.2 and three names of which one is unknown, two
// frames remain and a pass lasts 0.4 seconds.
void CCAnimationCache::parseVersion1(CCDictionary *animations)
{
    CCSpriteFrameCache *frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCDICT_FOREACH(animations, element)
    {
        const std::string name = animationName(element, animations);
        CCDictionary *animationDict = dynamic_cast<CCDictionary *>(element->getObject());
        if (!animationDict) {
            CCLog("CCAnimationCache: animation '%s' is not a dictionary, skipped", name.c_str());
            continue;
        }
        CCArray *frameNames = dynamic_cast<CCArray *>(animationDict->objectForKey(std::string("frames")));
        if (!frameNames)
            continue;
        const float delay = animationDict->valueForKey(std::string("delay"))->floatValue();

        CCArray *frames = CCArray::createWithCapacity(frameNames->count());
        for (CCObject *object : *frameNames) {
            CCString *frameName = dynamic_cast<CCString *>(object);
            CCSpriteFrame *spriteFrame = frameName ? frameCache->spriteFrameByName(frameName->getCString()) : nullptr;
            if (!spriteFrame)
                continue;
            CCAnimationFrame *frame = new CCAnimationFrame();
            frame->initWithSpriteFrame(spriteFrame, 1.0f, nullptr);
            frames->addObject(frame);
            frame->release();
        }
        // An animation with no frame left is not stored, so an earlier one of the same name stays
        // in the cache.
        if (frames->count() == 0)
            continue;
        addAnimation(CCAnimation::create(frames, delay, 1), name.c_str());
    }
}

// Format 2 gives each frame its own length in units: with a delayPerUnit of 0.1 and frames of 1
// and 3 units, a pass lasts 4 x 0.1 = 0.4 seconds. Entries whose sprite frame is unknown are
// dropped, which also takes their units out of the pass.
void CCAnimationCache::parseVersion2(CCDictionary *animations)
{
    CCSpriteFrameCache *frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCDICT_FOREACH(animations, element)
    {
        const std::string name = animationName(element, animations);
        CCDictionary *animationDict = dynamic_cast<CCDictionary *>(element->getObject());
        if (!animationDict) {
            CCLog("CCAnimationCache: animation '%s' is not a dictionary, skipped", name.c_str());
            continue;
        }
        CCArray *frameDicts = dynamic_cast<CCArray *>(animationDict->objectForKey(std::string("frames")));
        if (!frameDicts)
            continue;

        // A missing value has to be told from a written zero: no text gives one loop, while "0" is
        // passed on as 0. The number alone would not show the difference.
        const CCString *loopsText = animationDict->valueForKey(std::string("loops"));
        const unsigned int loops = loopsText->length() == 0 ? 1u : loopsText->uintValue();
        const bool restoreOriginalFrame = animationDict->valueForKey(std::string("restoreOriginalFrame"))->boolValue();
        const float delayPerUnit = animationDict->valueForKey(std::string("delayPerUnit"))->floatValue();

        CCArray *frames = CCArray::createWithCapacity(frameDicts->count());
        for (CCObject *object : *frameDicts) {
            CCDictionary *frameDict = dynamic_cast<CCDictionary *>(object);
            if (!frameDict)
                continue;
            const char *spriteFrameName = frameDict->valueForKey(std::string("spriteframe"))->getCString();
            CCSpriteFrame *spriteFrame = frameCache->spriteFrameByName(spriteFrameName);
            if (!spriteFrame)
                continue;
            const float delayUnits = frameDict->valueForKey(std::string("delayUnits"))->floatValue();
            CCDictionary *userInfo = dynamic_cast<CCDictionary *>(frameDict->objectForKey(std::string("notification")));
            CCAnimationFrame *frame = new CCAnimationFrame();
            frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
            frames->addObject(frame);
            frame->release();
        }

        // Kept even when no frame resolved, so that the name is known.
        CCAnimation *animation = new CCAnimation();
        animation->initWithAnimationFrames(frames, delayPerUnit, loops);
        animation->setRestoreOriginalFrame(restoreOriginalFrame);
        // An empty animation therefore also replaces an earlier one of the same name, unlike in
        // format 1.
        addAnimation(animation, name.c_str());
        animation->release();
    }
}

} // namespace tern2d
