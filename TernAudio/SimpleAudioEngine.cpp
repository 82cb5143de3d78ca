/*
 * Gives the game and its scripts one object for sound, and does the work by forwarding to the
 * openal engine. On the way in, file names are resolved to paths and volumes are brought into
 * range; results come back as the engine gives them. The facade and the engine behind it are
 * separate objects: sharedEngine() creates only the first, and end() removes both.
 */
#include "SimpleAudioEngine.h"

#include <string>
#include <typeinfo>

#include "openal/SimpleAudioEngine.h"
#include "platform/CCFileUtils.h"
#include "script_support/CCScriptSupport.h"

namespace TernAudio {

namespace {

// Null before the first sharedEngine() and again after end(), which is what lets a new facade be
// made.
SimpleAudioEngine *sharedEngine_ = nullptr;

// Fetched anew for each call instead of being kept, because end() tears the engine down and a
// stored pointer would then dangle.
openal::SimpleAudioEngine *platform()
{
    return openal::SimpleAudioEngine::sharedEngine();
}

// The file found through the search paths, or the name unchanged (the sound engine then looks in the
// bundle). A null name stays empty, which no file matches.
std::string fullPath(const char *name)
{
    if (!name) {
        return std::string();
    }
    return tern2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(name);
}

// Anything not below 1.0 (NaN included) is 1.0; then a negative value is 0.0.
float clampVolume(float volume)
{
    // NaN fails every comparison, so this form of the test turns it into 1.0, while "volume > 1.0f
    // ? 1.0f : volume" would let it through. For example 1.5 gives 1.0, and -0.2 passes here and
    // becomes 0.0 below.
    float clamped = volume < 1.0f ? volume : 1.0f;
    return clamped < 0.0f ? 0.0f : clamped;
}

} // namespace

SimpleAudioEngine *SimpleAudioEngine::sharedEngine()
{
    if (!sharedEngine_) {
        sharedEngine_ = new SimpleAudioEngine();
    }
    return sharedEngine_;
}

void SimpleAudioEngine::end()
{
    // Scripts reach the facade by its address: their value of it must not outlive it.
    tern2d::CCScriptEngineManager::notifyDestroyed(sharedEngine_);
    // The notification above needs the address while the object still exists, so the deletion
    // follows it. Pointers that callers kept from sharedEngine() are invalid from here on.
    delete sharedEngine_;
    sharedEngine_ = nullptr;
    openal::SimpleAudioEngine::end();
}

uint32_t SimpleAudioEngine::getClassTypeInfo()
{
    // The hash is computed on the first call and then reused, so the id is the same throughout the
    // run.
    static const uint32_t id = tern2d::ccTypeNameHash(typeid(SimpleAudioEngine).name());
    return id;
}

void SimpleAudioEngine::preloadBackgroundMusic(const char *pszFilePath)
{
    platform()->preloadBackgroundMusic(fullPath(pszFilePath));
}

void SimpleAudioEngine::playBackgroundMusic(const char *pszFilePath, bool bLoop)
{
    platform()->playBackgroundMusic(fullPath(pszFilePath), bLoop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool bReleaseData)
{
    (void)bReleaseData;
    platform()->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    platform()->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    platform()->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    platform()->rewindBackgroundMusic();
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    return platform()->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    return platform()->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume()
{
    return platform()->backgroundMusicVolume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    platform()->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume()
{
    return platform()->effectsVolume();
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    platform()->setEffectsVolume(clampVolume(volume));
}

unsigned int SimpleAudioEngine::playEffect(const char *pszFilePath, bool bLoop)
{
    // The returned id is what stopEffect(), pauseEffect() and resumeEffect() take; they pass it on
    // without checking it here.
    return platform()->playEffect(fullPath(pszFilePath), bLoop);
}

void SimpleAudioEngine::stopEffect(unsigned int nSoundId)
{
    platform()->stopEffect(nSoundId);
}

void SimpleAudioEngine::pauseEffect(unsigned int nSoundId)
{
    platform()->pauseEffect(nSoundId);
}

void SimpleAudioEngine::resumeEffect(unsigned int nSoundId)
{
    platform()->resumeEffect(nSoundId);
}

void SimpleAudioEngine::pauseAllEffects()
{
    platform()->pauseAllEffects();
}

void SimpleAudioEngine::resumeAllEffects()
{
    platform()->resumeAllEffects();
}

void SimpleAudioEngine::stopAllEffects()
{
    platform()->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char *pszFilePath)
{
    // Preloading, playing and unloading resolve the name in the same way, so one name leads to the
    // same path in all three as long as the search paths and files do not change.
    platform()->preloadEffect(fullPath(pszFilePath));
}

void SimpleAudioEngine::unloadEffect(const char *pszFilePath)
{
    platform()->unloadEffect(fullPath(pszFilePath));
}

} // namespace TernAudio
