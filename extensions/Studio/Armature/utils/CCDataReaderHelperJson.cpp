// The JSON export reader of CCDataReaderHelper. Every member goes through DictionaryHelper's checked
// getters, so an absent, null or mistyped member (and an index past an array's end) reads as missing and
// takes its default; nothing in a document can trip the library's assertions.
#include <climits>
#include <cstdint>

#include "Studio/Armature/utils/CCDataReaderHelper.h"
#include "Studio/Json/DictionaryHelper.h"

namespace tern2d {
namespace extension {

namespace {

// Half a turn and a whole turn in radians, used by continuousSkew: the first is the largest step
// left alone, the second the correction.
const double kPi = 3.141592653589793;
const double kTurn = 6.283185307179586;

// Data versions at which the export changed.
const float kVersionStartFrame = 0.3f;     // key frames carry start frames instead of durations
const float kVersionRotationRange = 1.0f;  // skews are already continuous
const float kVersionColorMember = 1.1f;    // a node's colour is its "color" member

// Shorthand for the shared helper through which all member access in this reader goes.
DictionaryHelper *dic()
{
    return DictionaryHelper::shareHelper();
}

std::string stringOf(const rapidjson::Value &json, const char *key)
{
    // The null default marks a missing string. It has to be tested, since a std::string must not
    // be built from a null pointer; missing then reads as empty.
    const char *value = dic()->getStringValue_json(json, key, nullptr);
    return value ? std::string(value) : std::string();
}

// Durations come from files: their running sum stays inside int, pinned at its limits.
int saturatingAdd(int total, int duration)
{
    // Added in 64 bits, because an int sum that overflows is undefined. With a total of
    // 2147483647, a further duration of 10 leaves it unchanged. Negative durations are held at the
    // lower limit likewise.
    const int64_t sum = static_cast<int64_t>(total) + duration;
    if (sum > INT_MAX) {
        return INT_MAX;
    }
    if (sum < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(sum);
}

// Brings key frame i − 1 within half a turn of key frame i.
float continuousSkew(float previous, float current)
{
    // With previous 3.0 and current -3.0 the difference is -6.0, below minus half a turn, so
    // previous becomes about -3.283, the same angle only 0.283 away. A difference of exactly half
    // a turn is left alone, and no more than one turn is ever moved.
    const double difference = static_cast<double>(current) - previous;
    if (difference < -kPi || difference > kPi) {
        return static_cast<float>(difference < 0 ? previous - kTurn : previous + kTurn);
    }
    return previous;
}

// Expects an object, which the caller checks. Components go by name and each missing one is 255,
// so a colour holding only "r": 0 becomes opaque with g and b at 255.
void readColor(CCBaseData *node, const rapidjson::Value &color)
{
    node->a = dic()->getIntValue_json(color, "a", 255);
    node->r = dic()->getIntValue_json(color, "r", 255);
    node->g = dic()->getIntValue_json(color, "g", 255);
    node->b = dic()->getIntValue_json(color, "b", 255);
    node->useColor = true;
}

} // namespace

// Parses the content, then decodes and stores the armatures, animations and textures, and at the
// end passes on the sheet paths. The decoders share dataInfo: the content scale is set here, the
// data version by decodeArmature.
void CCDataReaderHelper::addDataFromJsonCache(const std::string &content, _DataInfo *dataInfo)
{
    if (dataInfo == nullptr) {
        return;
    }
    rapidjson::Document json;
    // Up to the first zero byte, as the content's C string. Iterative parsing: however deep a document
    // nests, parsing costs no native stack.
    json.Parse<rapidjson::kParseIterativeFlag>(content.c_str());
    // Returns before dataInfo is changed. A document whose root is an array or a scalar is turned
    // away as well, because everything below looks members up by key.
    if (json.HasParseError() || !json.IsObject()) {
        return;
    }

    // Read before any section, since bones, frames and skins multiply their positions by it; its
    // place in the file does not matter. Being assigned even when absent, it also clears a scale
    // left from earlier content.
    dataInfo->contentScale = dic()->getFloatValue_json(json, "content_scale", 1.0f);

    // The sections go in this order whatever their order in the file: the version the armatures set
    // steers how the animations read.
    const int armatureCount = dic()->getArrayCount_json(json, "armature_data");
    // Each armature overwrites the data version, so the last one governs all animations: after
    // armatures of versions 0.2 and 1.1, every animation is read as 1.1. With no armatures, the
    // version already in dataInfo stays in force.
    for (int i = 0; i < armatureCount; ++i) {
        addArmatureToStore(decodeArmature(dic()->getDictionaryFromArray_json(json, "armature_data", i), dataInfo),
                           dataInfo);
    }
    const int animationCount = dic()->getArrayCount_json(json, "animation_data");
    for (int i = 0; i < animationCount; ++i) {
        addAnimationToStore(
            decodeAnimation(dic()->getDictionaryFromArray_json(json, "animation_data", i), dataInfo), dataInfo);
    }
    const int textureCount = dic()->getArrayCount_json(json, "texture_data");
    // Textures depend on neither the version nor the content scale, which is why decodeTexture is
    // not given dataInfo.
    for (int i = 0; i < textureCount; ++i) {
        addTextureToStore(decodeTexture(dic()->getDictionaryFromArray_json(json, "texture_data", i)), dataInfo);
    }

    std::vector<std::string> sheets;
    const int sheetCount = dic()->getArrayCount_json(json, "config_file_path");
    for (int i = 0; i < sheetCount; ++i) {
        const char *sheet = dic()->getStringValueFromArray_json(json, "config_file_path", i, nullptr);
        // The first entry that is not a string ends the list: ["a", 5, "b"] gives only "a". An
        // empty string is kept, whereas the binary reader stops at one.
        if (sheet == nullptr) {
            break;
        }
        sheets.emplace_back(sheet);
    }
    addSpriteSheets(sheets, dataInfo);
}

// Returns the armature with the reference made by new, which goes on to addArmatureToStore.
CCArmatureData *CCDataReaderHelper::decodeArmature(const rapidjson::Value &json, _DataInfo *dataInfo)
{
    CCArmatureData *armatureData = new CCArmatureData();
    armatureData->init();
    armatureData->name = stringOf(json, "name");
    // A missing version counts as 0.1, which is below all three thresholds, so the oldest rules
    // apply.
    armatureData->dataVersion = dic()->getFloatValue_json(json, "version", 0.1f);
    // Published before the bones are decoded, because decodeNode picks the place of a bone's
    // colour by it.
    dataInfo->dataVersion = armatureData->dataVersion;

    const int count = dic()->getArrayCount_json(json, "bone_data");
    for (int i = 0; i < count; ++i) {
        CCBoneData *boneData = decodeBone(dic()->getDictionaryFromArray_json(json, "bone_data", i), dataInfo);
        armatureData->addBoneData(boneData);
        // Drops the reference made by new, leaving the bone to armatureData. The decoders below do
        // the same with their children.
        boneData->release();
    }
    return armatureData;
}

// The bone's object holds its pose and its own members side by side, so decodeNode is given the
// same object.
CCBoneData *CCDataReaderHelper::decodeBone(const rapidjson::Value &json, _DataInfo *dataInfo)
{
    CCBoneData *boneData = new CCBoneData();
    boneData->init();
    decodeNode(boneData, json, dataInfo);
    boneData->name = stringOf(json, "name");
    boneData->parentName = stringOf(json, "parent");

    const int count = dic()->getArrayCount_json(json, "display_data");
    for (int i = 0; i < count; ++i) {
        CCDisplayData *displayData =
            decodeBoneDisplay(dic()->getDictionaryFromArray_json(json, "display_data", i), dataInfo);
        // There is one display for each array entry, since decodeBoneDisplay has no null result
        // here; positions therefore match the file.
        boneData->addDisplayData(displayData);
        displayData->release();
    }
    return boneData;
}

CCDisplayData *CCDataReaderHelper::decodeBoneDisplay(const rapidjson::Value &json, _DataInfo *dataInfo)
{
    // A missing kind means a sprite, while the binary reader drops such a display.
    const int displayType = dic()->getIntValue_json(json, "displayType", DISPLAY_SPRITE);
    CCDisplayData *displayData = nullptr;
    switch (displayType) {
    case DISPLAY_SPRITE: {
        CCSpriteDisplayData *sprite = new CCSpriteDisplayData();
        sprite->displayName = stringOf(json, "name");
        // A skin that is not an object reads as missing, like any mistyped member.
        const rapidjson::Value &skin = dic()->getSubDictionary_json(json, "skin_data", 0);
        // Only the first entry of "skin_data" is looked at. Without a usable one, skinData keeps
        // the class defaults.
        if (skin.IsObject()) {
            CCBaseData &skinData = sprite->skinData;
            skinData.x = dic()->getFloatValue_json(skin, "x") * dataInfo->contentScale;
            skinData.y = dic()->getFloatValue_json(skin, "y") * dataInfo->contentScale;
            skinData.scaleX = dic()->getFloatValue_json(skin, "cX", 1.0f);
            skinData.scaleY = dic()->getFloatValue_json(skin, "cY", 1.0f);
            // A skin that lacks a skew gets 1 here, a default that neither decodeNode nor the
            // binary reader uses.
            skinData.skewX = dic()->getFloatValue_json(skin, "kX", 1.0f);
            skinData.skewY = dic()->getFloatValue_json(skin, "kY", 1.0f);
        }
        displayData = sprite;
        break;
    }
    case DISPLAY_ARMATURE:
        displayData = new CCArmatureDisplayData();
        displayData->displayName = stringOf(json, "name");
        break;
    case DISPLAY_PARTICLE:
        displayData = new CCParticleDisplayData();
        // With "plist" missing, the name is the base path alone.
        displayData->displayName = dataInfo->baseFilePath + stringOf(json, "plist");
        break;
    default:
        // An unknown kind gives a sprite object without name or skin; the number read is still
        // stored as its type below.
        displayData = new CCSpriteDisplayData();
        break;
    }
    displayData->displayType = static_cast<DisplayType>(displayType);
    return displayData;
}

// Must run after the armatures, as the frames below it are read according to
// dataInfo->dataVersion.
CCAnimationData *CCDataReaderHelper::decodeAnimation(const rapidjson::Value &json, _DataInfo *dataInfo)
{
    CCAnimationData *animationData = new CCAnimationData();
    animationData->name = stringOf(json, "name");

    const int count = dic()->getArrayCount_json(json, "mov_data");
    for (int i = 0; i < count; ++i) {
        CCMovementData *movementData =
            decodeMovement(dic()->getDictionaryFromArray_json(json, "mov_data", i), dataInfo);
        animationData->addMovement(movementData);
        movementData->release();
    }
    return animationData;
}

CCMovementData *CCDataReaderHelper::decodeMovement(const rapidjson::Value &json, _DataInfo *dataInfo)
{
    CCMovementData *movementData = new CCMovementData();
    movementData->name = stringOf(json, "name");
    movementData->duration = dic()->getIntValue_json(json, "dr");
    // The speed scale is only taken from movements that state their length.
    if (dic()->checkObjectExist_json(json, "dr")) {
        movementData->scale = dic()->getFloatValue_json(json, "sc", 1.0f);
    }
    movementData->durationTo = dic()->getIntValue_json(json, "to");
    movementData->durationTween = dic()->getIntValue_json(json, "drTW");
    // A movement that does not say otherwise loops. The binary reader leaves the class default in
    // that case.
    movementData->loop = dic()->getBooleanValue_json(json, "lp", true);
    movementData->tweenEasing = dic()->getIntValue_json(json, "twE");

    const int count = dic()->getArrayCount_json(json, "mov_bone_data");
    for (int i = 0; i < count; ++i) {
        CCMovementBoneData *movementBoneData =
            decodeMovementBone(dic()->getDictionaryFromArray_json(json, "mov_bone_data", i), dataInfo);
        movementData->addMovementBoneData(movementBoneData);
        movementBoneData->release();
    }
    return movementData;
}

// Reads one bone's key frames in order. For versions below 0.3 it works out start frames and the
// track's duration from the frame durations; from 0.3 on the frames bring their own starts and no
// duration is set here.
CCMovementBoneData *CCDataReaderHelper::decodeMovementBone(const rapidjson::Value &json, _DataInfo *dataInfo)
{
    CCMovementBoneData *movementBoneData = new CCMovementBoneData();
    movementBoneData->init();
    movementBoneData->delay = dic()->getFloatValue_json(json, "dl");
    movementBoneData->name = stringOf(json, "name");

    const bool summedDurations = dataInfo->dataVersion < kVersionStartFrame;
    int total = 0;
    const int count = dic()->getArrayCount_json(json, "frame_data");
    for (int i = 0; i < count; ++i) {
        CCFrameData *frameData = decodeFrame(dic()->getDictionaryFromArray_json(json, "frame_data", i), dataInfo);
        movementBoneData->addFrameData(frameData);
        frameData->release();
        if (summedDurations) {
            // The running total before a frame is its start: durations 4 and 6 give starts 0 and 4
            // and a track duration of 10. The frame has already been released, so this relies on
            // the reference held by movementBoneData.
            frameData->frameIndex = total;
            total = saturatingAdd(total, frameData->duration);
            movementBoneData->duration = static_cast<float>(total);
        }
    }

    // Counted before the closing frame is added, so frames - 1 is the last exported key frame in
    // both steps below.
    const int frames = static_cast<int>(movementBoneData->frameList.count());
    if (dataInfo->dataVersion < kVersionRotationRange) {
        // Backwards, so that a correction carries down the track.
        for (int i = frames - 1; i > 0; --i) {
            CCFrameData *current = movementBoneData->getFrameData(i);
            CCFrameData *previous = movementBoneData->getFrameData(i - 1);
            // The last frame is the reference and never changes. Skews 3.0, 3.1, -3.1 first turn
            // 3.1 into about -3.183, and against that 3.0 becomes about -3.283. Going forwards,
            // 3.0 would be compared with the uncorrected 3.1 and the jump would only move one
            // place.
            previous->skewX = continuousSkew(previous->skewX, current->skewX);
            previous->skewY = continuousSkew(previous->skewY, current->skewY);
        }
    }

    // A track without key frames has no pose to hold and stays empty.
    if (summedDurations && frames > 0) {
        // A closing key frame holds the last pose to the end of the track.
        CCFrameData *closing = new CCFrameData();
        closing->copy(movementBoneData->getFrameData(frames - 1));
        // Set after the copy so that the last frame's own start cannot replace it. With durations
        // 4 and 6, the closing frame stands at 10, where the track ends.
        closing->frameIndex = total;
        movementBoneData->addFrameData(closing);
        closing->release();
    }
    return movementBoneData;
}

// Fills every field from its member or a default. Only the event name and the easing parameters
// are left as constructed when absent.
CCFrameData *CCDataReaderHelper::decodeFrame(const rapidjson::Value &json, _DataInfo *dataInfo)
{
    CCFrameData *frameData = new CCFrameData();
    decodeNode(frameData, json, dataInfo);

    frameData->tweenEasing = dic()->getIntValue_json(json, "twE");
    frameData->displayIndex = dic()->getIntValue_json(json, "dI");
    frameData->blendFunc.src = static_cast<GLenum>(dic()->getIntValue_json(json, "bd_src", 1));
    frameData->blendFunc.dst = static_cast<GLenum>(dic()->getIntValue_json(json, "bd_dst", 771));
    frameData->tweenFrame = dic()->getBooleanValue_json(json, "tweenFrame", true);
    if (const char *event = dic()->getStringValue_json(json, "evt", nullptr)) {
        frameData->eventName = event;
    }
    if (dataInfo->dataVersion < kVersionStartFrame) {
        // A key frame without a duration lasts 1, so the next one does not start on top of it: a
        // missing duration followed by 4 gives starts 0 and 1.
        frameData->duration = dic()->getIntValue_json(json, "dr", 1);
    } else {
        frameData->frameIndex = dic()->getIntValue_json(json, "fi");
    }

    const int paramCount = dic()->getArrayCount_json(json, "twEP");
    // The array and its count are set together, and only for a list that has entries.
    if (paramCount > 0) {
        frameData->easingParams = new float[paramCount];
        frameData->easingParamCount = paramCount;
        for (int i = 0; i < paramCount; ++i) {
            // An entry that is not a number becomes 0 in its own place, so the parameters after it
            // keep their positions.
            frameData->easingParams[i] = dic()->getFloatValueFromArray_json(json, "twEP", i, 0.0f);
        }
    }
    return frameData;
}

// Sizes are stored as exported, without the content scale.
CCTextureData *CCDataReaderHelper::decodeTexture(const rapidjson::Value &json)
{
    CCTextureData *textureData = new CCTextureData();
    textureData->init();
    textureData->name = stringOf(json, "name");
    textureData->width = dic()->getFloatValue_json(json, "width");
    textureData->height = dic()->getFloatValue_json(json, "height");
    // Exports without a pivot mean the corner, not the class's centre default.
    textureData->pivotX = dic()->getFloatValue_json(json, "pX");
    textureData->pivotY = dic()->getFloatValue_json(json, "pY");

    const int count = dic()->getArrayCount_json(json, "contour_data");
    for (int i = 0; i < count; ++i) {
        CCContourData *contourData = decodeContour(dic()->getDictionaryFromArray_json(json, "contour_data", i));
        textureData->addContourData(contourData);
        contourData->release();
    }
    return textureData;
}

CCContourData *CCDataReaderHelper::decodeContour(const rapidjson::Value &json)
{
    CCContourData *contourData = new CCContourData();
    contourData->init();
    // The export lists the vertices the other way round.
    const int count = dic()->getArrayCount_json(json, "vertex");
    // Vertices A, B, C are added as C, B, A. With no vertices the index starts at -1 and the loop
    // does not run.
    for (int i = count - 1; i >= 0; --i) {
        const rapidjson::Value &vertex = dic()->getDictionaryFromArray_json(json, "vertex", i);
        CCPoint point(dic()->getFloatValue_json(vertex, "x"), dic()->getFloatValue_json(vertex, "y"));
        // The point ends with this pass of the loop, so addVertex must not keep the pointer.
        contourData->addVertex(&point);
    }
    return contourData;
}

// Shared by bones and frames, and it assigns every pose field, so getter defaults replace those of
// the class. The content scale and data version must already be in dataInfo.
void CCDataReaderHelper::decodeNode(CCBaseData *node, const rapidjson::Value &json, _DataInfo *dataInfo)
{
    // Only positions are scaled: x 40 at a content scale of 0.5 becomes 20, while skews and size
    // factors stay as exported.
    node->x = dic()->getFloatValue_json(json, "x") * dataInfo->contentScale;
    node->y = dic()->getFloatValue_json(json, "y") * dataInfo->contentScale;
    node->zOrder = dic()->getIntValue_json(json, "z");
    node->skewX = dic()->getFloatValue_json(json, "kX");
    node->skewY = dic()->getFloatValue_json(json, "kY");
    // A missing factor is 1, so the node keeps its size instead of shrinking to nothing.
    node->scaleX = dic()->getFloatValue_json(json, "cX", 1.0f);
    node->scaleY = dic()->getFloatValue_json(json, "cY", 1.0f);

    // A colour that is not an object reads as missing, like any mistyped member.
    const rapidjson::Value &color = dataInfo->dataVersion >= kVersionColorMember
                                        ? dic()->getSubDictionary_json(json, "color")
                                        : dic()->getSubDictionary_json(json, 0);
    // Below 1.1 the candidate is the node's first member whatever its name, so a node that begins
    // with a string or number has no colour. useColor is then left as it was.
    if (color.IsObject()) {
        readColor(node, color);
    }
}

} // namespace extension
} // namespace tern2d
