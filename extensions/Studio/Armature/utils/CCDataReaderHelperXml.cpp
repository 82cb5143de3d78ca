// The XML export reader of CCDataReaderHelper: the older export of a vector animation tool, with a y axis
// pointing down, angles in degrees, key frames that carry durations, and child bones' key frames stored in
// stage space. An attribute that is missing or does not read as a number leaves its field as it was.
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include <tinyxml2.h>

#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "Studio/Armature/utils/CCDataReaderHelper.h"
#include "Studio/Armature/utils/CCDataReaderSupport.h"
#include "Studio/Armature/utils/CCTransformHelp.h"

using tinyxml2::XMLElement;

namespace tern2d {
namespace extension {

namespace {

// π/180 as the tool's float; y skews turn the other way, since the tool's y axis points down.
const float kDegreesToRadians = 0.017453292f;
// From this tool version on positions and pivots have names of their own.
const float kVersionPrefixedNames = 2.0f;

// GL blend factors.
const GLenum kOne = 1;
const GLenum kOneMinusSrcColor = 769;
const GLenum kSrcAlpha = 770;
const GLenum kOneMinusSrcAlpha = 771;
const GLenum kDstColor = 774;

// Gives an empty string for a missing attribute, since tinyxml2 returns null there and a
// std::string must not be built from null.
std::string stringOf(const XMLElement *element, const char *name)
{
    const char *value = element->Attribute(name);
    return value ? std::string(value) : std::string();
}

void readFloat(const XMLElement *element, const char *name, float &field)
{
    element->QueryFloatAttribute(name, &field);
}

void readInt(const XMLElement *element, const char *name, int &field)
{
    element->QueryIntAttribute(name, &field);
}

// Depends on toolVersion, so addDataFromCache has to set that before anything is decoded: version
// 1.4 reads "x", while 2.0 and up read "tern2d_x". Key frames and their parents' key frames take
// their position names from here and from yName; contour vertices use plain "x" and "y" at any
// version.
const char *xName(const _DataInfo *dataInfo)
{
    return dataInfo->toolVersion >= kVersionPrefixedNames ? "tern2d_x" : "x";
}

const char *yName(const _DataInfo *dataInfo)
{
    return dataInfo->toolVersion >= kVersionPrefixedNames ? "tern2d_y" : "y";
}

// "NaN" means linear; the tool's 2 is the tween numbering's 3. A missing attribute changes nothing.
void readEasing(const XMLElement *element, int &tweenEasing)
{
    const char *text = element->Attribute("twE");
    if (text == nullptr) {
        return;
    }
    // Has to be tested before the number, because "NaN" would fail the integer query below and
    // leave the old easing in place instead of setting linear.
    if (std::strcmp(text, "NaN") == 0) {
        tweenEasing = 0;
        return;
    }
    int value = 0;
    // Text that is neither "NaN" nor an integer leaves tweenEasing alone, as a missing attribute
    // does. A value of 2 becomes 3; other integers, 3 included, pass through unchanged.
    if (element->QueryIntAttribute("twE", &value) == tinyxml2::XML_SUCCESS) {
        tweenEasing = value == 2 ? 3 : value;
    }
}

// Picks the source and destination factors for a key frame's "bd" number. Mode 8, for example,
// adds the source weighted by its alpha to what is already drawn, and mode 3 multiplies the source
// by the destination colour.
ccBlendFunc blendOf(int mode)
{
    switch (mode) {
    case 3:
        return {kDstColor, kOneMinusSrcAlpha};
    case 5:
        return {kOne, kOneMinusSrcColor};
    case 8:
        return {kSrcAlpha, kOne};
    // Unlisted numbers, 0 among them, fall back to ordinary blending for colours already
    // multiplied by their alpha. A key frame without a readable "bd" never gets here and keeps the
    // blend function it was created with.
    default:
        return {kOne, kOneMinusSrcAlpha};
    }
}

// multiplier × 2.55 + offset, truncated; a file's huge values are pinned to int rather than overflow.
int colorComponent(const XMLElement *color, const char *offsetName, const char *multiplierName)
{
    // These defaults stand in for missing attributes, so a colour element that lacks both names
    // yields 0 × 2.55 + 100 = 100 for that component.
    int offset = 100;
    int multiplier = 0;
    readInt(color, offsetName, offset);
    readInt(color, multiplierName, multiplier);
    // Worked out in double, since a large multiplier times 2.55 can leave the int range, and
    // casting such a value to int is undefined. With multiplier 50 and offset 10 the sum is about
    // 137.5 and the result 137; a negative sum is cut towards zero too.
    const double value = std::trunc(multiplier * 2.55 + offset);
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// The first child element of `parent` named `name` whose "name" attribute is `value`.
const XMLElement *childNamed(const XMLElement *parent, const char *name, const std::string &value)
{
    // Stops at the first match, in step with decodeMovement, which keeps the first track of a
    // name: a child is converted against the same parent track that ends up in the movement.
    // Elements without a "name" are passed over.
    for (const XMLElement *child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
        const char *childName = child->Attribute("name");
        if (childName && value == childName) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

// Parses one export and hands its armatures, animations and textures to the store one at a time,
// so entries decoded early are already there while later ones are read. Null dataInfo, or content
// that does not parse, returns before the store or toolVersion is touched.
void CCDataReaderHelper::addDataFromCache(const std::string &content, _DataInfo *dataInfo)
{
    if (dataInfo == nullptr) {
        return;
    }
    tinyxml2::XMLDocument document;
    // Up to the first zero byte, as the content's C string.
    if (document.Parse(content.c_str()) != tinyxml2::XML_SUCCESS) {
        return;
    }
    const XMLElement *root = document.RootElement();
    if (root == nullptr) {
        return;
    }
    // Reset first, so a document without a readable version counts as 0 and uses the unprefixed
    // names rather than inheriting the version of a file read earlier with the same dataInfo.
    dataInfo->toolVersion = 0.0f;
    readFloat(root, "version", dataInfo->toolVersion);

    // Armatures first: the animations find their bones in the store.
    if (const XMLElement *armatures = root->FirstChildElement("armatures")) {
        for (const XMLElement *armature = armatures->FirstChildElement("armature"); armature;
             armature = armature->NextSiblingElement("armature")) {
            addArmatureToStore(decodeArmature(armature, dataInfo), dataInfo);
        }
    }
    if (const XMLElement *animations = root->FirstChildElement("animations")) {
        for (const XMLElement *animation = animations->FirstChildElement("animation"); animation;
             animation = animation->NextSiblingElement("animation")) {
            CCAnimationData *animationData = nullptr;
            {
                // A background read holds the store while it reads the armature it animates, so the main
                // thread cannot remove that armature underneath it.
                std::unique_lock<std::recursive_mutex> storeLock;
                // Without a request the lock object stays empty and locks nothing. With one, it is
                // held through the whole of decodeAnimation, which looks the armature up and then
                // keeps using the raw pointer and its bones, and it is let go before the result is
                // stored.
                if (dataInfo->request != nullptr) {
                    storeLock = std::unique_lock<std::recursive_mutex>(
                        CCArmatureDataManager::sharedArmatureDataManager()->storeMutex());
                }
                animationData = decodeAnimation(animation, dataInfo);
            }
            // Null means that no armature of the animation's name was found; that animation is
            // skipped and the following ones are still read.
            if (animationData) {
                addAnimationToStore(animationData, dataInfo);
            }
        }
    }
    if (const XMLElement *atlas = root->FirstChildElement("TextureAtlas")) {
        for (const XMLElement *texture = atlas->FirstChildElement("SubTexture"); texture;
             texture = texture->NextSiblingElement("SubTexture")) {
            addTextureToStore(decodeTexture(texture, dataInfo), dataInfo);
        }
    }
}

CCArmatureData *CCDataReaderHelper::decodeArmature(const XMLElement *armatureXML, _DataInfo *dataInfo)
{
    CCArmatureData *armatureData = new CCArmatureData();
    armatureData->init();
    armatureData->name = stringOf(armatureXML, "name");
    for (const XMLElement *bone = armatureXML->FirstChildElement("b"); bone; bone = bone->NextSiblingElement("b")) {
        CCBoneData *boneData = decodeBone(bone, dataInfo);
        armatureData->addBoneData(boneData);
        // Drops the reference that came with creating the bone; from here on the armature's own
        // reference keeps it alive. The other decoders hand over their children in the same way,
        // so release must come after the add.
        boneData->release();
    }
    return armatureData;
}

CCBoneData *CCDataReaderHelper::decodeBone(const XMLElement *boneXML, _DataInfo *dataInfo)
{
    CCBoneData *boneData = new CCBoneData();
    boneData->init();
    boneData->name = stringOf(boneXML, "name");
    // A bone without this attribute keeps an empty parentName, which decodeMovement takes to mean
    // that its key frames need no conversion.
    if (const char *parent = boneXML->Attribute("parent")) {
        boneData->parentName = parent;
    }
    readInt(boneXML, "z", boneData->zOrder);
    for (const XMLElement *display = boneXML->FirstChildElement("d"); display;
         display = display->NextSiblingElement("d")) {
        CCDisplayData *displayData = decodeBoneDisplay(display, dataInfo);
        boneData->addDisplayData(displayData);
        displayData->release();
    }
    return boneData;
}

CCDisplayData *CCDataReaderHelper::decodeBoneDisplay(const XMLElement *displayXML, _DataInfo *)
{
    int isArmature = 0;
    readInt(displayXML, "isArmature", isArmature);
    // Any non-zero "isArmature" makes an armature display; zero or a missing attribute makes a
    // sprite display. Both branches are cast to the base class because the conditional operator
    // finds no common type for two unrelated derived pointers.
    CCDisplayData *displayData = isArmature != 0 ? static_cast<CCDisplayData *>(new CCArmatureDisplayData())
                                                 : static_cast<CCDisplayData *>(new CCSpriteDisplayData());
    if (const char *name = displayXML->Attribute("name")) {
        displayData->displayName = name;
    }
    return displayData;
}

// Depends on the armature of the same name being in the store already, whether from this document
// or from an earlier one. The caller holds the store's mutex during a background read, as the
// armature pointer is used until the last movement is decoded.
CCAnimationData *CCDataReaderHelper::decodeAnimation(const XMLElement *animationXML, _DataInfo *dataInfo)
{
    const std::string name = stringOf(animationXML, "name");
    // Movements are read against their armature's bones; without the armature there is nothing to read
    // them against, and the animation is left out.
    CCArmatureData *armatureData = CCArmatureDataManager::sharedArmatureDataManager()->getArmatureData(name.c_str());
    if (armatureData == nullptr) {
        return nullptr;
    }
    CCAnimationData *animationData = new CCAnimationData();
    animationData->name = name;
    for (const XMLElement *movement = animationXML->FirstChildElement("mov"); movement;
         movement = movement->NextSiblingElement("mov")) {
        CCMovementData *movementData = decodeMovement(movement, armatureData, dataInfo);
        animationData->addMovement(movementData);
        movementData->release();
    }
    return animationData;
}

CCMovementData *CCDataReaderHelper::decodeMovement(const XMLElement *movementXML, CCArmatureData *armatureData,
                                                   _DataInfo *dataInfo)
{
    CCMovementData *movementData = new CCMovementData();
    movementData->name = stringOf(movementXML, "name");
    readInt(movementXML, "dr", movementData->duration);
    readInt(movementXML, "to", movementData->durationTo);
    readInt(movementXML, "drTW", movementData->durationTween);
    // Read through a local int because the field is a flag: any non-zero number means looping, and
    // a missing or unreadable "lp" leaves the flag as the movement was created with.
    int loop = 0;
    if (movementXML->QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS) {
        movementData->loop = loop != 0;
    }
    readEasing(movementXML, movementData->tweenEasing);

    for (const XMLElement *track = movementXML->FirstChildElement("b"); track; track = track->NextSiblingElement("b")) {
        const std::string boneName = stringOf(track, "name");
        // The first track of a name counts.
        if (movementData->getMovementBoneData(boneName.c_str()) != nullptr) {
            continue;
        }
        // A track of a bone the armature lacks has no parent to convert against and no bone to drive.
        CCBoneData *boneData = armatureData->getBoneData(boneName.c_str());
        if (boneData == nullptr) {
            continue;
        }
        // Stays null for a root bone, and also when the parent has no track in this movement; in
        // both cases the key frames keep the values read from the file, without conversion.
        const XMLElement *parentTrack =
            boneData->parentName.empty() ? nullptr : childNamed(movementXML, "b", boneData->parentName);
        CCMovementBoneData *movementBoneData = decodeMovementBone(track, parentTrack, boneData, dataInfo);
        movementData->addMovementBoneData(movementBoneData);
        movementBoneData->release();
    }
    return movementData;
}

// Turns a list of durations into key frames with start positions. While going through the bone's
// key frames it moves a second cursor along the parent's, so that each one is converted against
// the parent pose of its own moment.
CCMovementBoneData *CCDataReaderHelper::decodeMovementBone(const XMLElement *movBoneXml, const XMLElement *parentXml,
                                                           CCBoneData *boneData, _DataInfo *dataInfo)
{
    CCMovementBoneData *movementBoneData = new CCMovementBoneData();
    movementBoneData->init();
    movementBoneData->name = stringOf(movBoneXml, "name");
    readFloat(movBoneXml, "sc", movementBoneData->scale);
    float delay = 0.0f;
    if (movBoneXml->QueryFloatAttribute("dl", &delay) == tinyxml2::XML_SUCCESS) {
        // Positive delays are shifted down by one, so 1 becomes 0 and 3 becomes 2; zero and
        // negative delays are kept as read.
        movementBoneData->delay = delay > 0 ? delay - 1 : delay;
    }

    std::vector<const XMLElement *> parentFrames;
    if (parentXml) {
        for (const XMLElement *frame = parentXml->FirstChildElement("f"); frame;
             frame = frame->NextSiblingElement("f")) {
            parentFrames.push_back(frame);
        }
    }

    // The parent key frame covering each key frame's start: [parentStart, parentStart + parentDuration).
    size_t parentIndex = 0;
    const XMLElement *parentFrame = nullptr;
    int parentStart = 0;
    int parentDuration = 0;
    int total = 0;
    for (const XMLElement *frame = movBoneXml->FirstChildElement("f"); frame; frame = frame->NextSiblingElement("f")) {
        // The cursor carries over from one key frame to the next. With parent durations 5 and 10,
        // a key frame starting at 0 gets the first parent frame, covering 0 to 4; one starting at
        // 7 fails 7 < 5, moves on and gets the second, covering 5 to 14. A parent frame of
        // duration 0 covers nothing and is passed over if another follows. Once the parent's
        // frames run out, the last one stays in use. The end is summed in 64 bits because a pinned
        // start plus a duration can exceed int.
        while (parentIndex < parentFrames.size() &&
               (parentFrame == nullptr || total < parentStart ||
                static_cast<int64_t>(total) >= static_cast<int64_t>(parentStart) + parentDuration)) {
            parentStart = readersupport::saturatingAdd(parentStart, parentDuration);
            parentFrame = parentFrames[parentIndex++];
            readInt(parentFrame, "dr", parentDuration);
        }

        CCFrameData *frameData = decodeFrame(frame, parentFrame, boneData, dataInfo);
        movementBoneData->addFrameData(frameData);
        frameData->release();
        // The index is the sum of the durations before this key frame, so it must be set before
        // total grows: durations 5, 3 and 4 give indices 0, 5 and 8.
        frameData->frameIndex = total;
        total = readersupport::saturatingAdd(total, frameData->duration);
        // Updated inside the loop, so the track's duration ends as the sum of its key frames'
        // durations, and a track without key frames keeps the duration it had.
        movementBoneData->duration = static_cast<float>(total);
    }

    // Runs on the converted skews, since bringing a key frame into its parent's space can change
    // its angles and so open jumps of more than half a turn between neighbours.
    readersupport::makeSkewsContinuous(movementBoneData);
    // For durations 5, 3 and 4 the closing copy sits at index 12, equal to the track's duration,
    // which gives the last real key frame an end to run to.
    readersupport::appendClosingFrame(movementBoneData, total);
    return movementBoneData;
}

CCFrameData *CCDataReaderHelper::decodeFrame(const XMLElement *frameXML, const XMLElement *parentFrameXml,
                                             CCBoneData *, _DataInfo *dataInfo)
{
    CCFrameData *frameData = new CCFrameData();
    if (const char *text = frameXML->Attribute("mov")) {
        frameData->movementName = text;
    }
    if (const char *text = frameXML->Attribute("evt")) {
        frameData->eventName = text;
    }
    if (const char *text = frameXML->Attribute("sd")) {
        frameData->soundName = text;
    }
    if (const char *text = frameXML->Attribute("sdE")) {
        frameData->soundEffectName = text;
    }
    frameXML->QueryBoolAttribute("tweenFrame", &frameData->tweenFrame);

    // The values that change sign or unit are read into this local first, so a failed query leaves
    // the field alone instead of negating or scaling its default.
    float value = 0.0f;
    if (frameXML->QueryFloatAttribute(xName(dataInfo), &value) == tinyxml2::XML_SUCCESS) {
        frameData->x = value;
    }
    if (frameXML->QueryFloatAttribute(yName(dataInfo), &value) == tinyxml2::XML_SUCCESS) {
        frameData->y = -value;
    }
    readFloat(frameXML, "cX", frameData->scaleX);
    readFloat(frameXML, "cY", frameData->scaleY);
    if (frameXML->QueryFloatAttribute("kX", &value) == tinyxml2::XML_SUCCESS) {
        // A "kX" of 90 becomes about 1.5708 radians, and a "kY" of 90 about -1.5708.
        frameData->skewX = value * kDegreesToRadians;
    }
    if (frameXML->QueryFloatAttribute("kY", &value) == tinyxml2::XML_SUCCESS) {
        frameData->skewY = value * -kDegreesToRadians;
    }
    readInt(frameXML, "dr", frameData->duration);
    readInt(frameXML, "dI", frameData->displayIndex);
    readInt(frameXML, "z", frameData->zOrder);
    readFloat(frameXML, "twR", frameData->tweenRotation);
    int blend = 0;
    if (frameXML->QueryIntAttribute("bd", &blend) == tinyxml2::XML_SUCCESS) {
        frameData->blendFunc = blendOf(blend);
    }
    if (const XMLElement *color = frameXML->FirstChildElement("colorTransform")) {
        // Set by the mere presence of the element, even when it has no attributes; the four
        // components are then computed from their defaults.
        frameData->useColor = true;
        frameData->a = colorComponent(color, "a", "aM");
        frameData->r = colorComponent(color, "r", "rM");
        frameData->g = colorComponent(color, "g", "gM");
        frameData->b = colorComponent(color, "b", "bM");
    }
    readEasing(frameXML, frameData->tweenEasing);

    if (parentFrameXml) {
        // The key frame is stored in stage space: bring it into its parent bone's space.
        CCBaseData parent;
        // Takes the parent's values straight from the XML, in stage space, and not from the
        // parent's decoded track, whose key frames may already have been converted against a
        // grandparent. Only position and skews are read; the parent's scale is left at its
        // default.
        readFloat(parentFrameXml, xName(dataInfo), parent.x);
        readFloat(parentFrameXml, yName(dataInfo), parent.y);
        readFloat(parentFrameXml, "kX", parent.skewX);
        readFloat(parentFrameXml, "kY", parent.skewY);
        // The same flip and unit change as for the key frame itself, so that both sides of the
        // conversion are in y-up coordinates and radians.
        parent.y = -parent.y;
        parent.skewX = parent.skewX * kDegreesToRadians;
        parent.skewY = parent.skewY * -kDegreesToRadians;
        // Must come after the key frame's own position and skews have been read and converted,
        // because it works on frameData in place.
        CCTransformHelp::transformFromParent(*frameData, parent);
    }
    return frameData;
}

CCTextureData *CCDataReaderHelper::decodeTexture(const XMLElement *textureXML, _DataInfo *dataInfo)
{
    CCTextureData *textureData = new CCTextureData();
    textureData->init();
    if (const char *name = textureXML->Attribute("name")) {
        textureData->name = name;
    }
    const bool prefixed = dataInfo->toolVersion >= kVersionPrefixedNames;
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    const bool hasPivotX = textureXML->QueryFloatAttribute(prefixed ? "tern2d_pX" : "pX", &pivotX) ==
                           tinyxml2::XML_SUCCESS;
    const bool hasPivotY = textureXML->QueryFloatAttribute(prefixed ? "tern2d_pY" : "pY", &pivotY) ==
                           tinyxml2::XML_SUCCESS;
    readFloat(textureXML, "width", width);
    readFloat(textureXML, "height", height);
    // Only the pivot is kept. Without a pivot or a size to divide by, the frame keeps its centre.
    const float fractionX = pivotX / width;
    // Measured from the bottom edge, while the file measures from the top: with height 80 and a
    // pivot at 20 this is (80 - 20) / 80 = 0.75. The x fraction needs no flip, so a pivot at 10 in
    // a width of 40 gives 0.25.
    const float fractionY = (height - pivotY) / height;
    // Each axis is judged alone, so a texture with a usable x pivot and no y pivot takes the one
    // and keeps its default for the other. The finite test also drops infinities and NaN that come
    // from the numbers in the file.
    if (hasPivotX && width != 0.0f && std::isfinite(fractionX)) {
        textureData->pivotX = fractionX;
    }
    if (hasPivotY && height != 0.0f && std::isfinite(fractionY)) {
        textureData->pivotY = fractionY;
    }

    for (const XMLElement *contour = textureXML->FirstChildElement("con"); contour;
         contour = contour->NextSiblingElement("con")) {
        CCContourData *contourData = decodeContour(contour, dataInfo);
        textureData->addContourData(contourData);
        contourData->release();
    }
    return textureData;
}

CCContourData *CCDataReaderHelper::decodeContour(const XMLElement *contourXML, _DataInfo *)
{
    CCContourData *contourData = new CCContourData();
    contourData->init();
    // In document order, unlike the JSON and binary exports.
    for (const XMLElement *vertex = contourXML->FirstChildElement("con_vt"); vertex;
         vertex = vertex->NextSiblingElement("con_vt")) {
        // Declared inside the loop, so a vertex lacking a coordinate gets 0 for it and not the
        // previous vertex's value.
        float x = 0.0f;
        float y = 0.0f;
        readFloat(vertex, "x", x);
        readFloat(vertex, "y", y);
        // Flipped like the key frame positions, so the outline is y-up as well.
        CCPoint point(x, -y);
        contourData->addVertex(&point);
    }
    return contourData;
}

} // namespace extension
} // namespace tern2d
