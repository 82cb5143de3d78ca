// The playback record of one animation node: which definition, which section, where in it, and the
// evaluation of the current frame into draw records, one object at a time. Free functions only; they
// render nothing and hold no node. Definitions are fetched from the cache at every use, so an unloaded
// definition is read again transparently. Main thread only.
#pragma once

#include <string>

#include "KeyAnimCore.h"

namespace KeyAnim {

struct KeyAnimHandler
{
    std::string path;           // the definition's cache key; empty when none was found
    std::string curSection;     // empty until a section is played
    int sectionFirstFrame = 0;
    int sectionLastFrame = 0;
    float curFrame = 0;         // its integer part (toward zero) is the frame on show
    float frameRate = 0;
    float width = 0, height = 0; // the definition's size in pixels
    bool valid = false;
};

// What one object of the current frame draws: the image's sprite, where, and in which colour.
struct KeyAnimObjDrawInfo
{
    KeyAnimSpriteId spriteId = kNoSprite;
    KeyAnimTransform transform;
    Color color;
};

// A record of the definition at path (loading it when needed); not valid when there is none.
KeyAnimHandler GetKeyAnimHandler(const std::string &path);

// Advances by dt seconds at the record's frame rate. hitEnd is written only when the integer frame
// changes: true when the position reached the section's last frame (where it is then held).
void IncAnimFrameNum(KeyAnimHandler &handler, float dt, bool &hitEnd);

bool HasSection(const KeyAnimHandler &handler, const std::string &label);

// Selects the first section of that name and rewinds to its first frame. An unknown label leaves the
// record invalid (it neither advances nor draws) until a later call succeeds.
bool PlayBySection(KeyAnimHandler &handler, const std::string &label);

// One process-wide cursor: only one object iteration may be under way at a time.
void BeginIterateAnimObjDrawInfo();
// The next object of the current frame, interpolated toward the same object and image in the next frame
// and placed by its image; false (and the cursor ends) when there is none.
bool IterateAnimObjDrawInfo(const KeyAnimHandler &handler, KeyAnimObjDrawInfo &info);

} // namespace KeyAnim
