// The audio engine's helpers: its notification centre (which loader threads post to) and the lookup of
// bundle-relative sound paths.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AudioFixtures.h"
#include "fs/AppPaths.h"
#include "openal/CDNotificationCenter.h"
#include "openal/CDSoundEngine.h"
#include "openal/CDUtilities.h"

using namespace TernAudio;
using namespace audiotest;

namespace {

// Posting is synchronous: the handlers have run by the time postNotification returns, so heard can
// be checked on the next line.
TEST(CDNotificationCenterTest, PostReachesTheObserversOfThatNameInOrder)
{
    CDNotificationCenter *center = CDNotificationCenter::defaultCenter();
    std::vector<std::string> heard;
    int a = center->addObserver("test.one", [&heard]() { heard.push_back("a"); });
    int b = center->addObserver("test.two", [&heard]() { heard.push_back("b"); });
    int c = center->addObserver("test.one", [&heard]() { heard.push_back("c"); });
    // An empty name or a null handler registers nothing and returns 0, so 0 can mean "no observer"
    // to a caller that stores ids.
    EXPECT_EQ(center->addObserver("", [&heard]() { heard.push_back("x"); }), 0);
    EXPECT_EQ(center->addObserver("test.one", nullptr), 0);

    center->postNotification("test.one");
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "c"}));
    // Removing an id twice, or one that was never given out, must do nothing. With "a" gone the
    // second post adds just one "c", and the post without observers adds nothing.
    center->removeObserver(a);
    center->removeObserver(a);
    center->removeObserver(12345);
    center->postNotification("test.one");
    center->postNotification("test.none");
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "c", "c"}));
    // The centre is shared and outlives this test, while the handlers hold a reference to the
    // local heard. Left registered, they would dangle.
    center->removeObserver(b);
    center->removeObserver(c);
}

TEST(CDNotificationCenterTest, HandlerMayRemoveItselfAndLaterObserversStillHear)
{
    CDNotificationCenter *center = CDNotificationCenter::defaultCenter();
    int calls = 0, others = 0;
    int self = 0;
    // The handler captures self by reference because the id exists only once addObserver has
    // returned; a copy taken here would still be 0.
    self = center->addObserver("test.self", [&]() {
        ++calls;
        // Removal waits for a call running on another thread, but this call is its own caller and
        // must not be waited for, or the post would hang.
        center->removeObserver(self);
    });
    int other = center->addObserver("test.self", [&others]() { ++others; });
    center->postNotification("test.self");
    center->postNotification("test.self");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(others, 2);
    center->removeObserver(other);
}

TEST(CDNotificationCenterTest, RemovalWaitsForACallInProgressOnAnotherThread)
{
    CDNotificationCenter *center = CDNotificationCenter::defaultCenter();
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    int id = center->addObserver("test.slow", [&]() {
        entered = true;
        // A slow observer: the removal below must wait out these 200 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    });
    std::thread poster([center]() { center->postNotification("test.slow"); });
    // Without this wait the removal could run before the post reaches the handler, and finished
    // would stay false.
    while (!entered) {
        std::this_thread::yield();
    }
    center->removeObserver(id);
    // The handler's captures may go as soon as removal returns.
    EXPECT_TRUE(finished);
    // The thread must be joined before its std::thread object is destroyed, since destroying a
    // joinable one terminates the program.
    poster.join();
}

class BundlePathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdir creates one level at a time, so the parent comes first.
        mkdir(scratch.path("bundle").c_str(), 0755);
        mkdir(scratch.path("bundle/sounds").c_str(), 0755);
        host::AppPaths::set(scratch.path("bundle"), scratch.path("home"));
        writeBytes(scratch.path("bundle/sounds/hit.wav"), waveFile(WaveShape()));
        writeBytes(scratch.path("bundle/top.wav"), waveFile(WaveShape()));
    }
    // The paths are global to the process and must not keep pointing into this test's scratch
    // directory.
    void TearDown() override { host::AppPaths::set("", ""); }

    ScratchDir scratch;
};

TEST_F(BundlePathTest, RelativePathsNameBundleResources)
{
    std::string bundle = host::AppPaths::bundleDir();
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("sounds/hit.wav"), bundle + "sounds/hit.wav");
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("top.wav"), bundle + "top.wav");
    // Not in the bundle, or absolute: unchanged.
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("sounds/miss.wav"), "sounds/miss.wav");
    // The file exists only under sounds/, so a bare name is not searched for in subdirectories.
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("hit.wav"), "hit.wav");
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("/no/such/top.wav"), "/no/such/top.wav");
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("sounds/"), "sounds/");
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath(""), "");

    CDSoundEngine *engine = new CDSoundEngine();
    EXPECT_TRUE(engine->loadBuffer(0, "sounds/hit.wav"));
    EXPECT_TRUE(engine->loadBuffer(1, scratch.path("bundle/top.wav")));
    EXPECT_FALSE(engine->loadBuffer(2, "sounds/miss.wav"));
    engine->release();
}

} // namespace
