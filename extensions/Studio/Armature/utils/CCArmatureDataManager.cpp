/*
 * Holds armature, animation and texture records by name, and remembers which config file brought
 * in which names and plists so that a file can be unloaded as a whole. Loading calls register the
 * file and pass the reading on to the data reader. Records come in through addData, or through
 * adoptLoadedData, which parks those whose name is taken in a waiting list until takeLoadedRecords
 * moves them to the dictionaries. The mutex guards the dictionaries, the waiting list and the
 * per-file records, and lookups consult the waiting list first.
 */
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
    // Both helpers go before the manager. The next sharedArmatureDataManager call then starts
    // again with empty dictionaries.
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
    // Each dictionary is made only when missing, so calling init again keeps the records already
    // held.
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
    // The loading thread has ended by now (the reader is purged first), so these go on the main thread.
    for (WaitingRecord &record : waiting) {
        record.data->release();
    }
    waiting.clear();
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
    // One flag serves the whole manager and holds what the latest load call set. It is true for
    // the forms that name no image or plist, and false for those where the caller supplies them.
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
        // The lock covers only the note of the plist, which removeArmatureFileInfo needs later to
        // drop its frames; loading the frames runs outside it.
        std::lock_guard<std::recursive_mutex> lock(mutex);
        getRelativeData(configFilePath)->plistFiles.push_back(text(plistPath));
    }
    CCSpriteFrameCacheHelper::sharedSpriteFrameCacheHelper()->addSpriteFrameFromFile(text(plistPath).c_str(),
                                                                                     text(imagePath).c_str());
}

void CCArmatureDataManager::addArmatureFileInfoAsync(const char *configFilePath, CCObject *target,
                                                     SEL_SCHEDULE selector)
{
    addRelativeData(configFilePath);
    autoLoadSpriteFile = true;
    CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFileAsync("", "", text(configFilePath).c_str(), target,
                                                                       selector);
}

void CCArmatureDataManager::addArmatureFileInfoAsync(const char *imagePath, const char *plistPath,
                                                     const char *configFilePath, CCObject *target,
                                                     SEL_SCHEDULE selector)
{
    addRelativeData(configFilePath);
    autoLoadSpriteFile = false;
    // The image and plist paths travel with the request here, whereas the synchronous form calls
    // addSpriteFrameFromFile itself once the config file has been handed to the reader.
    CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFileAsync(
        text(imagePath).c_str(), text(plistPath).c_str(), text(configFilePath).c_str(), target, selector);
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
        // The remove calls change the dictionaries and the waiting list but not these name lists,
        // so the loops stay valid. A path that was never loaded gets an empty entry from
        // getRelativeData, which is erased again below.
        for (const std::string &name : data->armatures) {
            removeArmatureData(name.c_str());
        }
        for (const std::string &name : data->animations) {
            removeAnimationData(name.c_str());
        }
        for (const std::string &name : data->textures) {
            removeTextureData(name.c_str());
        }
        // Copied out because the erase destroys the entry that data points to, and the frames are
        // removed after the lock is let go.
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
    // The mutex has to be recursive: getRelativeData locks it again below, as do the remove calls
    // made by removeArmatureFileInfo while it holds the lock.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (dictionary == nullptr) {
        return;
    }
    (getRelativeData(configFilePath)->*list).push_back(text(id));
    // The name has been noted for the file even when there is no record to store, so unloading the
    // file will still ask for its removal.
    if (data != nullptr) {
        // A later add wins over a record a background read left waiting under the name.
        dropWaiting(dictionary, text(id));
        dictionary->setObject(data, text(id));
    }
}

CCObject *CCArmatureDataManager::getData(CCDictionary *dictionary, const char *id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (dictionary == nullptr) {
        return nullptr;
    }
    const std::string key = text(id);
    // Searched from the newest back. With A1 in the dictionary under "run" and A2, then A3
    // waiting, the answer is A3, the same one that takeLoadedRecords will leave in the dictionary.
    // The record is returned without a retain.
    for (auto record = waiting.rbegin(); record != waiting.rend(); ++record) {
        if (record->dictionary == dictionary && record->id == key) {
            return record->data;
        }
    }
    return dictionary->objectForKey(key);
}

void CCArmatureDataManager::removeData(CCDictionary *dictionary, const char *id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (dictionary) {
        // Waiting records must go too, or the next takeLoadedRecords would bring the removed name
        // back.
        dropWaiting(dictionary, text(id));
        dictionary->removeObjectForKey(text(id));
    }
}

