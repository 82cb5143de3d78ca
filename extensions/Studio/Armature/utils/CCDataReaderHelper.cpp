/*
 * Reads an armature export synchronously and passes decoded records on to the store for
 * synchronous and background reads alike. The file name's extension picks a format reader, which
 * gets the whole content together with a `_DataInfo` context. That context's `request` decides the
 * rest: when null, records and sprite sheets go into the store directly; when set, records are
 * adopted under locks and sheets are queued for the main thread. One static list of accepted paths
 * keeps both kinds of read from loading a path twice.
 */
#include "Studio/Armature/utils/CCDataReaderHelper.h"

#include <algorithm>

#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "Studio/Armature/utils/CCDataReaderSupport.h"
#include "platform/CCFileUtils.h"

namespace tern2d {
namespace extension {

std::vector<std::string> CCDataReaderHelper::s_arrConfigFileList;
CCDataReaderHelper *CCDataReaderHelper::s_DataReaderHelper = nullptr;
std::mutex CCDataReaderHelper::s_addDataMutex;

using readersupport::baseFilePathOf;
using readersupport::extensionOf;

CCDataReaderHelper *CCDataReaderHelper::sharedDataReaderHelper()
{
    if (s_DataReaderHelper == nullptr) {
        s_DataReaderHelper = new CCDataReaderHelper();
    }
    return s_DataReaderHelper;
}

// On the way through purge() the loader is already gone, so this second stop only resets the
// counts.
CCDataReaderHelper::~CCDataReaderHelper()
{
    stopLoading();
}

// Blocks until the loading thread has read everything still queued. The path list is cleared even
// when no reader was ever made.
void CCDataReaderHelper::purge()
{
    s_arrConfigFileList.clear();
    // The scheduled hand-back holds the reader: the loading thread ends and the hand-back goes first.
    stopLoading();
    if (s_DataReaderHelper != nullptr) {
        s_DataReaderHelper->release();
        s_DataReaderHelper = nullptr;
    }
}

// Only makes the path readable again; records already in the store stay there.
void CCDataReaderHelper::removeConfigFile(const char *configFile)
{
    const std::string path = configFile ? configFile : "";
    auto found = std::find(s_arrConfigFileList.rbegin(), s_arrConfigFileList.rend(), path);
    if (found != s_arrConfigFileList.rend()) {
        // A reverse iterator's base() is one past its element, hence the step first: in {a, b, c}
        // with b found, found.base() is c and next(found).base() is b.
        s_arrConfigFileList.erase(std::next(found).base());
    }
}

// Paths are compared as spelled, so two spellings of one file are read twice.
void CCDataReaderHelper::addDataFromFile(const char *filePath)
{
    const std::string path = filePath ? filePath : "";
    if (std::find(s_arrConfigFileList.begin(), s_arrConfigFileList.end(), path) != s_arrConfigFileList.end()) {
        return;
    }
    // Loaded from here on, whatever the read gives, so a failing file is not retried every call.
    s_arrConfigFileList.push_back(path);

    const std::string extension = extensionOf(path);
    void (*reader)(const std::string &, _DataInfo *) = nullptr;
    if (extension == ".xml") {
        reader = &CCDataReaderHelper::addDataFromCache;
    } else if (extension == ".json" || extension == ".ExportJson") {
        reader = &CCDataReaderHelper::addDataFromJsonCache;
    } else if (extension == ".csb") {
        reader = &CCDataReaderHelper::addDataFromBinaryCache;
    }
    // An unknown extension is never opened, yet its path stays listed. The background read
    // differs: it tries such a file as XML.
    if (reader == nullptr) {
        return;
    }

    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path.c_str());
    unsigned long size = 0;
    unsigned char *bytes = CCFileUtils::sharedFileUtils()->getFileData(
        fullPath.c_str(), extension == ".csb" ? "rb" : "r", &size, true);
    // Exactly the bytes read, zeros included: the binary reader needs them all.
    std::string content;
    // A failed read leaves the content empty, and the reader still runs on it.
    if (bytes != nullptr) {
        content.assign(reinterpret_cast<const char *>(bytes), size);
        delete[] bytes;
    }

