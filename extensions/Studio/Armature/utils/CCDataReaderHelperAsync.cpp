// Background reading of armature exports: one loading thread reads and decodes queued exports and adds
// their records to the store; a step scheduled on the main thread hands the finished reads back one a
// frame, loading their sprite sheets there (textures are the main thread's) and reporting progress.
//
// The main thread owns the queues, the locks and the thread: it makes them with the first request and,
// at purge, asks the thread to finish what is queued, joins it and only then frees them. Reference counts
// are not atomic, so the loading thread changes no count the main thread can see: requests and targets are
// retained and released here, and records reach the store through CCArmatureDataManager::adoptLoadedData.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "Studio/Armature/utils/CCDataReaderHelper.h"
#include "Studio/Armature/utils/CCDataReaderSupport.h"
#include "Studio/Json/DictionaryHelper.h"
#include "platform/CCFileUtils.h"
#include "platform/CCThread.h"

namespace tern2d {
namespace extension {

namespace {

struct AsyncLoader
{
    std::mutex requestMutex; // guards `requests`
    std::mutex resultMutex;  // guards `results`
    // The thread sleeps on `sleepCondition` under `sleepMutex`; every signal is given holding it, so no
    // wake-up is lost. Order: sleep lock, then request lock.
    std::mutex sleepMutex;
    std::condition_variable sleepCondition;
    // Keeps the loading thread's file reads apart from the main thread's loading of background sheets.
    std::mutex fileMutex;
    std::deque<_AsyncStruct *> requests;
    std::deque<_DataInfo *> results;
    std::atomic<bool> needQuit{false};
    std::thread thread;
};

// Main thread only, but for the loader's own locked parts.
AsyncLoader *s_loader = nullptr;
unsigned int s_pendingCount = 0; // submitted and not yet handed back
unsigned int s_totalCount = 0;   // submitted since the counts were last reset
CCScheduler *s_scheduler = nullptr; // retained while the hand-back is scheduled on it
CCObject *s_scheduledTarget = nullptr; // the reader the hand-back is scheduled for

float progress()
{
    if (s_totalCount == 0) {
        return 1.0f;
    }
    return static_cast<float>(s_totalCount - s_pendingCount) / static_cast<float>(s_totalCount);
}

ExportFormat formatOf(const std::string &path)
{
    const std::string extension = readersupport::extensionOf(path);
    if (extension == ".json" || extension == ".ExportJson") {
        return FORMAT_JSON;
    }
    if (extension == ".csb") {
        return FORMAT_BINARY;
    }
    // Anything else is tried as XML, which adds nothing unless it is.
    return FORMAT_XML;
}

void unscheduleHandBack()
{
    if (s_scheduler != nullptr) {
        CCScheduler *scheduler = s_scheduler;
        s_scheduler = nullptr;
        scheduler->unscheduleSelector(schedule_selector(CCDataReaderHelper::addDataAsyncCallBack),
                                      s_scheduledTarget);
        s_scheduledTarget = nullptr;
        scheduler->release();
    }
}

void dropRequest(_AsyncStruct *request)
{
    if (request->target) {
        request->target->release();
    }
    delete request;
}

} // namespace

// The loading thread's body: one request a pass, each pass with its own autorelease pool.
void loadData(AsyncLoader *loader)
{
    for (;;) {
        CCThread thread;
        thread.createAutoreleasePool();

        _AsyncStruct *request = nullptr;
        {
            std::unique_lock<std::mutex> sleep(loader->sleepMutex);
            {
                std::lock_guard<std::mutex> lock(loader->requestMutex);
                if (!loader->requests.empty()) {
                    request = loader->requests.front();
                    loader->requests.pop_front();
                }
            }
            if (request == nullptr) {
                if (loader->needQuit) {
                    return;
                }
                loader->sleepCondition.wait(sleep);
                continue;
            }
        }

        // Only a path the main thread resolved to an absolute one is opened; anything else reads as missing.
        if (!request->fullPath.empty()) {
            std::lock_guard<std::mutex> lock(loader->fileMutex);
            unsigned long size = 0;
            unsigned char *bytes = CCFileUtils::sharedFileUtils()->getFileData(
                request->fullPath.c_str(), request->format == FORMAT_BINARY ? "rb" : "r", &size,
                request->descramble);
            if (bytes != nullptr) {
                request->fileContent.assign(reinterpret_cast<const char *>(bytes), size);
                delete[] bytes;
            }
        }

        _DataInfo *dataInfo = new _DataInfo();
        dataInfo->request = request;
        dataInfo->fileName = request->fileName;
        dataInfo->baseFilePath = request->baseFilePath;
        switch (request->format) {
        case FORMAT_JSON:
            CCDataReaderHelper::addDataFromJsonCache(request->fileContent, dataInfo);
            break;
        case FORMAT_BINARY:
            CCDataReaderHelper::addDataFromBinaryCache(request->fileContent, dataInfo);
            break;
        case FORMAT_XML:
            CCDataReaderHelper::addDataFromCache(request->fileContent, dataInfo);
            break;
        }
        // The bytes are not needed any more, and the main thread deletes the request.
        std::string().swap(request->fileContent);

        std::lock_guard<std::mutex> lock(loader->resultMutex);
        loader->results.push_back(dataInfo);
    }
}

void CCDataReaderHelper::addDataFromFileAsync(const char *imagePath, const char *plistPath, const char *filePath,
                                              CCObject *target, SEL_SCHEDULE selector)
{
    const std::string path = filePath ? filePath : "";
    for (const std::string &loaded : s_arrConfigFileList) {
        if (loaded == path) {
            if (target && selector) {
                (target->*selector)(progress());
            }
            return;
        }
    }
    s_arrConfigFileList.push_back(path);

    // The singletons the loading thread reaches for exist before it does: made lazily, they would race.
    CCArmatureDataManager *store = CCArmatureDataManager::sharedArmatureDataManager();
    DictionaryHelper::shareHelper();

    if (s_loader == nullptr) {
        s_loader = new AsyncLoader();
        s_loader->thread = std::thread(loadData, s_loader);
    }
    if (s_pendingCount == 0 && s_scheduler == nullptr) {
        s_scheduler = CCDirector::sharedDirector()->getScheduler();
        s_scheduler->retain();
        s_scheduledTarget = this;
        s_scheduler->scheduleSelector(schedule_selector(CCDataReaderHelper::addDataAsyncCallBack), this, 0, false);
    }
    ++s_pendingCount;
    ++s_totalCount;
    if (target) {
        target->retain();
    }

    _AsyncStruct *request = new _AsyncStruct();
    request->fileName = path;
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathForFilename(path.c_str());
    if (files->isAbsolutePath(fullPath)) {
        request->fullPath = fullPath;
    }
    request->descramble = CCDirector::sharedDirector()->isNeedEncrypt();
    request->baseFilePath = readersupport::baseFilePathOf(path);
    request->target = target;
    request->selector = selector;
    request->autoLoadSpriteFile = store->isAutoLoadSpriteFile();
    request->imagePath = imagePath ? imagePath : "";
    request->plistPath = plistPath ? plistPath : "";
    request->format = formatOf(path);

    {
        std::lock_guard<std::mutex> lock(s_loader->requestMutex);
        s_loader->requests.push_back(request);
    }
    std::lock_guard<std::mutex> sleep(s_loader->sleepMutex);
    s_loader->sleepCondition.notify_one();
}

void CCDataReaderHelper::addDataAsyncCallBack(float)
{
    if (s_loader == nullptr) {
        return;
    }
    _DataInfo *dataInfo = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_loader->resultMutex);
        if (s_loader->results.empty()) {
            return;
        }
        dataInfo = s_loader->results.front();
        s_loader->results.pop_front();
    }
    _AsyncStruct *request = dataInfo->request;
    CCArmatureDataManager *store = CCArmatureDataManager::sharedArmatureDataManager();
    store->takeLoadedRecords();

