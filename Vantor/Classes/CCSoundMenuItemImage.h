// An image button that plays a numbered button sound (res/sound/btn/<number> with the first of ".wav",
// ".mp3" and ".ogg" that exists) each time it is activated.
#pragma once

#include <functional>
#include <string>

#include "menu_nodes/CCMenuItem.h"

// Main thread only.
class CCSoundMenuItemImage : public tern2d::CCMenuItemImage
{
public:
    // How an activation hands its sound to the audio engine: the relative path, not looped. The default
    // plays it as an effect through the audio facade; tests put a recorder in front of that.
    using SoundPlayer = std::function<void(const std::string &relativePath)>;

    // An image item without images and with sound number 1; null when the item cannot be made.
    static CCSoundMenuItemImage *create();

    // The item's own activation (selector, script tap handler), then its sound unless the number is negative.
    virtual void activate() override;

    // The path activation plays for sound number `soundId`: the first candidate the file lookup finds, or
    // the ".ogg" one when none exists.
    static std::string soundPathFor(int soundId);

    // An empty player restores the default.
    static void setSoundPlayer(SoundPlayer player);

    // The button sound number; negative means silent.
    int mSoundId = 1;
};
