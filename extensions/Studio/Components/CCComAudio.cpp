/*
 * Forwards music and effect calls to the one shared audio engine, and remembers a single file path
 * and loop flag for the play calls that take no arguments. The preload methods and serialize fill
 * that memory; the play methods that take a path leave it alone. Because the engine is shared,
 * volume, pause and stop calls reach beyond the component they are made on. Leaving the stage
 * stops everything, and entering it starts nothing.
 */
#include "Studio/Components/CCComAudio.h"

#include "SimpleAudioEngine.h"
#include "Studio/Components/ComponentSource.h"
#include "platform/CCFileUtils.h"

using TernAudio::SimpleAudioEngine;

namespace tern2d {
namespace extension {

ObjectFactory::TInfo CCComAudio::Type("CCComAudio", &CCComAudio::createInstance);

namespace {
SimpleAudioEngine *engine()
{
    return SimpleAudioEngine::sharedEngine();
}
} // namespace

CCComAudio::CCComAudio()
    : m_bLoop(false)
{
    m_strName = "CCComAudio";
}

CCComAudio::~CCComAudio() {}

CCComAudio *CCComAudio::create()
{
    CCComAudio *component = new CCComAudio();
    if (component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

CCObject *CCComAudio::createInstance()
{
    return create();
}

bool CCComAudio::init()
{
    return true;
}

void CCComAudio::onEnter() {}

void CCComAudio::onExit()
{
    // The engine is shared, so this also silences sounds that other components started. onEnter
    // does not bring them back.
    stopBackgroundMusic(true);
    stopAllEffects();
}

bool CCComAudio::isEnabled() const
{
    return m_bEnabled;
}

void CCComAudio::setEnabled(bool enabled)
{
    // Sets the flag only: sounds already playing go on, and no play method here looks at it.
    m_bEnabled = enabled;
}

bool CCComAudio::serialize(void *r)
{
    const ComponentSource *source = static_cast<const ComponentSource *>(r);
    ComponentEntry entry;
    if (!entry.read(source, 4)) {
        return false;
    }
    if (!entry.hasClassName || !entry.hasFileData || !entry.hasPath || entry.resourceType != 0) {
        return false;
    }
    // A binary entry that passes its checks reads as true even without a file; a JSON entry only once
    // it has something to play.
    bool result = source->json == nullptr;
    const bool loop = entry.loop != 0;
    setName(entry.componentName().c_str());
    // Without a path the component takes its name but keeps the file and loop flag it had.
    if (entry.path.empty()) {
        return result;
    }
    const std::string filePath = CCFileUtils::sharedFileUtils()->fullPathForFilename(entry.path.c_str());
    if (entry.className == "CCBackgroundAudio") {
        preloadBackgroundMusic(filePath.c_str());
        // Must follow the preload, which resets the flag to false. In the other order a later
        // playBackgroundMusic() without arguments would not loop.
        setLoop(loop);
        engine()->playBackgroundMusic(filePath.c_str(), loop);
        result = true;
    } else if (entry.className == "CCComAudio") {
        // Effects are only preloaded; their loop flag is the caller's when it plays them.
        preloadEffect(filePath.c_str());
        result = true;
    }
    // An entry of another class that has a path loads nothing: it gives true from a binary source
    // and false from a JSON one.
    return result;
}

void CCComAudio::end()
{
    // A static call on the engine class, so it concerns every user of the engine and not just this
    // component.
    SimpleAudioEngine::end();
}

void CCComAudio::preloadBackgroundMusic(const char *pszFilePath)
{
    engine()->preloadBackgroundMusic(pszFilePath);
    // One slot serves both music and effects: preloading an effect afterwards replaces this path,
    // and playBackgroundMusic() would then use the effect's file.
    setFile(pszFilePath);
    setLoop(false);
}

void CCComAudio::playBackgroundMusic(const char *pszFilePath, bool bLoop)
{
    engine()->playBackgroundMusic(pszFilePath, bLoop);
}

void CCComAudio::playBackgroundMusic(const char *pszFilePath)
{
    // Plays once and leaves the remembered file and loop flag unchanged.
    engine()->playBackgroundMusic(pszFilePath, false);
}

void CCComAudio::playBackgroundMusic()
{
    // Plays the file of the latest preload or setFile; before either, the path is empty.
    engine()->playBackgroundMusic(m_strFilePath.c_str(), m_bLoop);
}

void CCComAudio::stopBackgroundMusic(bool bReleaseData)
{
    engine()->stopBackgroundMusic(bReleaseData);
}

void CCComAudio::stopBackgroundMusic()
{
    // Asks the engine not to release the music's data, unlike the stop in onExit.
    engine()->stopBackgroundMusic(false);
}

void CCComAudio::pauseBackgroundMusic()
{
    engine()->pauseBackgroundMusic();
}

void CCComAudio::resumeBackgroundMusic()
{
    engine()->resumeBackgroundMusic();
}

void CCComAudio::rewindBackgroundMusic()
{
    engine()->rewindBackgroundMusic();
}

bool CCComAudio::willPlayBackgroundMusic()
{
    return engine()->willPlayBackgroundMusic();
}

bool CCComAudio::isBackgroundMusicPlaying()
{
    return engine()->isBackgroundMusicPlaying();
}

float CCComAudio::getBackgroundMusicVolume()
{
    return engine()->getBackgroundMusicVolume();
}

void CCComAudio::setBackgroundMusicVolume(float volume)
{
    engine()->setBackgroundMusicVolume(volume);
}

float CCComAudio::getEffectsVolume()
{
    return engine()->getEffectsVolume();
}

void CCComAudio::setEffectsVolume(float volume)
{
    engine()->setEffectsVolume(volume);
}

unsigned int CCComAudio::playEffect(const char *pszFilePath, bool bLoop)
{
    // The engine's sound id is returned and not kept here. The caller needs it to pause, resume or
    // stop this one effect.
    return engine()->playEffect(pszFilePath, bLoop);
}

unsigned int CCComAudio::playEffect(const char *pszFilePath)
{
    return engine()->playEffect(pszFilePath, false);
}

unsigned int CCComAudio::playEffect()
{
    // Unlike the overload that takes only a path, this one follows the remembered loop flag.
    return engine()->playEffect(m_strFilePath.c_str(), m_bLoop);
}

void CCComAudio::pauseEffect(unsigned int nSoundId)
{
    engine()->pauseEffect(nSoundId);
}

void CCComAudio::pauseAllEffects()
{
    engine()->pauseAllEffects();
}

void CCComAudio::resumeEffect(unsigned int nSoundId)
{
    engine()->resumeEffect(nSoundId);
}

void CCComAudio::resumeAllEffects()
{
    engine()->resumeAllEffects();
}

void CCComAudio::stopEffect(unsigned int nSoundId)
{
    engine()->stopEffect(nSoundId);
}

void CCComAudio::stopAllEffects()
{
    engine()->stopAllEffects();
}

void CCComAudio::preloadEffect(const char *pszFilePath)
{
    engine()->preloadEffect(pszFilePath);
    setFile(pszFilePath);
    setLoop(false);
}

void CCComAudio::unloadEffect(const char *pszFilePath)
{
    // The remembered path is not cleared, even when it names this very file.
    engine()->unloadEffect(pszFilePath);
}

void CCComAudio::setFile(const char *pszFilePath)
{
    // Null becomes an empty path, since a std::string cannot be assigned from a null pointer.
    m_strFilePath = pszFilePath ? pszFilePath : "";
}

const char *CCComAudio::getFile()
{
    // Points into the member string, so it is good only until the next setFile or preload.
    return m_strFilePath.c_str();
}

void CCComAudio::setLoop(bool bLoop)
{
    m_bLoop = bLoop;
}

bool CCComAudio::isLoop()
{
    return m_bLoop;
}

} // namespace extension
} // namespace tern2d
