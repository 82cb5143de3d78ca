#include "Studio/Armature/utils/CCArmatureDataManager.h"

#include "Studio/Armature/utils/CCDataReaderHelper.h"
#include "Studio/Armature/utils/CCSpriteFrameCacheHelper.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

namespace tern2d {
namespace extension {

namespace {

CCArmatureDataManager *sharedManager = nullptr;

// Callers pass C strings from scripts and files; a null one is taken as the empty path or name.
std::string text(const char *value)
{
    return value ? std::string(value) : std::string();
}

} // namespace

CCArmatureDataManager *CCArmatureDataManager::sharedArmatureDataManager()
{
    if (sharedManager == nullptr) {
        sharedManager = new CCArmatureDataManager();
        if (!sharedManager->init()) {
            delete sharedManager;
            sharedManager = nullptr;
        }
    }
    return sharedManager;
}

void CCArmatureDataManager::purge()
{
    CCSpriteFrameCacheHelper::purge();
    CCDataReaderHelper::purge();
    if (sharedManager != nullptr) {
        sharedManager->release();
        sharedManager = nullptr;
    }
}

bool CCArmatureDataManager::init()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (armatureDatas == nullptr) {
        armatureDatas = new CCDictionary();
    }
    if (animationDatas == nullptr) {
        animationDatas = new CCDictionary();
    }
    if (textureDatas == nullptr) {
        textureDatas = new CCDictionary();
    }
    return true;
}

CCArmatureDataManager::~CCArmatureDataManager()
{
    if (animationDatas) {
        animationDatas->removeAllObjects();
    }
    if (armatureDatas) {
        armatureDatas->removeAllObjects();
    }
    if (textureDatas) {
        textureDatas->removeAllObjects();
    }
    relativeDatas.clear();
    if (animationDatas) {
        animationDatas->release();
    }
    if (armatureDatas) {
        armatureDatas->release();
    }
    if (textureDatas) {
        textureDatas->release();
    }
}

// ---- Loading and unloading exports --------------------------------------------------------------------------

void CCArmatureDataManager::addArmatureFileInfo(const char *configFilePath)
{
    addRelativeData(configFilePath);
    autoLoadSpriteFile = true;
    CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFile(text(configFilePath).c_str());
}

void CCArmatureDataManager::addArmatureFileInfo(const char *imagePath, const char *plistPath,
                                                const char *configFilePath)
{
    addRelativeData(configFilePath);
    autoLoadSpriteFile = false;
    CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFile(text(configFilePath).c_str());
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void CCArmatureDataManager::addSpriteFrameFromFile(const char *plistPath, const char *imagePath,
                                                   const char *configFilePath)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        getRelativeData(configFilePath)->plistFiles.push_back(text(plistPath));
    }
    CCSpriteFrameCacheHelper::sharedSpriteFrameCacheHelper()->addSpriteFrameFromFile(text(plistPath).c_str(),
                                                                                     text(imagePath).c_str());
}

bool CCArmatureDataManager::isAutoLoadSpriteFile()
{
    return autoLoadSpriteFile;
}

void CCArmatureDataManager::removeArmatureFileInfo(const char *configFilePath)
{
    const std::string path = text(configFilePath);
    std::vector<std::string> plistFiles;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        CCRelativeData *data = getRelativeData(path.c_str());
        for (const std::string &name : data->armatures) {
            removeArmatureData(name.c_str());
        }
        for (const std::string &name : data->animations) {
            removeAnimationData(name.c_str());
        }
        for (const std::string &name : data->textures) {
            removeTextureData(name.c_str());
        }
        plistFiles = data->plistFiles;
        relativeDatas.erase(path);
    }
    for (const std::string &plist : plistFiles) {
        CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(plist.c_str());
    }
    CCDataReaderHelper::removeConfigFile(path.c_str());
}

// ---- Named records ------------------------------------------------------------------------------------------

void CCArmatureDataManager::addData(CCDictionary *dictionary, std::vector<std::string> CCRelativeData::*list,
                                    const char *id, CCObject *data, const char *configFilePath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (dictionary == nullptr) {
        return;
    }
    (getRelativeData(configFilePath)->*list).push_back(text(id));
    if (data != nullptr) {
        dictionary->setObject(data, text(id));
    }
}

void CCArmatureDataManager::addArmatureData(const char *id, CCArmatureData *armatureData,
                                            const char *configFilePath)
{
    addData(armatureDatas, &CCRelativeData::armatures, id, armatureData, configFilePath);
}

CCArmatureData *CCArmatureDataManager::getArmatureData(const char *id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return armatureDatas ? static_cast<CCArmatureData *>(armatureDatas->objectForKey(text(id))) : nullptr;
}

void CCArmatureDataManager::removeArmatureData(const char *id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (armatureDatas) {
        armatureDatas->removeObjectForKey(text(id));
    }
}

void CCArmatureDataManager::addAnimationData(const char *id, CCAnimationData *animationData,
                                             const char *configFilePath)
{
    addData(animationDatas, &CCRelativeData::animations, id, animationData, configFilePath);
}

CCAnimationData *CCArmatureDataManager::getAnimationData(const char *id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return animationDatas ? static_cast<CCAnimationData *>(animationDatas->objectForKey(text(id))) : nullptr;
}

void CCArmatureDataManager::removeAnimationData(const char *id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (animationDatas) {
        animationDatas->removeObjectForKey(text(id));
    }
}

void CCArmatureDataManager::addTextureData(const char *id, CCTextureData *textureData, const char *configFilePath)
{
    addData(textureDatas, &CCRelativeData::textures, id, textureData, configFilePath);
}

CCTextureData *CCArmatureDataManager::getTextureData(const char *id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return textureDatas ? static_cast<CCTextureData *>(textureDatas->objectForKey(text(id))) : nullptr;
}

void CCArmatureDataManager::removeTextureData(const char *id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (textureDatas) {
        textureDatas->removeObjectForKey(text(id));
    }
}

// ---- Per-file records ---------------------------------------------------------------------------------------

void CCArmatureDataManager::addRelativeData(const char *configFilePath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    relativeDatas.emplace(text(configFilePath), CCRelativeData());
}

CCRelativeData *CCArmatureDataManager::getRelativeData(const char *configFilePath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return &relativeDatas[text(configFilePath)];
}

} // namespace extension
} // namespace tern2d