    // Recorded under no export: the sheets were asked for with the request, not listed by the file.
    if (!request->imagePath.empty() && !request->plistPath.empty()) {
        std::lock_guard<std::mutex> lock(s_loader->fileMutex);
        store->addSpriteFrameFromFile(request->plistPath.c_str(), request->imagePath.c_str(), "");
    }
    while (!dataInfo->spriteSheetQueue.empty()) {
        const std::string base = request->baseFilePath + dataInfo->spriteSheetQueue.front();
        dataInfo->spriteSheetQueue.pop();
        std::lock_guard<std::mutex> lock(s_loader->fileMutex);
        store->addSpriteFrameFromFile((base + ".plist").c_str(), (base + ".png").c_str(), "");
    }

    if (s_pendingCount > 0) {
        --s_pendingCount;
    }
    const bool lastOfBatch = s_pendingCount == 0;
    if (request->target && request->selector) {
        (request->target->*request->selector)(progress());
    }
    // Released whether or not there was a selector to call: the request retained it either way.
    dropRequest(request);
    delete dataInfo;

    // The callback may have purged the reader or made new requests; only an empty batch ends here.
    if (lastOfBatch && s_pendingCount == 0) {
        s_totalCount = 0;
        unscheduleHandBack();
    }
}

void CCDataReaderHelper::stopLoading()
{
    AsyncLoader *loader = s_loader;
    s_loader = nullptr;
    std::deque<_DataInfo *> results;
    if (loader != nullptr) {
        {
            std::lock_guard<std::mutex> sleep(loader->sleepMutex);
            loader->needQuit = true;
            loader->sleepCondition.notify_all();
        }
        if (loader->thread.joinable()) {
            loader->thread.join();
        }
        results.swap(loader->results);
        for (_AsyncStruct *request : loader->requests) {
            dropRequest(request);
        }
        delete loader;
    }
    unscheduleHandBack();
    s_pendingCount = 0;
    s_totalCount = 0;
    // Records the thread read are the store's now; the requests' targets go uncalled.
    if (loader != nullptr) {
        if (CCArmatureDataManager *store = CCArmatureDataManager::sharedArmatureDataManager()) {
            store->takeLoadedRecords();
        }
    }
    for (_DataInfo *dataInfo : results) {
        dropRequest(dataInfo->request);
        delete dataInfo;
    }
}

} // namespace extension
} // namespace tern2d