    // `request` stays null, which marks the read as synchronous for handOver and addSpriteSheets.
    _DataInfo dataInfo;
    dataInfo.fileName = path;
    dataInfo.baseFilePath = baseFilePathOf(path);
    reader(content, &dataInfo);
}

// ---- Handing records to the store ---------------------------------------------------------------------------

namespace {

// A background read hands the record over under the add-data lock, and the store takes over the reader's
// reference under its own lock; a synchronous read stores it and lets its own reference go.
void handOver(CCArmatureDataManager::LoadedKind kind, const std::string &name, CCObject *data, _DataInfo *dataInfo,
              std::mutex &addDataLock)
{
    CCArmatureDataManager *store = CCArmatureDataManager::sharedArmatureDataManager();
    // Lock order: the add-data lock, then the store's own inside adoptLoadedData. The early return
    // skips the release below, because the store now owns that reference.
    if (dataInfo->request != nullptr) {
        std::lock_guard<std::mutex> guard(addDataLock);
        store->adoptLoadedData(kind, name.c_str(), data, dataInfo->fileName.c_str());
        return;
    }
    // The casts are unchecked, so `kind` must match the record's real type.
    switch (kind) {
    case CCArmatureDataManager::kLoadedArmature:
        store->addArmatureData(name.c_str(), static_cast<CCArmatureData *>(data), dataInfo->fileName.c_str());
        break;
    case CCArmatureDataManager::kLoadedAnimation:
        store->addAnimationData(name.c_str(), static_cast<CCAnimationData *>(data), dataInfo->fileName.c_str());
        break;
    case CCArmatureDataManager::kLoadedTexture:
        store->addTextureData(name.c_str(), static_cast<CCTextureData *>(data), dataInfo->fileName.c_str());
        break;
    }
    // Must come last: `name` refers to a member of `data`, which this may free.
    data->release();
}

} // namespace

void CCDataReaderHelper::addArmatureToStore(CCArmatureData *data, _DataInfo *dataInfo)
{
    handOver(CCArmatureDataManager::kLoadedArmature, data->name, data, dataInfo, s_addDataMutex);
}

void CCDataReaderHelper::addAnimationToStore(CCAnimationData *data, _DataInfo *dataInfo)
{
    handOver(CCArmatureDataManager::kLoadedAnimation, data->name, data, dataInfo, s_addDataMutex);
}

void CCDataReaderHelper::addTextureToStore(CCTextureData *data, _DataInfo *dataInfo)
{
    handOver(CCArmatureDataManager::kLoadedTexture, data->name, data, dataInfo, s_addDataMutex);
}

void CCDataReaderHelper::addSpriteSheets(const std::vector<std::string> &sheets, _DataInfo *dataInfo)
{
    // A background read uses the flag copied into its request, since the store's may have changed
    // since.
    const bool autoLoad = dataInfo->request != nullptr
                              ? dataInfo->request->autoLoadSpriteFile
                              : CCArmatureDataManager::sharedArmatureDataManager()->isAutoLoadSpriteFile();
    if (!autoLoad) {
        return;
    }
    for (const std::string &sheet : sheets) {
        const size_t dot = sheet.rfind('.');
        // With base path "anim/", the sheet "hero0.png" gives the stem "hero0", then
        // "anim/hero0.plist" and "anim/hero0.png". The queue holds the bare stem;
        // addDataAsyncCallBack adds the base path.
        const std::string stem = dot == std::string::npos ? sheet : sheet.substr(0, dot);
        if (dataInfo->request != nullptr) {
            // Sheets make textures, which only the main thread may do.
            dataInfo->spriteSheetQueue.push(stem);
        } else {
            const std::string base = dataInfo->baseFilePath + stem;
            CCArmatureDataManager::sharedArmatureDataManager()->addSpriteFrameFromFile(
                (base + ".plist").c_str(), (base + ".png").c_str(), dataInfo->fileName.c_str());
        }
    }
}

} // namespace extension
} // namespace tern2d
