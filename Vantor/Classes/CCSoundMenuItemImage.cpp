/*
 * Adds a sound to a menu item's activation. activate() runs the item's own action, looks up the
 * file for its sound number and hands the path to one replaceable player shared by all items.
 */
#include "CCSoundMenuItemImage.h"

#include <cstdio>

#include "SimpleAudioEngine.h"
#include "platform/CCFileUtils.h"

using namespace tern2d;

namespace {

void playThroughAudioEngine(const std::string &relativePath)
{
    TernAudio::SimpleAudioEngine::sharedEngine()->playEffect(relativePath.c_str(), false);
}

// A local static is set up on first use, so a player may be installed before any item exists.
CCSoundMenuItemImage::SoundPlayer &soundPlayer()
{
    static CCSoundMenuItemImage::SoundPlayer player = playThroughAudioEngine;
    return player;
}

} // namespace

CCSoundMenuItemImage *CCSoundMenuItemImage::create()
{
    CCSoundMenuItemImage *item = new CCSoundMenuItemImage();
    if (!item->init()) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

std::string CCSoundMenuItemImage::soundPathFor(int soundId)
{
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    std::string path;
    for (const char *extension : {".wav", ".mp3", ".ogg"}) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "res/sound/btn/%d%s", soundId, extension);
        path = buffer;
        // The lookup uses the full path, but the relative one is returned, as the player expects.
        if (files->isFileExist(files->fullPathForFilename(path.c_str()))) {
            break;
        }
    }
    return path;
}

void CCSoundMenuItemImage::activate()
{
    // The selector may release the item; keep it for the sound that follows.
    retain();
    CCMenuItemImage::activate();
    // The number is read after the base activation, so a selector that changes it affects this
    // very sound.
    if (mSoundId >= 0) {
        soundPlayer()(soundPathFor(mSoundId));
    }
    release();
}

void CCSoundMenuItemImage::setSoundPlayer(SoundPlayer player)
{
    // Calling an empty std::function throws, so the default takes its place.
    soundPlayer() = player ? std::move(player) : SoundPlayer(playThroughAudioEngine);
}
