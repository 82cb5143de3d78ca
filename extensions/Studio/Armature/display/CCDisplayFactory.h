// Makes the nodes of bone displays from their records and refreshes the current one after each bone
// update.
#pragma once

#include "Studio/Armature/display/CCDecorativeDisplay.h"

namespace tern2d {
namespace extension {

class CCBone;
class CCSkin;

class CCDisplayFactory
{
public:
    // Copies `displayData` into a new record of its kind for the entry and makes its node.
    static void addDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay, CCDisplayData *displayData);
    // Makes the node for the entry's own record.
    static void createDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay);
    static void updateDisplay(CCBone *bone, float dt, bool dirty);

    static void addSpriteDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay, CCDisplayData *displayData);
    static void createSpriteDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay);
    static void initSpriteDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay, const char *displayName,
                                  CCSkin *skin);

    static void addArmatureDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay, CCDisplayData *displayData);
    static void createArmatureDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay);

    static void addParticleDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay, CCDisplayData *displayData);
    static void createParticleDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay);
    // Position and scale from the bone; rotation and skew are not applied.
    static void updateParticleDisplay(CCBone *bone, CCNode *display, float dt);
};

// "name.png" and "name" both give "name": everything from the last "." goes.
std::string armatureTextureName(const std::string &displayName);

} // namespace extension
} // namespace tern2d