void CCArmatureDataManager::dropWaiting(CCDictionary *dictionary, const std::string &id)
{
    // Takes no lock itself, so callers must hold it. Each waiting record owns one reference, which
    // is released as it is erased; erase returns the next position, so the iterator advances only
    // in the other branch.
    for (auto record = waiting.begin(); record != waiting.end();) {
        if (record->dictionary == dictionary && record->id == id) {
            record->data->release();
            record = waiting.erase(record);
        } else {
            ++record;
        }
    }
}

void CCArmatureDataManager::adoptLoadedData(LoadedKind kind, const char *id, CCObject *data,
                                            const char *configFilePath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    CCDictionary *dictionary = kind == kLoadedArmature    ? armatureDatas
                               : kind == kLoadedAnimation ? animationDatas
                                                          : textureDatas;
    std::vector<std::string> CCRelativeData::*list = kind == kLoadedArmature    ? &CCRelativeData::armatures
                                                     : kind == kLoadedAnimation ? &CCRelativeData::animations
                                                                                : &CCRelativeData::textures;
    // The caller's reference to data is taken over on each path: released here, kept by the
    // waiting list, or released once the dictionary has its own.
    if (dictionary == nullptr || data == nullptr) {
        if (data) {
            data->release();
        }
        return;
    }
    const std::string key = text(id);
    (getRelativeData(configFilePath)->*list).push_back(key);
    // Storing under a taken name would make the dictionary let go of the old record on the calling
    // thread, while others may be using it. Such a record waits instead, behind earlier ones of
    // that name.
    bool taken = dictionary->objectForKey(key) != nullptr;
    for (const WaitingRecord &record : waiting) {
        taken = taken || (record.dictionary == dictionary && record.id == key);
    }
    if (taken) {
        waiting.push_back(WaitingRecord{dictionary, key, data});
        return;
    }
    // The record is still this thread's alone: nobody can look it up before the lock is let go.
    dictionary->setObject(data, key);
    data->release();
}

void CCArmatureDataManager::takeLoadedRecords()
{
    std::vector<WaitingRecord> records;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        // The swap and the stores happen under one lock, so a lookup finds each record either
        // waiting or in the dictionary. Stores run in order of arrival, so the latest record of a
        // name wins.
        records.swap(waiting);
        for (WaitingRecord &record : records) {
            record.dictionary->setObject(record.data, record.id);
        }
    }
    // Released outside the lock: a record's last release may run arbitrary destructors.
    for (WaitingRecord &record : records) {
        // Drops the reference taken over by adoptLoadedData. If A2 and A3 both waited under "run",
        // the dictionary now holds A3, and A2 is freed here unless something else retains it.
        record.data->release();
    }
}

void CCArmatureDataManager::addArmatureData(const char *id, CCArmatureData *armatureData,
                                            const char *configFilePath)
{
    addData(armatureDatas, &CCRelativeData::armatures, id, armatureData, configFilePath);
}

CCArmatureData *CCArmatureDataManager::getArmatureData(const char *id)
{
    // The cast is unchecked: it relies on adoptLoadedData being given a kind that matches its
    // record, as the kind alone picks the dictionary.
    return static_cast<CCArmatureData *>(getData(armatureDatas, id));
}

void CCArmatureDataManager::removeArmatureData(const char *id)
{
    removeData(armatureDatas, id);
}

void CCArmatureDataManager::addAnimationData(const char *id, CCAnimationData *animationData,
                                             const char *configFilePath)
{
    addData(animationDatas, &CCRelativeData::animations, id, animationData, configFilePath);
}

CCAnimationData *CCArmatureDataManager::getAnimationData(const char *id)
{
    return static_cast<CCAnimationData *>(getData(animationDatas, id));
}

void CCArmatureDataManager::removeAnimationData(const char *id)
{
    removeData(animationDatas, id);
}

void CCArmatureDataManager::addTextureData(const char *id, CCTextureData *textureData, const char *configFilePath)
{
    addData(textureDatas, &CCRelativeData::textures, id, textureData, configFilePath);
}

CCTextureData *CCArmatureDataManager::getTextureData(const char *id)
{
    return static_cast<CCTextureData *>(getData(textureDatas, id));
}

void CCArmatureDataManager::removeTextureData(const char *id)
{
    removeData(textureDatas, id);
}

// ---- Per-file records ---------------------------------------------------------------------------------------

void CCArmatureDataManager::addRelativeData(const char *configFilePath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // emplace leaves an existing entry alone, so loading a file a second time keeps the names and
    // plists noted the first time.
    relativeDatas.emplace(text(configFilePath), CCRelativeData());
}

CCRelativeData *CCArmatureDataManager::getRelativeData(const char *configFilePath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // An unknown path gets an empty entry, so the result is not null. It points into relativeDatas
    // and dies with the erase in removeArmatureFileInfo, so callers should hold the lock while
    // using it.
    return &relativeDatas[text(configFilePath)];
}

} // namespace extension
} // namespace tern2d
