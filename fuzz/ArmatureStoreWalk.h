// What the armature reader fuzz targets check once a hostile input has been read into a fresh store:
// every record is walked (names match their keys, parameter counts match their arrays), every armature is
// built and updated for a few frames with its displays switched (no drawing, no GL context), and nothing
// the file added outlives the file's removal while the armatures built from it stay usable.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "cocoa/CCAutoreleasePool.h"

namespace armaturefuzz {

using namespace tern2d;
using namespace tern2d::extension;

inline void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

inline volatile float sink = 0.0f;

inline void walkStore(CCArmatureDataManager *store)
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
        for (const std::string &name : animation->movementNames) {
            CCMovementData *movement = animation->getMovement(name.c_str());
            check(movement != nullptr);
            CCDICT_FOREACH((&movement->movementBoneDictionary), trackElement)
            {
                CCMovementBoneData *track = static_cast<CCMovementBoneData *>(trackElement->getObject());
                for (CCObject *object : track->frameList) {
                    CCFrameData *frame = static_cast<CCFrameData *>(object);
                    check((frame->easingParamCount > 0) == (frame->easingParams != nullptr));
                    for (int i = 0; i < frame->easingParamCount; ++i) {
                        sink = sink + frame->easingParams[i];
                    }
                    sink = sink + frame->skewX + frame->skewY + static_cast<float>(frame->frameIndex);
                }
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

// Builds every named armature, switches its displays and updates it; the armatures come back retained.
inline std::vector<CCArmature *> buildArmatures(CCArmatureDataManager *store)
{
    std::vector<std::string> names;
    CCDICT_FOREACH(store->getArmatureDatas(), element)
    {
        names.push_back(element->getStrKey());
    }
    std::vector<CCArmature *> armatures;
    CCPoolManager::sharedPoolManager()->push();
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
        }
        for (int frame = 0; frame < 3; ++frame) {
            armature->setPosition(CCPoint(static_cast<float>(frame), 1.0f));
            armature->update(1.0f / 60);
        }
        sink = sink + armature->boundingBox().size.width;
    }
    CCPoolManager::sharedPoolManager()->pop();
    return armatures;
}

// Reads one input with `read` into a fresh store and runs the checks above.
template <class Read> void readAndCheck(const std::string &fileName, Read read)
{
    CCArmatureDataManager::purge();
    CCArmatureDataManager *store = CCArmatureDataManager::sharedArmatureDataManager();
    read(fileName);
    walkStore(store);
    std::vector<CCArmature *> armatures = buildArmatures(store);

    store->removeArmatureFileInfo(fileName.c_str());
    store->removeArmatureData("new_armature");
    store->removeAnimationData("new_armature");
    check(store->getArmatureDatas()->count() == 0);
    check(store->getAnimationDatas()->count() == 0);
    check(store->getTextureDatas()->count() == 0);
    for (CCArmature *armature : armatures) {
        armature->update(1.0f / 60);
        armature->release();
    }
    CCArmatureDataManager::purge();
}

} // namespace armaturefuzz
