// Background loading of armature exports on the headless director with its manual clock: frames are
// stepped until the callbacks come (or a bounded number of frames passed). The loading thread works in
// real time, so the stepping yields briefly between frames; nothing here asserts a duration.
//
// These tests also run under ThreadSanitizer (VANTOR_TSAN): what they check with values, the race
// detector checks for the loading thread's shared state.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "ArmatureTestSupport.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/StudioWriter.h"

using namespace tern2d;
using namespace tern2d::extension;
using namespace armaturetest;

namespace {

// Logs each progress callback with the frame it came in.
class ProgressLog : public CCObject
{
public:
    // The thread id is stored so a test can compare it with the fixture's mainThread and show that
    // the callback did not run on the loading thread.
    struct Call
    {
        float progress;
        // Value of the fixture's counter at the time of the call. 0 means the callback came before
        // stepUntil advanced a frame, that is, from inside the submitting call itself.
        int frame;
        std::thread::id thread;
    };

    // The call is recorded before check runs, so a check that purges the store still leaves its
    // own callback in the log for stepUntil to see.
    void onProgress(float progress)
    {
        calls.push_back({progress, *frameNumber, std::this_thread::get_id()});
        if (check)
            check();
    }

    std::vector<Call> calls;
    // Points at the fixture's counter and is not owned. newLog sets it; onProgress dereferences it
    // without a null test, so a log made any other way must set it first.
    const int *frameNumber = nullptr;
    // Optional hook run inside the callback, for looking at or changing state at the exact moment
    // of delivery.
    std::function<void()> check;
};

// Reads in binary so that PNG data survives unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string fileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns the logs and the scratch directory of a test. Each test begins and ends with a purge of the
// armature store, so records and pending requests do not carry over into the next one.
class ArmatureAsyncLoadingTest : public controltest::ControlSceneTest
{
protected:
    void SetUp() override
    {
        controltest::ControlSceneTest::SetUp();
        CCArmatureDataManager::purge();
        mainThread = std::this_thread::get_id();
    }
    void TearDown() override
    {
        // Purging comes first because requests still in flight hold references to their logs. Once
        // those are given back, the release below drops the fixture's own reference.
        CCArmatureDataManager::purge();
        for (ProgressLog *log : logs)
            log->release();
        // The directory exists only if writeFile was called, and it goes after the purge so that
        // no pending request still needs its files.
        if (!scratch.empty())
            std::filesystem::remove_all(scratch);
        controltest::ControlSceneTest::TearDown();
    }

    CCArmatureDataManager *store() { return CCArmatureDataManager::sharedArmatureDataManager(); }

    // The log starts with the one reference from new, which belongs to the fixture until TearDown.
    // Tests therefore read a retain count of 1 as "nobody else holds it" and 2 as "a request holds
    // it".
    ProgressLog *newLog()
    {
        ProgressLog *log = new ProgressLog();
        log->frameNumber = &frameNumber;
        logs.push_back(log);
        return log;
    }
    // Goes straight to the reader helper with an empty image and plist, so no sheet is named. A
    // null log also passes a null selector; a target without a selector needs a direct call to the
    // helper.
    void submit(const std::string &path, ProgressLog *log)
    {
        CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFileAsync(
            "", "", path.c_str(), log, log ? schedule_selector(ProgressLog::onProgress) : nullptr);
    }

    // Steps frames until `done` holds or the frame limit passes; false on the limit.
    bool stepUntil(const std::function<bool()> &done, int limit = 3000)
    {
        // The condition is tested before stepping, so one that already holds costs no frame. With
        // the default limit the loop sleeps at least 3000 x 0.5 ms = 1.5 s before it gives up.
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            // Advanced before the frame runs, so a callback in the first stepped frame records 1
            // and never 0.
            ++frameNumber;
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // A last look, because a callback delivered in the final frame comes after that
        // iteration's test.
        return done();
    }
    // Captures the pointer by value and tests with >=, so extra calls also satisfy it. Tests that
    // need exactly one call check the size themselves.
    static std::function<bool()> called(ProgressLog *log, size_t times = 1)
    {
        return [log, times] { return log->calls.size() >= times; };
    }

