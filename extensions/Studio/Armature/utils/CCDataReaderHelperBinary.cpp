// The binary export reader of CCDataReaderHelper: the JSON export's tree in the editor's container, every
// scalar kept as text. Members are mostly found by name; an armature's and a display's leading members go
// by position, and a position the node does not have reads as an absent member.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Studio/Armature/utils/CCDataReaderHelper.h"
#include "Studio/Armature/utils/CCDataReaderSupport.h"
#include "Studio/Json/StudioLoader.h"

namespace tern2d {
namespace extension {

namespace {

// GetType must return this for the root, and for a colour, before their members are used. Other
// nodes are walked without a type check.
const int kObjectNode = 3;

// Data versions at which the export changed (as in the JSON export).
const float kVersionStartFrame = 0.3f;
// Tracks from versions below this go through makeSkewsContinuous once all their frames are read.
const float kVersionRotationRange = 1.0f;
// decodeNode looks for the colour by name from this version on, and by position below it.
const float kVersionColorMember = 1.1f;

// Text that does not start with a number gives 0, and trailing characters are ignored, so "12px"
// reads as 12. atof follows the C locale's decimal point: under a locale with a decimal comma,
// "0.5" would stop at the point and read as 0.
float textToFloat(const char *text)
{
    return static_cast<float>(std::atof(text));
}

// atoi, with values beyond int pinned to its limits rather than wrapped.
int textToInt(const char *text)
{
    // strtol pins to the limits of long itself. Where long is wider than int, the checks below
    // finish the job: "3000000000" becomes 2147483647. Where both have the same width, the checks
    // never fire and the value is already pinned. Text without digits gives 0, and "2.7" gives 2.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// A flag is set only by the text "1".
bool textToBool(const char *text)
{
    // The comparison is exact, so "true", "1.0" and " 1" all read as false.
    return std::strcmp(text, "1") == 0;
}

// The members (or elements) of a node as one run.
struct Children
{
    // Borrowed from the loader's tree and not freed here, so a run must not outlive the loader. It
    // stays null for a null node and for one that returns no child array.
    stExpStudioNode *first = nullptr;
    int count = 0;

    Children(StudioLoader *loader, stExpStudioNode *node)
    {
        if (node != nullptr) {
            first = node->GetChildArray(loader);
            // The count is forced to 0 without an array, so a count above 0 guarantees that first
            // can be indexed.
            count = first ? node->GetChildNum() : 0;
        }
    }
    // Null past the end: the export's positional members may be missing.
    stExpStudioNode *at(int index) const { return index >= 0 && index < count ? &first[index] : nullptr; }
    stExpStudioNode *begin() const { return first; }
    // With no array both ends are null and equal, so a range-for over an absent or childless node
    // runs zero times and callers need no check of their own.
    stExpStudioNode *end() const { return first ? first + count : nullptr; }
};

// Compares the whole name and its case: "x" does not match "cX".
bool named(StudioLoader *loader, stExpStudioNode &node, const char *name)
{
    return std::strcmp(node.GetName(loader), name) == 0;
}

// The four colour components of a four-member object, by position.
void readColor(CCBaseData *data, StudioLoader *loader, stExpStudioNode *color)
{
    Children members(loader, color);
    // The colour must not be null here, since it is asked for its type. Anything but an object
    // with exactly four members leaves the components as they were. The order is a, r, g, b, alpha
    // first, and the member names are not looked at.
    if (color->GetType(loader) == kObjectNode && members.count == 4) {
        data->a = textToInt(members.at(0)->GetValue(loader));
        data->r = textToInt(members.at(1)->GetValue(loader));
        data->g = textToInt(members.at(2)->GetValue(loader));
        data->b = textToInt(members.at(3)->GetValue(loader));
    }
}

} // namespace

// Parses the content, then walks the root's members twice: first to decode and store armatures,
// animations and textures as they come, then to collect the sheet paths for addSpriteSheets.
// Content that fails to load, or whose root is not an object, returns before dataInfo is touched.
void CCDataReaderHelper::addDataFromBinaryCache(const std::string &content, _DataInfo *dataInfo)
{
    if (dataInfo == nullptr || content.empty()) {
        return;
    }
    // The loader reads a stored body in place and may write into its text pool.
    std::vector<char> bytes(content.begin(), content.end());
    // Nodes and their texts are reached through this loader and the bytes above, so both have to
    // last until decoding ends. Declared after bytes, the loader is also destroyed before them.
    StudioLoader loader;
    if (!loader.ReadStudioBinBuff(bytes.data(), bytes.size())) {
        return;
    }
    stExpStudioNode *root = loader.GetRootNode();
    if (root == nullptr || root->GetType(&loader) != kObjectNode) {
        return;
    }

    // Reset first, so that a scale left in dataInfo by earlier content does not apply to content
    // that names none.
    dataInfo->contentScale = 1.0f;
    // In file order: a content scale that follows the armatures does not reach them.
    Children members(&loader, root);
    for (stExpStudioNode &member : members) {
        if (named(&loader, member, "content_scale")) {
            dataInfo->contentScale = textToFloat(member.GetValue(&loader));
        } else if (named(&loader, member, "armature_data")) {
            for (stExpStudioNode &armature : Children(&loader, &member)) {
                // Decoding an armature sets dataInfo->dataVersion, which the frame decoding of
                // animations reads. In file order, the last armature decoded ahead of an animation
                // therefore decides how its frames are understood. The new object is handed to the
                // store and not released here.
                addArmatureToStore(decodeArmature(&loader, &armature, dataInfo), dataInfo);
            }
        } else if (named(&loader, member, "animation_data")) {
            for (stExpStudioNode &animation : Children(&loader, &member)) {
                addAnimationToStore(decodeAnimation(&loader, &animation, dataInfo), dataInfo);
            }
        } else if (named(&loader, member, "texture_data")) {
            for (stExpStudioNode &texture : Children(&loader, &member)) {
                addTextureToStore(decodeTexture(&loader, &texture, dataInfo), dataInfo);
            }
        }
    }

    std::vector<std::string> sheets;
    // A second pass, so the sheets are handed over after all sections are stored, wherever their
    // member stands in the file.
    for (stExpStudioNode &member : members) {
        if (!named(&loader, member, "config_file_path")) {
            continue;
        }
        for (stExpStudioNode &entry : Children(&loader, &member)) {
            const char *sheet = entry.GetValue(&loader);
            // An empty path ends the list: "a", "", "b" gives only "a".
            if (sheet[0] == '\0') {
                break;
            }
            sheets.emplace_back(sheet);
        }
        // Only the first member of this name counts; a repeated one is ignored.
        break;
    }
    // Called with an empty list too, when no sheet was found.
    addSpriteSheets(sheets, dataInfo);
}

// Reads by position alone: member 1 is the version, 2 the name, 3 the bones. Member 0 is not used
// and no name is checked, so a member inserted ahead of these would shift what each is taken for.
// The caller receives the reference made by new.
CCArmatureData *CCDataReaderHelper::decodeArmature(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo)
{
    CCArmatureData *armatureData = new CCArmatureData();
    armatureData->init();
    Children members(loader, node);
    if (stExpStudioNode *version = members.at(1)) {
        armatureData->dataVersion = textToFloat(version->GetValue(loader));
    }
    // Must come before the bones, because decodeNode chooses where to look for a bone's colour by
    // this version. Without a version member, the value is the one armatureData has after init.
    dataInfo->dataVersion = armatureData->dataVersion;
    if (stExpStudioNode *name = members.at(2)) {
        armatureData->name = name->GetValue(loader);
    }
    if (stExpStudioNode *bones = members.at(3)) {
        for (stExpStudioNode &bone : Children(loader, bones)) {
            CCBoneData *boneData = decodeBone(loader, &bone, dataInfo);
            armatureData->addBoneData(boneData);
            // Gives up the reference made by new; from here the bone is meant to live through
            // armatureData. The other decoders hand over their children by the same
            // add-then-release pair.
            boneData->release();
        }
    }
    return armatureData;
}

CCBoneData *CCDataReaderHelper::decodeBone(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo)
{
    CCBoneData *boneData = new CCBoneData();
    boneData->init();
    // Takes the pose and colour from the same node. The loop below walks the members again for
    // what only a bone has.
    decodeNode(boneData, loader, node, dataInfo);
    for (stExpStudioNode &member : Children(loader, node)) {
        if (named(loader, member, "name")) {
            boneData->name = member.GetValue(loader);
        } else if (named(loader, member, "parent")) {
            boneData->parentName = member.GetValue(loader);
        } else if (named(loader, member, "display_data")) {
            for (stExpStudioNode &display : Children(loader, &member)) {
                // A display without a kind comes back as null and adds no entry to the bone, so
                // the displays after it take earlier places than in the file.
                if (CCDisplayData *displayData = decodeBoneDisplay(loader, &display, dataInfo)) {
                    boneData->addDisplayData(displayData);
                    displayData->release();
                }
            }
        }
    }
    return boneData;
}

// Returns null when the second member is not "displayType"; any number in that member, even an
// unknown one, yields an object.
CCDisplayData *CCDataReaderHelper::decodeBoneDisplay(StudioLoader *loader, stExpStudioNode *node,
                                                     _DataInfo *dataInfo)
{
    Children members(loader, node);
    stExpStudioNode *kindMember = members.at(1);
    // Here the position is confirmed by the name, unlike the display's name and skins, which are
    // taken on position alone.
    if (kindMember == nullptr || !named(loader, *kindMember, "displayType")) {
        return nullptr;
    }
    const int kind = textToInt(kindMember->GetValue(loader));
    CCDisplayData *displayData = nullptr;
    switch (kind) {
    case DISPLAY_SPRITE: {
        CCSpriteDisplayData *sprite = new CCSpriteDisplayData();
        if (stExpStudioNode *name = members.at(0)) {
            sprite->displayName = name->GetValue(loader);
        }
        stExpStudioNode *skins = members.at(2);
        // Only the first skin is used. Without one, skinData keeps its class defaults and is not
        // scaled.
        if (stExpStudioNode *skin = skins ? Children(loader, skins).at(0) : nullptr) {
            // Unlike the JSON export, a skin's missing skew is 0.
            CCBaseData &skinData = sprite->skinData;
            for (stExpStudioNode &member : Children(loader, skin)) {
                const char *text = member.GetValue(loader);
                if (named(loader, member, "x")) {
                    skinData.x = textToFloat(text);
                } else if (named(loader, member, "y")) {
                    skinData.y = textToFloat(text);
                } else if (named(loader, member, "cX")) {
                    skinData.scaleX = textToFloat(text);
                } else if (named(loader, member, "cY")) {
                    skinData.scaleY = textToFloat(text);
                } else if (named(loader, member, "kX")) {
                    skinData.skewX = textToFloat(text);
                } else if (named(loader, member, "kY")) {
                    skinData.skewY = textToFloat(text);
                }
            }
            // Scaled after the loop, so the factor applies once whatever the order of the members
            // and even if one repeats: x "40" at a content scale of 0.5 becomes 20.
            skinData.x *= dataInfo->contentScale;
            skinData.y *= dataInfo->contentScale;
        }
        displayData = sprite;
        break;
    }
    case DISPLAY_ARMATURE:
        displayData = new CCArmatureDisplayData();
        if (stExpStudioNode *name = members.at(0)) {
            displayData->displayName = name->GetValue(loader);
        }
        break;
    case DISPLAY_PARTICLE:
        displayData = new CCParticleDisplayData();
        // Unlike the name of the other kinds, the particle file is searched for by name among all
        // members; if it repeats, the last one wins. The base path is added only when the member
        // exists.
        for (stExpStudioNode &member : members) {
            if (named(loader, member, "plist")) {
                displayData->displayName = dataInfo->baseFilePath + member.GetValue(loader);
            }
        }
        break;
    default:
        // An unknown kind still gives an object, without name or skin, so the bone's later
        // displays keep their places.
        displayData = new CCSpriteDisplayData();
        break;
    }
    displayData->displayType = static_cast<DisplayType>(kind);
    return displayData;
}

// Runs with the version and content scale that dataInfo holds at this moment and passes them down
// through movements and tracks to the frames. Movements are added in file order.
CCAnimationData *CCDataReaderHelper::decodeAnimation(StudioLoader *loader, stExpStudioNode *node,
                                                     _DataInfo *dataInfo)
{
    CCAnimationData *animationData = new CCAnimationData();
    for (stExpStudioNode &member : Children(loader, node)) {
        if (named(loader, member, "name")) {
            animationData->name = member.GetValue(loader);
        } else if (named(loader, member, "mov_data")) {
            for (stExpStudioNode &movement : Children(loader, &member)) {
                CCMovementData *movementData = decodeMovement(loader, &movement, dataInfo);
                animationData->addMovement(movementData);
                movementData->release();
            }
        }
    }
    return animationData;
}

// Each member found overwrites one field, so an absent one leaves what the constructor set. The
// speed scale is taken whether or not a duration is given, which differs from the JSON reader.
CCMovementData *CCDataReaderHelper::decodeMovement(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo)
{
    CCMovementData *movementData = new CCMovementData();
    for (stExpStudioNode &member : Children(loader, node)) {
        const char *text = member.GetValue(loader);
        if (named(loader, member, "name")) {
            movementData->name = text;
        } else if (named(loader, member, "lp")) {
            movementData->loop = textToBool(text);
        } else if (named(loader, member, "drTW")) {
            movementData->durationTween = textToInt(text);
        } else if (named(loader, member, "to")) {
            movementData->durationTo = textToInt(text);
        } else if (named(loader, member, "dr")) {
            movementData->duration = textToInt(text);
        } else if (named(loader, member, "sc")) {
            movementData->scale = textToFloat(text);
        } else if (named(loader, member, "twE")) {
            movementData->tweenEasing = textToInt(text);
        } else if (named(loader, member, "mov_bone_data")) {
            for (stExpStudioNode &track : Children(loader, &member)) {
                CCMovementBoneData *movementBoneData = decodeMovementBone(loader, &track, dataInfo);
                movementData->addMovementBoneData(movementBoneData);
                movementBoneData->release();
            }
        }
    }
    return movementData;
}

// Decodes one bone's key frames, then adapts tracks from older versions. Below 0.3 start frames
// are derived by summing durations and a closing frame is added; below 1.0 the skews are made
// continuous. A track from 0.2 gets both, one from 0.5 only the second.
CCMovementBoneData *CCDataReaderHelper::decodeMovementBone(StudioLoader *loader, stExpStudioNode *node,
                                                           _DataInfo *dataInfo)
{
    CCMovementBoneData *movementBoneData = new CCMovementBoneData();
    movementBoneData->init();
    // Both sides are narrowed to float, so a version text of "0.3" compares equal to the constant
    // and counts as the newer form.
    const bool summedDurations = dataInfo->dataVersion < kVersionStartFrame;
    int total = 0;
    for (stExpStudioNode &member : Children(loader, node)) {
        if (named(loader, member, "name")) {
            movementBoneData->name = member.GetValue(loader);
        } else if (named(loader, member, "dl")) {
            movementBoneData->delay = textToFloat(member.GetValue(loader));
        } else if (named(loader, member, "frame_data")) {
            for (stExpStudioNode &frame : Children(loader, &member)) {
                CCFrameData *frameData = decodeFrame(loader, &frame, dataInfo);
                movementBoneData->addFrameData(frameData);
                frameData->release();
                if (summedDurations) {
                    // Each frame starts where the ones before it end: durations 5, 10 and 3 give
                    // starts 0, 5 and 15, and a total of 18. The frame is written to after its
                    // release, which relies on the reference held by movementBoneData.
                    frameData->frameIndex = total;
                    total = readersupport::saturatingAdd(total, frameData->duration);
                    movementBoneData->duration = static_cast<float>(total);
                }
            }
        }
    }
    // Needs the neighbouring key frames, so it waits until the whole track has been read.
    if (dataInfo->dataVersion < kVersionRotationRange) {
        readersupport::makeSkewsContinuous(movementBoneData);
    }
    if (summedDurations) {
        readersupport::appendClosingFrame(movementBoneData, total);
    }
    return movementBoneData;
}

// Takes the pose through decodeNode, then the members only a frame has. Of "dr" and "fi", one is
// used and the other ignored, depending on the version.
CCFrameData *CCDataReaderHelper::decodeFrame(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo)
{
    CCFrameData *frameData = new CCFrameData();
    decodeNode(frameData, loader, node, dataInfo);
    for (stExpStudioNode &member : Children(loader, node)) {
        const char *text = member.GetValue(loader);
        if (named(loader, member, "twE")) {
            frameData->tweenEasing = textToInt(text);
        } else if (named(loader, member, "dI")) {
            frameData->displayIndex = textToInt(text);
        } else if (named(loader, member, "bd_src")) {
            frameData->blendFunc.src = static_cast<GLenum>(textToInt(text));
        } else if (named(loader, member, "bd_dst")) {
            frameData->blendFunc.dst = static_cast<GLenum>(textToInt(text));
        } else if (named(loader, member, "tweenFrame")) {
            frameData->tweenFrame = textToBool(text);
        } else if (named(loader, member, "evt")) {
            frameData->eventName = text;
        } else if (named(loader, member, "dr")) {
            // decodeMovementBone turns this duration into a start frame. In newer versions a "dr"
            // is skipped and the duration keeps its default.
            if (dataInfo->dataVersion < kVersionStartFrame) {
                frameData->duration = textToInt(text);
            }
        } else if (named(loader, member, "fi")) {
            if (dataInfo->dataVersion >= kVersionStartFrame) {
                frameData->frameIndex = textToInt(text);
            }
        } else if (named(loader, member, "twEP")) {
            Children params(loader, &member);
            // An empty list changes nothing, so the array and its count are set together or not at
            // all.
            if (params.count > 0) {
                // A repeated member replaces the earlier parameters.
                delete[] frameData->easingParams;
                frameData->easingParams = new float[params.count];
                frameData->easingParamCount = params.count;
                for (int i = 0; i < params.count; ++i) {
                    frameData->easingParams[i] = textToFloat(params.at(i)->GetValue(loader));
                }
            }
        }
    }
    return frameData;
}

// A missing pivot keeps the class default, whereas the JSON reader takes the corner. Width and
// height are stored as exported, without the content scale.
CCTextureData *CCDataReaderHelper::decodeTexture(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo)
{
    CCTextureData *textureData = new CCTextureData();
    textureData->init();
    for (stExpStudioNode &member : Children(loader, node)) {
        const char *text = member.GetValue(loader);
        if (named(loader, member, "name")) {
            textureData->name = text;
        } else if (named(loader, member, "width")) {
            textureData->width = textToFloat(text);
        } else if (named(loader, member, "height")) {
            textureData->height = textToFloat(text);
        } else if (named(loader, member, "pX")) {
            textureData->pivotX = textToFloat(text);
        } else if (named(loader, member, "pY")) {
            textureData->pivotY = textToFloat(text);
        } else if (named(loader, member, "contour_data")) {
            for (stExpStudioNode &contour : Children(loader, &member)) {
                CCContourData *contourData = decodeContour(loader, &contour, dataInfo);
                textureData->addContourData(contourData);
                contourData->release();
            }
        }
    }
    return textureData;
}

// Uses only the first "vertex" member, and a contour without one comes back with no vertices
// added.
CCContourData *CCDataReaderHelper::decodeContour(StudioLoader *loader, stExpStudioNode *node, _DataInfo *)
{
    CCContourData *contourData = new CCContourData();
    contourData->init();
    for (stExpStudioNode &member : Children(loader, node)) {
        if (!named(loader, member, "vertex")) {
            continue;
        }
        // The export lists the vertices the other way round.
        Children vertices(loader, &member);
        // Vertices exported as A, B, C are added as C, B, A. An empty list starts at -1 and adds
        // nothing.
        for (int i = vertices.count - 1; i >= 0; --i) {
            // Coordinates go by position, x then y, and a missing one is 0: a vertex holding only
            // "7" becomes (7, 0).
            Children coordinates(loader, vertices.at(i));
            CCPoint point(coordinates.at(0) ? textToFloat(coordinates.at(0)->GetValue(loader)) : 0.0f,
                          coordinates.at(1) ? textToFloat(coordinates.at(1)->GetValue(loader)) : 0.0f);
            // The point lives only for this pass of the loop, so addVertex must not keep its
            // address.
            contourData->addVertex(&point);
        }
        break;
    }
    return contourData;
}

// Shared by bones and frames. It needs dataInfo's content scale and data version to be set
// beforehand. Names it does not know are passed over, which lets the callers read their own
// members from the same node.
void CCDataReaderHelper::decodeNode(CCBaseData *node, StudioLoader *loader, stExpStudioNode *nodeData,
                                    _DataInfo *dataInfo)
{
    Children members(loader, nodeData);
    for (stExpStudioNode &member : members) {
        const char *text = member.GetValue(loader);
        if (named(loader, member, "x")) {
            node->x = textToFloat(text) * dataInfo->contentScale;
        } else if (named(loader, member, "y")) {
            node->y = textToFloat(text) * dataInfo->contentScale;
        } else if (named(loader, member, "z")) {
            node->zOrder = textToInt(text);
        } else if (named(loader, member, "kX")) {
            node->skewX = textToFloat(text);
        } else if (named(loader, member, "kY")) {
            node->skewY = textToFloat(text);
        } else if (named(loader, member, "cX")) {
            node->scaleX = textToFloat(text);
        } else if (named(loader, member, "cY")) {
            // In a version below 1.1 a member named "color" is skipped here, and the position rule
            // after the loop applies instead.
            node->scaleY = textToFloat(text);
        } else if (named(loader, member, "color") && dataInfo->dataVersion >= kVersionColorMember) {
            // Set as soon as the member exists; if readColor does not accept its shape, the
            // components keep their earlier values.
            node->useColor = true;
            readColor(node, loader, &member);
        }
    }
    // Older exports keep the colour as the node's first member.
    if (dataInfo->dataVersion < kVersionColorMember) {
        stExpStudioNode *first = members.at(0);
        // Having children is what tells a colour from an ordinary first member: a scalar such as a
        // name has none, and the node then gets no colour.
        if (first != nullptr && Children(loader, first).count >= 1) {
            node->useColor = true;
            readColor(node, loader, first);
        }
    }
}

} // namespace extension
} // namespace tern2d
