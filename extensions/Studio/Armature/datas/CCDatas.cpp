/*
 * Fills, copies and looks up the records of an armature export, and computes the change between
 * two key frames that a tween scales by its progress. The dictionaries file a record under the
 * name it carries when it is added, so the name has to be set first. Lookups by name answer null
 * for a null name. The overriding copies run the base copy first, then take the fields of their
 * own type if the source has them.
 */
#include "Studio/Armature/datas/CCDatas.h"

#include <cstdint>
#include <cstring>

namespace tern2d {
namespace extension {

namespace {

const double kPi = 3.141592653589793;
// A turn as the float the limit step has always used (the float nearest 2π).
const float kTurnFloat = 6.2831855f;

// Colour components are ints straight from files, so their difference may not fit; it wraps instead of
// overflowing, which leaves every in-range (0..255) difference exact.
int wrappingDifference(int to, int from)
{
    // Unsigned subtraction wraps by definition and the cast back restores the sign: 10 minus 30
    // gives 4294967276, which becomes -20.
    return static_cast<int>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

// Takes off at most one turn, so that a tween goes the short way round. From 3.0 to -3.0 the
// difference is -6.0, which becomes about 0.283; a difference of 10.0 becomes about 3.717 and
// stays beyond π.
float limitedSkew(float skew)
{
    if (skew > kPi) {
        skew -= kTurnFloat;
    }
    if (skew < -kPi) {
        skew += kTurnFloat;
    }
    return skew;
}

} // namespace

// ---- CCBaseData ---------------------------------------------------------------------------------------------

CCBaseData *CCBaseData::create()
{
    CCBaseData *data = new CCBaseData();
    data->autorelease();
    return data;
}

void CCBaseData::copy(const CCBaseData *other)
{
    if (other == nullptr) {
        return;
    }
    x = other->x;
    y = other->y;
    zOrder = other->zOrder;
    skewX = other->skewX;
    skewY = other->skewY;
    scaleX = other->scaleX;
    scaleY = other->scaleY;
    tweenRotation = other->tweenRotation;
    useColor = other->useColor;
    a = other->a;
    r = other->r;
    g = other->g;
    b = other->b;
}

// Writes neither zOrder nor tweenRotation, which keep the values this record had. A null argument
// leaves the whole record unchanged.
void CCBaseData::subtract(CCBaseData *from, CCBaseData *to, bool limit)
{
    if (from == nullptr || to == nullptr) {
        return;
    }
    x = to->x - from->x;
    y = to->y - from->y;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;

    // This record's own flag counts too, so a reused record whose flag is set goes on computing
    // colour even between two frames without it.
    if (useColor || from->useColor || to->useColor) {
        a = wrappingDifference(to->a, from->a);
        r = wrappingDifference(to->r, from->r);
        g = wrappingDifference(to->g, from->g);
        b = wrappingDifference(to->b, from->b);
        useColor = true;
    } else {
        a = r = g = b = 0;
        useColor = false;
    }

    if (limit) {
        skewX = limitedSkew(skewX);
        skewY = limitedSkew(skewY);
    }

    // Added after the limit, which would otherwise take a turn off again. With tweenRotation 1, a
    // limited skewX of 0.5 becomes about 6.783 and a skewY of -0.5 about -6.783.
    if (to->tweenRotation != 0.0f) {
        const double turns = static_cast<double>(to->tweenRotation) * kPi * 2;
        skewX = static_cast<float>(skewX + turns);
        skewY = static_cast<float>(skewY - turns);
    }
}

void CCBaseData::setColor(const ccColor4B &color)
{
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

// Masks rather than clamps: 300 comes out as 44 and -1 as 255.
ccColor4B CCBaseData::getColor()
{
    return ccc4(static_cast<GLubyte>(r & 0xff), static_cast<GLubyte>(g & 0xff), static_cast<GLubyte>(b & 0xff),
                static_cast<GLubyte>(a & 0xff));
}

// ---- Displays -----------------------------------------------------------------------------------------------

void CCDisplayData::copy(CCDisplayData *other)
{
    if (other == nullptr) {
        return;
    }
    displayName = other->displayName;
    displayType = other->displayType;
}

void CCSpriteDisplayData::copy(CCDisplayData *other)
{
    CCDisplayData::copy(other);
    if (CCSpriteDisplayData *sprite = dynamic_cast<CCSpriteDisplayData *>(other)) {
        skinData.copy(&sprite->skinData);
    }
}

// ---- Skeletons ----------------------------------------------------------------------------------------------

bool CCBoneData::init()
{
    return displayDataList.init();
}

void CCBoneData::addDisplayData(CCDisplayData *displayData)
{
    displayDataList.addObject(displayData);
}

bool CCArmatureData::init()
{
    return true;
}

void CCArmatureData::addBoneData(CCBoneData *boneData)
{
    if (boneData != nullptr) {
        boneDataDictionary.setObject(boneData, boneData->name);
    }
}

CCBoneData *CCArmatureData::getBoneData(const char *boneName)
{
    return boneName ? static_cast<CCBoneData *>(boneDataDictionary.objectForKey(std::string(boneName))) : nullptr;
}

// ---- Key frames and movements -------------------------------------------------------------------------------

CCFrameData::~CCFrameData()
{
    delete[] easingParams;
}

void CCFrameData::copy(const CCBaseData *other)
{
    CCBaseData::copy(other);
    // From a source that is not a frame only the transform and colour are taken. The self test
    // matters because the array is deleted below before the source's is read.
    const CCFrameData *frame = dynamic_cast<const CCFrameData *>(other);
    if (frame == nullptr || frame == this) {
        return;
    }
    duration = frame->duration;
    displayIndex = frame->displayIndex;
    tweenEasing = frame->tweenEasing;
    blendFunc = frame->blendFunc;
    tweenFrame = frame->tweenFrame;

    delete[] easingParams;
    // Pointer and count are reset together, so a source without parameters leaves null and 0 here,
    // not a count for a freed array.
    easingParams = nullptr;
    easingParamCount = 0;
    if (frame->easingParamCount > 0 && frame->easingParams != nullptr) {
        easingParamCount = frame->easingParamCount;
        easingParams = new float[easingParamCount];
        std::memcpy(easingParams, frame->easingParams, sizeof(float) * easingParamCount);
    }
}

bool CCMovementBoneData::init()
{
    return frameList.init();
}

void CCMovementBoneData::addFrameData(CCFrameData *frameData)
{
    frameList.addObject(frameData);
}

CCFrameData *CCMovementBoneData::getFrameData(int index)
{
    return static_cast<CCFrameData *>(frameList.objectAtIndex(static_cast<unsigned int>(index)));
}

void CCMovementData::addMovementBoneData(CCMovementBoneData *movBoneData)
{
    if (movBoneData != nullptr) {
        movementBoneDictionary.setObject(movBoneData, movBoneData->name);
    }
}

CCMovementBoneData *CCMovementData::getMovementBoneData(const char *boneName)
{
    return boneName ? static_cast<CCMovementBoneData *>(movementBoneDictionary.objectForKey(std::string(boneName)))
                    : nullptr;
}

void CCAnimationData::addMovement(CCMovementData *movData)
{
    if (movData == nullptr) {
        return;
    }
    // A repeated name replaces the dictionary entry but lengthens the name list: after walk, run,
    // walk the list has three names and getMovementCount returns 2.
    movementDictionary.setObject(movData, movData->name);
    movementNames.push_back(movData->name);
}

CCMovementData *CCAnimationData::getMovement(const char *movementName)
{
    return movementName ? static_cast<CCMovementData *>(movementDictionary.objectForKey(std::string(movementName)))
                        : nullptr;
}

int CCAnimationData::getMovementCount()
{
    return static_cast<int>(movementDictionary.count());
}

// ---- Texture frames -----------------------------------------------------------------------------------------

bool CCContourData::init()
{
    return vertexList.init();
}

void CCContourData::addVertex(CCPoint *vertex)
{
    if (vertex == nullptr) {
        return;
    }
    // Owned by the list at once rather than autoreleased: readers may run where no pool is drained.
    CCContourVertex2 *vertex2 = new CCContourVertex2(vertex->x, vertex->y);
    vertexList.addObject(vertex2);
    // The list took its own reference in addObject, so this gives up the one from new.
    vertex2->release();
}

bool CCTextureData::init()
{
    return contourDataList.init();
}

void CCTextureData::addContourData(CCContourData *contourData)
{
    contourDataList.addObject(contourData);
}

} // namespace extension
} // namespace tern2d
