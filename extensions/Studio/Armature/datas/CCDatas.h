// The records an armature export decodes into: skeletons (armatures, bones, displays), animations
// (movements, per-bone tracks, key frames) and texture frames (size, pivot, contours). Readers build them,
// the data store keeps them by name, and the armature runtime reads them; records read from a file are
// not changed afterwards. Skews are radians; colour components are ints whose nominal range is 0..255.
#pragma once

#include <string>
#include <vector>

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCGeometry.h"
#include "include/ccTypes.h"

namespace tern2d {
namespace extension {

// The kind of a bone display. A reader meeting another number keeps it in a sprite display's displayType.
enum DisplayType : int
{
    DISPLAY_SPRITE = 0,
    DISPLAY_ARMATURE,
    DISPLAY_PARTICLE,
    DISPLAY_UNSET
};

// Transform and colour of one bone, skin or key frame.
class CCBaseData : public CCObject
{
public:
    static CCBaseData *create();

    CCBaseData() = default;
    virtual ~CCBaseData() = default;

    using CCObject::copy;
    // Copies all thirteen transform and colour fields.
    virtual void copy(const CCBaseData *other);
    // Stores to − from in this object (the change between two key frames). With `limit`, skew changes
    // beyond ±π are brought back by one turn; `to`'s tweenRotation adds its whole turns.
    virtual void subtract(CCBaseData *from, CCBaseData *to, bool limit);
    // Sets the four components; useColor is left as it is.
    virtual void setColor(const ccColor4B &color);
    // The components cut to their low bytes.
    virtual ccColor4B getColor();

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    float skewX = 0.0f;
    float skewY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float tweenRotation = 0.0f;
    bool useColor = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

// One display of a bone.
class CCDisplayData : public CCObject
{
public:
    CCDisplayData() = default;
    virtual ~CCDisplayData() = default;

    using CCObject::copy;
    // Copies the name and the kind.
    virtual void copy(CCDisplayData *other);

    DisplayType displayType = DISPLAY_UNSET;
    // Sprite: texture frame name; armature: armature name; particle: property list path.
    std::string displayName;
};

class CCSpriteDisplayData : public CCDisplayData
{
public:
    CCSpriteDisplayData() { displayType = DISPLAY_SPRITE; }
    // Also takes the whole skin when `other` is a sprite display.
    void copy(CCDisplayData *other) override;

    // The skin's transform relative to its bone.
    CCBaseData skinData;
};

class CCArmatureDisplayData : public CCDisplayData
{
public:
    CCArmatureDisplayData() { displayType = DISPLAY_ARMATURE; }
};

class CCParticleDisplayData : public CCDisplayData
{
public:
    CCParticleDisplayData() { displayType = DISPLAY_PARTICLE; }
};

// One bone of a skeleton; its base fields are the bone's rest transform.
class CCBoneData : public CCBaseData
{
public:
    virtual bool init();
    void addDisplayData(CCDisplayData *displayData);

    std::string name;
    std::string parentName; // empty for a root bone
    CCArray displayDataList; // CCDisplayData; a key frame's displayIndex indexes it
};

// One skeleton.
class CCArmatureData : public CCObject
{
public:
    bool init();
    // Stores the bone under its name, replacing a bone of that name.
    void addBoneData(CCBoneData *boneData);
    CCBoneData *getBoneData(const char *boneName);

    std::string name;
    CCDictionary boneDataDictionary; // CCBoneData by name; no order
    float dataVersion = 0.1f;
};

// One key frame of one bone in one movement; its base fields are relative to the bone's rest transform.
class CCFrameData : public CCBaseData
{
public:
    CCFrameData() = default;
    ~CCFrameData() override;

    using CCBaseData::copy;
    // The base copy, then (from a frame) duration, display index, easing and its parameters, blend and
    // tween flag; never frameIndex or the strings.
    void copy(const CCBaseData *other) override;

    int frameIndex = 0;
    int duration = 1;
    int tweenEasing = 0;
    int easingParamCount = 0;
    float *easingParams = nullptr; // owned, easingParamCount floats
    bool tweenFrame = true;
    int displayIndex = 0; // negative hides the display
    ccBlendFunc blendFunc = {1, 771};
    std::string eventName;
    std::string movementName;
    std::string soundName;
    std::string soundEffectName;

private:
    // The parameter array is owned; frames are copied with copy(), never by value.
    CCFrameData(const CCFrameData &) = delete;
    CCFrameData &operator=(const CCFrameData &) = delete;
};

// The key-frame track of one bone in one movement.
class CCMovementBoneData : public CCObject
{
public:
    virtual bool init();
    void addFrameData(CCFrameData *frameData);
    // The caller keeps the index below frameList.count().
    CCFrameData *getFrameData(int index);

    float delay = 0.0f; // fraction of the movement
    float scale = 1.0f;
    float duration = 0.0f; // frames
    std::string name;
    CCArray frameList; // CCFrameData in time order
};

// One movement (animation clip).
class CCMovementData : public CCObject
{
public:
    void addMovementBoneData(CCMovementBoneData *movBoneData);
    CCMovementBoneData *getMovementBoneData(const char *boneName);

    std::string name;
    int duration = 0;
    float scale = 1.0f;
    int durationTo = 0;
    int durationTween = 0;
    bool loop = true;
    int tweenEasing = 0;
    CCDictionary movementBoneDictionary; // CCMovementBoneData by bone name
};

// All movements of one armature.
class CCAnimationData : public CCObject
{
public:
    // Stores under the movement's name and appends the name, even when it repeats an earlier one.
    void addMovement(CCMovementData *movData);
    CCMovementData *getMovement(const char *movementName);
    int getMovementCount();

    std::string name;
    CCDictionary movementDictionary; // CCMovementData by name
    std::vector<std::string> movementNames; // in the order added
};

class CCContourVertex2 : public CCObject
{
public:
    CCContourVertex2(float xx, float yy) : x(xx), y(yy) {}

    float x;
    float y;
};

// One collision contour.
class CCContourData : public CCObject
{
public:
    virtual bool init();
    virtual void addVertex(CCPoint *vertex);

    CCArray vertexList; // CCContourVertex2 in stored order
};

// One texture frame as the export describes it.
class CCTextureData : public CCObject
{
public:
    virtual bool init();
    void addContourData(CCContourData *contourData);

    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    CCArray contourDataList; // CCContourData
};

} // namespace extension
} // namespace tern2d
