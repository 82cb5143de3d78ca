// JSON armature exports over hostile bytes: each input is read into a fresh store, and every record it
// added is walked; names match their keys, parameter counts match their arrays, and nothing it added
// outlives the file's removal. Every armature it added is then built, its displays switched and updated
// for a few frames (no drawing, no GL context), so display and nesting faults surface too; the armatures
// outlive the file's removal and are updated once more after it. Each armature plays every movement it has
// for 120 updates, so the tweens meet whatever key frames the file holds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <vector>

#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "cocoa/CCAutoreleasePool.h"
#include "Studio/Armature/utils/CCDataReaderHelper.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

volatile float sink = 0.0f;

void walkFrames(CCMovementBoneData *track)
{
    for (CCObject *object : track->frameList) {
        CCFrameData *frame = static_cast<CCFrameData *>(object);
        check((frame->easingParamCount > 0) == (frame->easingParams != nullptr));
        for (int i = 0; i < frame->easingParamCount; ++i) {
            sink = sink + frame->easingParams[i];
        }
        sink = sink + frame->skewX + frame->skewY + static_cast<float>(frame->frameIndex);
    }
}

void walkStore(CCArmatureDataManager *store)
{
    CCDICT_FOREACH(store->getArmatureDatas(), element)
    {
        CCArmatureData *armature = static_cast<CCArmatureData *>(element->getObject());
        check(armature->name == element->getStrKey());
        CCDICT_FOREACH((&armature->boneDataDictionary), boneElement)
        {
            CCBoneData *bone = static_cast<CCBoneData *>(boneElement->getObject());
            check(bone->name == boneElement->getStrKey());
            for (CCObject *display : bone->displayDataList) {
                sink = sink + static_cast<float>(static_cast<CCDisplayData *>(display)->displayName.size());
            }
        }
    }
    CCDICT_FOREACH(store->getAnimationDatas(), element)
    {
        CCAnimationData *animation = static_cast<CCAnimationData *>(element->getObject());
        check(animation->name == element->getStrKey());
        check(animation->movementNames.size() >= static_cast<size_t>(animation->getMovementCount()));
        for (const std::string &name : animation->movementNames) {
            CCMovementData *movement = animation->getMovement(name.c_str());
            check(movement != nullptr);
            CCDICT_FOREACH((&movement->movementBoneDictionary), trackElement)
            {
                walkFrames(static_cast<CCMovementBoneData *>(trackElement->getObject()));
            }
        }
    }
    CCDICT_FOREACH(store->getTextureDatas(), element)
    {
        CCTextureData *texture = static_cast<CCTextureData *>(element->getObject());
        check(texture->name == element->getStrKey());
        for (CCObject *contour : texture->contourDataList) {
            sink = sink + static_cast<float>(static_cast<CCContourData *>(contour)->vertexList.count());
        }
    }
}

std::vector<CCArmature *> buildArmatures(CCArmatureDataManager *store)
{
    std::vector<std::string> names;
    CCDICT_FOREACH(store->getArmatureDatas(), element)
    {
        names.push_back(element->getStrKey());
    }
    std::vector<CCArmature *> armatures;
    for (const std::string &name : names) {
        // An empty name builds "new_armature", whose records the store keeps apart from the file's.
        if (name.empty()) {
            continue;
        }
        CCArmature *armature = CCArmature::create(name.c_str());
        if (!armature) {
            continue;
        }
        armature->retain();
        armatures.push_back(armature);
        CCDICT_FOREACH(armature->getBoneDic(), element)
        {
            CCBone *bone = static_cast<CCBone *>(element->getObject());
            for (int index : {0, 1, -1, 7, 0}) {
                bone->changeDisplayWithIndex(index, false);
            }
            check(bone->getDisplayManager()->getDecorativeDisplayByIndex(100000) == nullptr);
        }
        for (int frame = 0; frame < 3; ++frame) {
            armature->setPosition(CCPoint(static_cast<float>(frame), 1.0f));
            armature->update(1.0f / 60);
        }
        // Every movement plays for two seconds of armature frames, then jumps and runs a list of them all.
        CCArmatureAnimation *player = armature->getAnimation();
        const std::vector<std::string> movements = player->getAnimationData()->movementNames;
        for (const std::string &movement : movements) {
            player->play(movement.c_str());
            for (int frame = 0; frame < 120; ++frame) {
                armature->update(1.0f / 60);
            }
            player->gotoAndPlay(1);
            armature->update(1.0f / 30);
        }
        player->playWithNames(movements, 0, false);
        for (int frame = 0; frame < 10; ++frame) {
            armature->update(1.0f / 20);
        }
        const CCRect box = armature->boundingBox();
        sink = sink + box.size.width;
        armature->getBoneAtPoint(0, 0);
    }
    return armatures;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CCArmatureDataManager::purge();
    CCArmatureDataManager *store = CCArmatureDataManager::sharedArmatureDataManager();

    _DataInfo info;
    info.fileName = "fuzz/input.ExportJson";
    info.baseFilePath = "fuzz/";
    CCDataReaderHelper::addDataFromJsonCache(std::string(reinterpret_cast<const char *>(data), size), &info);
    walkStore(store);
    CCPoolManager::sharedPoolManager()->push();
    std::vector<CCArmature *> armatures = buildArmatures(store);
    CCPoolManager::sharedPoolManager()->pop();

    store->removeArmatureFileInfo(info.fileName.c_str());
    // A child-armature display with an empty name builds "new_armature", which registers its empty records
    // under no file: they are the only ones allowed to stay.
    store->removeArmatureData("new_armature");
    store->removeAnimationData("new_armature");
    check(store->getArmatureDatas()->count() == 0);
    check(store->getAnimationDatas()->count() == 0);
    check(store->getTextureDatas()->count() == 0);
    // The armatures keep what they read alive.
    CCPoolManager::sharedPoolManager()->push();
    for (CCArmature *armature : armatures) {
        armature->update(1.0f / 60);
        armature->release();
    }
    CCPoolManager::sharedPoolManager()->pop();
    CCArmatureDataManager::purge();
    return 0;
}
