#include "Studio/Armature/utils/CCDataReaderHelper.h"

#include <algorithm>

#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

namespace tern2d {
namespace extension {

std::vector<std::string> CCDataReaderHelper::s_arrConfigFileList;
CCDataReaderHelper *CCDataReaderHelper::s_DataReaderHelper = nullptr;
std::mutex CCDataReaderHelper::s_addDataMutex;

namespace {

std::string baseFilePathOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// From the last "." on, dot included; empty when the path has no dot.
std::string extensionOf(const std::string &path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

// Runs `add` under the add-data lock when the context belongs to a background read.
template <class Add> void underAddLock(_DataInfo *dataInfo, std::mutex &lock, Add add)
{
    if (dataInfo->request != nullptr) {
        std::lock_guard<std::mutex> guard(lock);
        add();
    } else {
        add();
    }
}

} // namespace

CCDataReaderHelper *CCDataReaderHelper::sharedDataReaderHelper()
{
    if (s_DataReaderHelper == nullptr) {
        s_DataReaderHelper = new CCDataReaderHelper();
    }
    return s_DataReaderHelper;
}

void CCDataReaderHelper::purge()
{
    s_arrConfigFileList.clear();
    if (s_DataReaderHelper != nullptr) {
        s_DataReaderHelper->release();
        s_DataReaderHelper = nullptr;
    }
}

void CCDataReaderHelper::removeConfigFile(const char *configFile)
{
    const std::string path = configFile ? configFile : "";
    auto found = std::find(s_arrConfigFileList.rbegin(), s_arrConfigFileList.rend(), path);
    if (found != s_arrConfigFileList.rend()) {
        s_arrConfigFileList.erase(std::next(found).base());
    }
}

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
    if (reader == nullptr) {
        return;
    }

    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path.c_str());
    unsigned long size = 0;
    unsigned char *bytes = CCFileUtils::sharedFileUtils()->getFileData(
        fullPath.c_str(), extension == ".csb" ? "rb" : "r", &size, true);
    // Exactly the bytes read, zeros included: the binary reader needs them all.
    std::string content;
    if (bytes != nullptr) {
        content.assign(reinterpret_cast<const char *>(bytes), size);
        delete[] bytes;
    }

    _DataInfo dataInfo;
    dataInfo.fileName = path;
    dataInfo.baseFilePath = baseFilePathOf(path);
    reader(content, &dataInfo);
}

// ---- Handing records to the store ---------------------------------------------------------------------------

void CCDataReaderHelper::addArmatureToStore(CCArmatureData *data, _DataInfo *dataInfo)
{
    underAddLock(dataInfo, s_addDataMutex, [&] {
        CCArmatureDataManager::sharedArmatureDataManager()->addArmatureData(data->name.c_str(), data,
                                                                            dataInfo->fileName.c_str());
    });
    data->release();
}

void CCDataReaderHelper::addAnimationToStore(CCAnimationData *data, _DataInfo *dataInfo)
{
    underAddLock(dataInfo, s_addDataMutex, [&] {
        CCArmatureDataManager::sharedArmatureDataManager()->addAnimationData(data->name.c_str(), data,
                                                                             dataInfo->fileName.c_str());
    });
    data->release();
}

void CCDataReaderHelper::addTextureToStore(CCTextureData *data, _DataInfo *dataInfo)
{
    underAddLock(dataInfo, s_addDataMutex, [&] {
        CCArmatureDataManager::sharedArmatureDataManager()->addTextureData(data->name.c_str(), data,
                                                                           dataInfo->fileName.c_str());
    });
    data->release();
}

void CCDataReaderHelper::addSpriteSheets(const std::vector<std::string> &sheets, _DataInfo *dataInfo)
{
    const bool autoLoad = dataInfo->request != nullptr
                              ? dataInfo->request->autoLoadSpriteFile
                              : CCArmatureDataManager::sharedArmatureDataManager()->isAutoLoadSpriteFile();
    if (!autoLoad) {
        return;
    }
    for (const std::string &sheet : sheets) {
        const size_t dot = sheet.rfind('.');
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

// ---- Formats read by later work -----------------------------------------------------------------------------

void CCDataReaderHelper::addDataFromCache(const std::string &, _DataInfo *dataInfo)
{
    CCLog("CCDataReaderHelper::addDataFromCache: XML armature exports are not read yet; \"%s\" adds nothing",
          dataInfo ? dataInfo->fileName.c_str() : "");
}

void CCDataReaderHelper::addDataFromBinaryCache(const std::string &, _DataInfo *dataInfo)
{
    CCLog("CCDataReaderHelper::addDataFromBinaryCache: binary armature exports are not read yet; \"%s\" adds "
          "nothing",
          dataInfo ? dataInfo->fileName.c_str() : "");
}

} // namespace extension
} // namespace tern2d
