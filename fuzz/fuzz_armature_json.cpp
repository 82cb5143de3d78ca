// JSON armature exports over hostile bytes: each input is read into a fresh store, and every record it
// added is walked; names match their keys, parameter counts match their arrays, and nothing it added
// outlives the file's removal.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Studio/Armature/utils/CCArmatureDataManager.h"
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

    store->removeArmatureFileInfo(info.fileName.c_str());
    check(store->getArmatureDatas()->count() == 0);
    check(store->getAnimationDatas()->count() == 0);
    check(store->getTextureDatas()->count() == 0);
    CCArmatureDataManager::purge();
    return 0;
}