    // A file in a directory of this test's own.
    std::string writeFile(const std::string &name, const std::string &bytes)
    {
        // The first call makes the directory and later calls share it, so files that refer to each
        // other can lie side by side.
        if (scratch.empty()) {
            // mkdtemp overwrites the six X characters in place, which is why the pattern is a
            // modifiable string and is kept as the result.
            std::string pattern = "/tmp/armature-async-XXXXXX";
            EXPECT_NE(mkdtemp(pattern.data()), nullptr);
            scratch = pattern;
        }
        const std::string path = scratch + "/" + name;
        // The name may contain a folder, as in "pack/hero0.plist", which has to exist before the
        // stream can create the file.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before the path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Counts the frames stepped by stepUntil; direct calls to frame() do not change it.
    int frameNumber = 0;
    std::thread::id mainThread;
    std::vector<ProgressLog *> logs;
    std::string scratch;
};

TEST_F(ArmatureAsyncLoadingTest, ExportsSubmittedInOneFrameCallBackOnLaterFramesInOrder)
{
    ProgressLog *first = newLog(), *second = newLog(), *third = newLog();
    submit(fixture("v01.ExportJson"), first);
    submit(fixture("v05.json"), second);
    submit(fixture("xml/dragon.xml"), third);
    EXPECT_TRUE(first->calls.empty());
    // Waiting for the last submission is enough, since results come back in order of submission;
    // the asserts below confirm that the earlier two were called by then.
    ASSERT_TRUE(stepUntil(called(third)));

    ASSERT_EQ(first->calls.size(), 1u);
    ASSERT_EQ(second->calls.size(), 1u);
    // Progress is the number of requests handed back over the number submitted in the batch: 1/3,
    // 2/3, then 3/3.
    EXPECT_FLOAT_EQ(first->calls[0].progress, 1.0f / 3);
    EXPECT_FLOAT_EQ(second->calls[0].progress, 2.0f / 3);
    EXPECT_FLOAT_EQ(third->calls[0].progress, 1.0f);
    // One result a frame, none in the frame of submission.
    EXPECT_GT(first->calls[0].frame, 0);
    EXPECT_LT(first->calls[0].frame, second->calls[0].frame);
    EXPECT_LT(second->calls[0].frame, third->calls[0].frame);
    for (ProgressLog *log : {first, second, third})
        EXPECT_EQ(log->calls[0].thread, mainThread);
    EXPECT_NE(store()->getArmatureData("v01"), nullptr);
    EXPECT_NE(store()->getAnimationData("v05"), nullptr);
    EXPECT_NE(store()->getTextureData("body.png"), nullptr);
    EXPECT_NE(store()->getAnimationData("dragon"), nullptr);
    // Recorded under each export's path, as the synchronous read records them.
    EXPECT_EQ(store()->getRelativeDatas().at(fixture("xml/dragon.xml")).armatures,
              std::vector<std::string>{"dragon"});

    // The batch is over: a new request is a batch of its own.
    ProgressLog *later = newLog();
    submit(fixture("v10.ExportJson"), later);
    ASSERT_TRUE(stepUntil(called(later)));
    EXPECT_FLOAT_EQ(later->calls[0].progress, 1.0f);
}

TEST_F(ArmatureAsyncLoadingTest, ALoadedExportCallsBackAtOnceWithTheBatchProgress)
{
    const std::string loaded = fixture("v01.ExportJson");
    // The synchronous read makes the path count as loaded before any request is queued.
    store()->addArmatureFileInfo(loaded.c_str());
    ProgressLog *idle = newLog();
    submit(loaded, idle);
    ASSERT_EQ(idle->calls.size(), 1u);
    EXPECT_EQ(idle->calls[0].frame, 0);
    EXPECT_FLOAT_EQ(idle->calls[0].progress, 1.0f);
    EXPECT_EQ(idle->retainCount(), 1u); // not retained for a call made at once

    std::vector<ProgressLog *> batch;
    for (const char *name : {"v05.json", "v10.ExportJson", "v11.ExportJson", "xml/dragon.xml"}) {
        batch.push_back(newLog());
        submit(fixture(name), batch.back());
    }
    // Stops right after the second of four results, as one frame delivers one result. The batch
    // then stands at 2/4, the 0.5 expected below.
    ASSERT_TRUE(stepUntil(called(batch[1])));
    ProgressLog *halfway = newLog();
    submit(loaded, halfway);
    ASSERT_EQ(halfway->calls.size(), 1u);
    EXPECT_FLOAT_EQ(halfway->calls[0].progress, 0.5f);
    ASSERT_TRUE(stepUntil(called(batch[3])));
    // The request answered at once did not join the batch: had it been counted, the last result
    // would report 4/5 here.
    EXPECT_FLOAT_EQ(batch[3]->calls[0].progress, 1.0f);
}

TEST_F(ArmatureAsyncLoadingTest, RequestsWithoutTargetOrSelectorStillLoadAndLetTheirTargetGo)
{
    ProgressLog *noSelector = newLog(), *last = newLog();
    submit(fixture("v01.ExportJson"), nullptr);
    // Called directly because submit cannot pass a target together with a null selector.
    CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFileAsync("", "", fixture("v05.json").c_str(),
                                                                       noSelector, nullptr);
    EXPECT_EQ(noSelector->retainCount(), 2u); // held while in flight
    submit(fixture("v11.ExportJson"), last);
    // The two requests before this one have no callback to wait for, so the last one marks the end
    // of the batch.
    ASSERT_TRUE(stepUntil(called(last)));
    // 3/3: requests that call nobody still count toward the progress.
    EXPECT_FLOAT_EQ(last->calls[0].progress, 1.0f);
    EXPECT_NE(store()->getArmatureData("v01"), nullptr);
    EXPECT_NE(store()->getArmatureData("v05"), nullptr);
    EXPECT_TRUE(noSelector->calls.empty());
    EXPECT_EQ(noSelector->retainCount(), 1u);
}

TEST_F(ArmatureAsyncLoadingTest, MissingFilesAreHandedBackWithoutData)
{
    ProgressLog *absent = newLog(), *relative = newLog(), *present = newLog();
    // Written so that the scratch directory exists; cutting this path at its last slash gives a
    // real folder in which the requested export is absent.
    const std::string folder = writeFile("present.json", "{}");
    submit(folder.substr(0, folder.rfind('/')) + "/none.ExportJson", absent);
    submit("no/such/relative.json", relative);
    submit(fixture("v01.ExportJson"), present);
    ASSERT_TRUE(stepUntil(called(present)));
    // A missing file takes its place in the batch and is called back like the others. at() throws
    // if the callback never came, where [] would read past the end.
    EXPECT_FLOAT_EQ(absent->calls.at(0).progress, 1.0f / 3);
    EXPECT_FLOAT_EQ(relative->calls.at(0).progress, 2.0f / 3);
    EXPECT_FLOAT_EQ(present->calls.at(0).progress, 1.0f);
    EXPECT_EQ(store()->getArmatureDatas()->count(), 1u);
}

TEST_F(ArmatureAsyncLoadingTest, NamesAreResolvedOnTheMainThreadWhenQueued)
{
    // The loading thread opens absolute paths only; a name found through the search paths was resolved
    // when it was queued, and the records are still listed under the name as passed.
    const std::string root = fixture("");
    CCFileUtils::sharedFileUtils()->addSearchPath(root.c_str());
    ProgressLog *log = newLog();
    submit("v05.json", log);
    // Removed before any frame is stepped, so a lookup put off until the hand-back would no longer
    // find the name.
    CCFileUtils::sharedFileUtils()->removeSearchPath(root.c_str());
    ASSERT_TRUE(stepUntil(called(log)));
    EXPECT_NE(store()->getArmatureData("v05"), nullptr);
    EXPECT_EQ(store()->getRelativeDatas().at("v05.json").armatures, std::vector<std::string>{"v05"});
}

TEST_F(ArmatureAsyncLoadingTest, ListedSheetsLoadOnTheMainThreadInTheHandBackFrame)
{
    CCSpriteFrameCache *frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    const std::string hero = fixture("anim/hero.ExportJson");
    ProgressLog *log = newLog();
    bool sheetAtCallback = false;
    // Captures locals by reference, so the callback has to come while this test body is still
    // running.
    log->check = [&] { sheetAtCallback = frames->spriteFrameByName("hero0/head.png") != nullptr; };
    store()->addArmatureFileInfoAsync(hero.c_str(), log, schedule_selector(ProgressLog::onProgress));

    bool sheetEarly = false;
    ASSERT_TRUE(stepUntil([&] {
        // Tested between frames and latched: a sheet seen in the cache while the callback is still
        // outstanding makes this true for good.
        sheetEarly = sheetEarly || (log->calls.empty() && frames->spriteFrameByName("hero0/head.png"));
        return !log->calls.empty();
    }));
    EXPECT_FALSE(sheetEarly);
    EXPECT_TRUE(sheetAtCallback);
    EXPECT_EQ(log->calls[0].thread, mainThread);
    // Recorded under no export, not under the export's path.
    EXPECT_EQ(store()->getRelativeDatas().at("").plistFiles,
              std::vector<std::string>{fixture("anim/hero0.plist")});
    EXPECT_TRUE(store()->getRelativeDatas().at(hero).plistFiles.empty());
    EXPECT_NE(store()->getArmatureData("hero"), nullptr);
}

TEST_F(ArmatureAsyncLoadingTest, EachRequestKeepsItsOwnAutoLoadFlag)
{
    const std::string hero = fixture("anim/hero.ExportJson");
    const std::string knight = fixture("anim/knight.ExportJson");
    const std::string knightPlist = fixture("anim/knight1.plist");
    ProgressLog *heroLog = newLog(), *knightLog = newLog();
    store()->addArmatureFileInfoAsync(hero.c_str(), heroLog, schedule_selector(ProgressLog::onProgress));
    // This overload names a sheet of its own, which turns automatic loading off for this request,
    // while the hero's request above relies on the sheets its export lists.
    store()->addArmatureFileInfoAsync(fixture("anim/knight1.png").c_str(), knightPlist.c_str(), knight.c_str(),
                                      knightLog, schedule_selector(ProgressLog::onProgress));
    // The shared flag already shows the later request's setting while both are pending. The hero's
    // listed sheet still loads afterwards, so the flag was taken per request when it was queued.
    EXPECT_FALSE(store()->isAutoLoadSpriteFile());
    ASSERT_TRUE(stepUntil(called(knightLog)));
    // The hero's listed sheet, then the knight's own sheet; the knight's listed sheets are not read.
    EXPECT_EQ(store()->getRelativeDatas().at("").plistFiles,
              (std::vector<std::string>{fixture("anim/hero0.plist"), knightPlist}));
    EXPECT_NE(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("knight1/gem.png"), nullptr);
}

TEST_F(ArmatureAsyncLoadingTest, OtherExtensionsAreReadAsXmlInTheBackgroundOnly)
{
    const std::string foo = writeFile("dragon.foo", fileText(fixture("xml/dragon.xml")));
    store()->addArmatureFileInfo(foo.c_str());
    EXPECT_EQ(store()->getArmatureData("dragon"), nullptr);
    // The path is removed again so that the request below does not meet one that counts as loaded,
    // which would be called back at once without a read.
    store()->removeArmatureFileInfo(foo.c_str());

    ProgressLog *log = newLog();
    store()->addArmatureFileInfoAsync(foo.c_str(), log, schedule_selector(ProgressLog::onProgress));
    ASSERT_TRUE(stepUntil(called(log)));
    EXPECT_NE(store()->getArmatureData("dragon"), nullptr);
    EXPECT_NE(store()->getAnimationData("dragon"), nullptr);
}

TEST_F(ArmatureAsyncLoadingTest, BinaryExportsLoadWithTheirSheetListUpToAnEmptyEntry)
{
    // Both sheets are placed beside the export, since its list names them relative to its own
    // folder. knight1 is really there, so its absence from the result comes from the empty entry
    // and not from a missing file.
    for (const char *file : {"hero0.plist", "hero0.png", "knight1.plist", "knight1.png"})
        writeFile(std::string("pack/") + file, fileText(fixture(std::string("anim/") + file)));
    testsupport::StudioWriter writer;
    writer.compress = true;
    const testsupport::StudioContainer container = writer.write(std::string(
        R"({"armature_data": [{"classname": "A", "version": 1.1, "name": "packed", "bone_data": [{"name": "b"}]}],
            "config_file_path": ["hero0.png", "", "knight1.png"]})"));
    const std::string path =
        writeFile("pack/packed.csb", std::string(container.bytes.begin(), container.bytes.end()));

    ProgressLog *log = newLog();
    store()->addArmatureFileInfoAsync(path.c_str(), log, schedule_selector(ProgressLog::onProgress));
    ASSERT_TRUE(stepUntil(called(log)));
    ASSERT_NE(store()->getArmatureData("packed"), nullptr);
    EXPECT_NE(store()->getArmatureData("packed")->getBoneData("b"), nullptr);
    // The list is "hero0.png", "", "knight1.png": reading ends at the second entry, which leaves
    // one plist.
    EXPECT_EQ(store()->getRelativeDatas().at("").plistFiles, std::vector<std::string>{scratch + "/pack/hero0.plist"});
}

TEST_F(ArmatureAsyncLoadingTest, PurgeWithRequestsPendingEndsTheThreadAndReleasesTargetsUncalled)
{
    std::vector<ProgressLog *> pending;
    for (const char *name : {"v01.ExportJson", "v05.json", "xml/dragon.xml"}) {
        pending.push_back(newLog());
        submit(fixture(name), pending.back());
    }
    // No frame has been stepped since the submissions, so none of the three can have been handed
    // back yet.
    CCArmatureDataManager::purge();
    for (ProgressLog *log : pending) {
        EXPECT_EQ(log->retainCount(), 1u);
    }
    // Gives a late delivery the chance to show itself before the logs are checked for calls.
    for (int i = 0; i < 5; ++i)
        frame();
    for (ProgressLog *log : pending)
        EXPECT_TRUE(log->calls.empty());

    // A new request starts a new thread; a purge from inside a callback leaves nothing behind either.
    ProgressLog *again = newLog(), *dropped = newLog();
    // The purge runs while the first result is being delivered and the second request is still
    // queued; the second must lose its target reference without being called.
    again->check = [] { CCArmatureDataManager::purge(); };
    submit(fixture("v01.ExportJson"), again);
    submit(fixture("v05.json"), dropped);
    ASSERT_TRUE(stepUntil(called(again)));
    // 1/2: the progress was worked out over both requests before the callback purged them.
    EXPECT_FLOAT_EQ(again->calls[0].progress, 0.5f);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_TRUE(dropped->calls.empty());
    EXPECT_EQ(dropped->retainCount(), 1u);

    ProgressLog *third = newLog();
    submit(fixture("v01.ExportJson"), third);
    ASSERT_TRUE(stepUntil(called(third)));
    EXPECT_NE(store()->getArmatureData("v01"), nullptr);
}

TEST_F(ArmatureAsyncLoadingTest, ARecordReplacedByABackgroundReadIsReleasedOnTheMainThread)
{
    store()->addArmatureFileInfo(fixture("v01.ExportJson").c_str());
    CCArmatureData *old = store()->getArmatureData("v01");
    ASSERT_NE(old, nullptr);
    old->retain(); // as an armature built from it would

    // Same contents under another path: the path is not yet loaded, so it is read, but its
    // armature is again called "v01" and replaces the stored record.
    const std::string copy = writeFile("copy.ExportJson", fileText(fixture("v01.ExportJson")));
    ProgressLog *log = newLog();
    submit(copy, log);
    // The main thread keeps using the record it holds while the copy is read.
    ASSERT_TRUE(stepUntil([&] {
        // Changes the reference count on the main thread during the background read, so that a
        // release of the old record on the loading thread would show up as a data race.
        old->retain();
        old->release();
        // The name must resolve in every frame, with the old record or the new one, and never be
        // empty in between.
        EXPECT_NE(store()->getArmatureData("v01"), nullptr);
        return !log->calls.empty();
    }));
    CCArmatureData *replacement = store()->getArmatureData("v01");
    EXPECT_NE(replacement, old);
    EXPECT_EQ(replacement->retainCount(), 1u);
    EXPECT_EQ(old->retainCount(), 1u); // the store let it go
    // Drops the test's own, last reference. After this the old pointer must not be dereferenced.
    old->release();
    EXPECT_EQ(store()->getArmatureDatas()->objectForKey("v01"), replacement);

    // Removing the copy's file removes the name, as for a synchronous read.
    store()->removeArmatureFileInfo(copy.c_str());
    EXPECT_EQ(store()->getArmatureData("v01"), nullptr);
}

} // namespace
