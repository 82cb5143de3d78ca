// The sound menu item and its editor loader: activation runs the item's selector and then plays the first
// of res/sound/btn/<n>.wav, .mp3 and .ogg found through the search paths (the .ogg path when none is),
// tried on the real audio engine over OpenAL's silent output; "mSoundId" in an editor document.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CCBReader/CCBReader.h"
#include "CCBReader/CCData.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "CCDirector.h"
#include "CCSoundMenuItemImage.h"
#include "CCSoundMenuItemImageLoader.h"
#include "SimpleAudioEngine.h"
#include "cocoa/CCArray.h"
#include "dispatch/MainQueue.h"
#include "menu_nodes/CCMenu.h"
#include "openal/CDAudioSession.h"
#include "openal/CDSoundEngine.h"
#include "platform/CCFileUtils.h"
#include "support/CCBWriter.h"
#include "support/HeadlessDirector.h"

using namespace tern2d;
using namespace tern2d::extension;
using testsupport::CCBWriter;

namespace {

// A short 440 Hz tone in the format the name's extension asks for.
void writeTone(const std::string &path)
{
    // extension() keeps the leading dot, so the comparisons below name ".wav" and ".mp3". Any
    // other name, .ogg included, is written as Ogg Vorbis.
    const std::string extension = std::filesystem::path(path).extension();
    SF_INFO info = {};
    info.channels = 1;
    info.samplerate = 8000;
    info.format = extension == ".wav"   ? SF_FORMAT_WAV | SF_FORMAT_PCM_16
                  : extension == ".mp3" ? SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III
                                        : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    // ASSERT_NE can be used here because the function returns void. When it fails it leaves
    // writeTone alone, not the calling test, which runs on with the failure recorded.
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    // 800 samples at 8000 Hz last a tenth of a second, which holds 44 periods of the tone. The
    // factor 0.5 keeps the samples well inside the -1 to 1 range of float audio.
    std::vector<float> samples(800);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(i) / 8000.0));
    }
    EXPECT_EQ(sf_writef_float(file, samples.data(), sf_count_t(samples.size())), sf_count_t(samples.size()));
    // Closing completes the file on disk, so it has to happen before the audio engine is asked to
    // open the path.
    EXPECT_EQ(sf_close(file), 0);
}

// Receives the item's selector.
class Target : public CCObject
{
public:
    // The log is borrowed, not owned: it has to outlive the target.
    explicit Target(std::vector<std::string> *log) : log(log) {}
    // Writes into the same vector as the fixture's sound player, so one comparison shows both what
    // happened and in which order.
    void onTap(CCObject *) { log->push_back("selector"); }
    std::vector<std::string> *log;
};

// Each test works in a scratch directory of its own that serves as the search path. The item's
// sound player is replaced by one that records the path and then passes it to the real engine, so
// a test can check the chosen file (log) apart from whether it could be played (soundIds).
class SoundMenuItemTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        host::MainQueue::shared().bindToCurrentThread();
        TernAudio::CDAudioSession::sharedInstance().resetSimulation();
        // mkdtemp overwrites the six X characters in place with the name it picked, so this has to
        // be a writable array and not a pointer to a literal.
        char pattern[] = "/tmp/soundmenuitemXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = std::string(pattern) + "/";
        std::filesystem::create_directories(root + "res/sound/btn");
        // Dropping the shared file utilities first keeps search paths and lookups of an earlier
        // test out of this one.
        CCFileUtils::purgeFileUtils();
        CCFileUtils::sharedFileUtils()->setSearchPaths({root});
        // What each activation hands to the audio engine, and what the engine answered.
        CCSoundMenuItemImage::setSoundPlayer([this](const std::string &path) {
            // The path is logged before the engine is asked, so the entry is there even when
            // playing fails.
            log.push_back("sound " + path);
            // One id is stored per "sound" entry, in the same order.
            soundIds.push_back(TernAudio::SimpleAudioEngine::sharedEngine()->playEffect(path.c_str()));
        });
    }
    void TearDown() override
    {
        // The player captures this fixture, so it has to be taken off before the fixture is
        // destroyed.
        CCSoundMenuItemImage::setSoundPlayer(nullptr);
        // The engine ends before remove_all deletes the directory that its sound files came from.
        TernAudio::SimpleAudioEngine::end();
        CCFileUtils::purgeFileUtils();
        host::MainQueue::shared().clear();
        std::filesystem::remove_all(root);
        HeadlessDirectorTest::TearDown();
    }

    // Expects the btn directory to exist already: SetUp creates it, and the case loop below
    // creates it again after wiping it.
    void present(const std::vector<std::string> &names)
    {
        for (const std::string &name : names) {
            writeTone(root + "res/sound/btn/" + name);
        }
    }

    // Ends in a slash, so relative paths can be appended directly.
    std::string root;
    std::vector<std::string> log;
    std::vector<unsigned int> soundIds;
};

// The engine reports failure through two special ids, one for a sound it cannot play and one for
// having no free source; any other id counts as playing.
bool playable(unsigned int soundId)
{
    return soundId != TernAudio::kCDSoundIdNotPlayable && soundId != TernAudio::kCDSoundIdNoSource;
}

TEST_F(SoundMenuItemTest, ANewItemIsAnImageItemWithoutImagesAndSoundOne)
{
    CCSoundMenuItemImage *item = CCSoundMenuItemImage::create();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mSoundId, 1);
    EXPECT_EQ(item->getNormalImage(), nullptr);
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_TRUE(item->isEnabled());
    // The file is written after the item was created, so the test passes only if the path is
    // looked up on activation. No target is set either: the sound does not depend on having a
    // selector.
    present({"1.wav"});
    item->activate();
    EXPECT_EQ(log, (std::vector<std::string>{"sound res/sound/btn/1.wav"}));
}

TEST_F(SoundMenuItemTest, ActivationPlaysTheFirstSoundFileFoundAfterTheSelector)
{
    struct Case
    {
        std::vector<std::string> files;
        int soundId;
        const char *played; // null: silent
        bool plays;         // the audio engine could play it
    };
    // A number without files does not borrow those of another: 12 with only 0.wav present gives
    // 12.ogg, which cannot be played. For negative numbers the sign alone decides: -5 stays silent
    // although -5.wav exists, and the selector still runs.
    const Case cases[] = {
        {{"0.wav", "0.mp3", "0.ogg"}, 0, "res/sound/btn/0.wav", true},
        {{"0.mp3"}, 0, "res/sound/btn/0.mp3", true},
        {{"0.mp3", "0.ogg"}, 0, "res/sound/btn/0.mp3", true},
        {{"0.ogg"}, 0, "res/sound/btn/0.ogg", true},
        // Nothing there: the engine is still asked, for the .ogg path, and cannot play it.
        {{}, 0, "res/sound/btn/0.ogg", false},
        {{"0.wav"}, 12, "res/sound/btn/12.ogg", false},
        {{"0.wav", "12.wav"}, 12, "res/sound/btn/12.wav", true},
        {{"0.wav"}, -1, nullptr, false},
        {{"0.wav", "-5.wav"}, -5, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.soundId);
        // Files of the previous case must go. Otherwise the second case, which expects 0.mp3,
        // would still find 0.wav from the first, and .wav is preferred.
        std::filesystem::remove_all(root + "res/sound/btn");
        std::filesystem::create_directories(root + "res/sound/btn");
        present(c.files);
        // The files changed behind the file utilities' back, so lookups remembered from the
        // previous case have to be forgotten.
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        log.clear();
        soundIds.clear();

        Target target(&log);
        CCSoundMenuItemImage *item = CCSoundMenuItemImage::create();
        item->setTarget(&target, menu_selector(Target::onTap));
        item->mSoundId = c.soundId;
        item->activate();
        // A silent case has no sound id to look at, and a null c.played must not reach the
        // std::string built below.
        if (!c.played) {
            EXPECT_EQ(log, (std::vector<std::string>{"selector"}));
            continue;
        }
        EXPECT_EQ(log, (std::vector<std::string>{"selector", std::string("sound ") + c.played}));
        // Has to be an ASSERT, since the next line reads soundIds[0].
        ASSERT_EQ(soundIds.size(), 1u);
        EXPECT_EQ(playable(soundIds[0]), c.plays) << std::hex << soundIds[0];
        // The static lookup must name the same file as the activation did. It runs while the files
        // of this case are still in place.
        EXPECT_EQ(CCSoundMenuItemImage::soundPathFor(c.soundId), c.played);
    }
}

TEST_F(SoundMenuItemTest, ActivatingADisabledItemSoundsWithoutTheSelector)
{
    present({"1.wav"});
    Target target(&log);
    CCSoundMenuItemImage *item = CCSoundMenuItemImage::create();
    item->setTarget(&target, menu_selector(Target::onTap));
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(log, (std::vector<std::string>{"sound res/sound/btn/1.wav"}))
        << "a menu never activates a disabled item; activated directly, only its selector is skipped";
}

// Takes the item out of its parent, its only owner.
class Remover : public CCObject
{
public:
    // The sender is the item being activated, so this drops the parent's reference in the middle
    // of activate(), which must still be able to read the sound number afterwards.
    void onTap(CCObject *sender) { static_cast<CCNode *>(sender)->removeFromParentAndCleanup(true); }
};

TEST_F(SoundMenuItemTest, ASelectorThatRemovesTheItemStillLetsItSound)
{
    present({"2.ogg"});
    CCNode *parent = CCNode::create();
    // The parent has to survive the frame() below, which empties the autorelease pool; the release
    // at the end matches this retain.
    parent->retain();
    Remover remover;
    CCSoundMenuItemImage *item = CCSoundMenuItemImage::create();
    item->setTarget(&remover, menu_selector(Remover::onTap));
    item->mSoundId = 2;
    parent->addChild(item);
    frame(); // the autorelease pool lets go: the parent alone holds the item
    // Guards the test itself: any further reference would keep the item alive through the removal,
    // and the check would prove nothing.
    ASSERT_EQ(item->retainCount(), 1u);
    // The item may be gone once this returns, so the checks below go through the parent and the
    // log and not through item.
    item->activate();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"sound res/sound/btn/2.ogg"}));
    parent->release();
}

// Makes plain image items for "CCSoundMenuItemImage" records: the sound property must leave them alone.
class ImposterLoader : public CCSoundMenuItemImageLoader
{
protected:
    // Only node creation is replaced. The inherited property handling still receives "mSoundId",
    // now for a node that has no such field, so it has to check the node's type before writing.
    CCNode *createCCNode(CCNode *, CCBReader *) override { return CCMenuItemImage::create(); }
};

TEST_F(SoundMenuItemTest, TheEditorLoaderSetsTheSoundNumberOnSoundItemsOnly)
{
    CCNodeLoaderLibrary *library = new CCNodeLoaderLibrary();
    library->registerDefaultCCNodeLoaders();
    library->registerCCNodeLoader("CCSoundMenuItemImage", CCSoundMenuItemImageLoader::loader());
    CCNodeLoader *imposter = new ImposterLoader();
    library->registerCCNodeLoader("Imposter", imposter);
    // The test gives up its own reference here; from now on the loader lives through the library.
    imposter->release();

    CCBWriter w;
    // The 3 after the menu's empty property list is its child count. Each child below gives its
    // number of properties, then that many prop() calls, then a child count of 0; a count that
    // does not match would shift the reading of everything behind it.
    w.u(0).s(-1).node("CCMenu").u(0).props(0).u(3);
    w.node("CCSoundMenuItemImage").u(0).props(2);
    w.prop(testsupport::kCCBInteger, "mSoundId").s(4);
    w.prop(testsupport::kCCBInteger, "tag").s(9);
    w.u(0);
    w.node("CCSoundMenuItemImage").u(0).props(0).u(0);
    w.node("Imposter").u(0).props(2);
    w.prop(testsupport::kCCBInteger, "mSoundId").s(4);
    w.prop(testsupport::kCCBInteger, "tag").s(5);
    w.u(0);
    const std::vector<uint8_t> bytes = w.document();

    CCBReader *reader = new CCBReader(library);
    CCData *data = new CCData(bytes.data(), bytes.size());
    // Captures the read alone, so the search for "Unexpected property" below sees nothing but the
    // reader's own output.
    testing::internal::CaptureStdout();
    CCNode *menu = reader->readNodeGraphFromData(data, nullptr, CCSize(100, 100));
    const std::string output = testing::internal::GetCapturedStdout();
    data->release();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(dynamic_cast<CCMenu *>(menu), nullptr);
    // childAt does no range check, so the count has to be settled before it is used.
    ASSERT_EQ(menu->getChildrenCount(), 3u);
    auto childAt = [menu](unsigned int i) { return static_cast<CCNode *>(menu->getChildren()->objectAtIndex(i)); };

    auto *withSound = dynamic_cast<CCSoundMenuItemImage *>(childAt(0));
    ASSERT_NE(withSound, nullptr);
    EXPECT_EQ(withSound->mSoundId, 4);
    EXPECT_EQ(withSound->getTag(), 9) << "other integers go to the base loader";
    auto *plain = dynamic_cast<CCSoundMenuItemImage *>(childAt(1));
    ASSERT_NE(plain, nullptr);
    // The record has no properties, so the value from create() stays.
    EXPECT_EQ(plain->mSoundId, 1);
    EXPECT_EQ(dynamic_cast<CCSoundMenuItemImage *>(childAt(2)), nullptr);
    EXPECT_NE(dynamic_cast<CCMenuItemImage *>(childAt(2)), nullptr);
    // The tag follows "mSoundId" in the record, so reading it correctly shows that the sound
    // property was consumed and not merely given up on. The output check below adds that it was
    // passed over without a complaint.
    EXPECT_EQ(childAt(2)->getTag(), 5);
    EXPECT_EQ(output.find("Unexpected property"), std::string::npos) << output;

    // The document's item plays its number.
    present({"4.mp3"});
    withSound->activate();
    EXPECT_EQ(log, (std::vector<std::string>{"sound res/sound/btn/4.mp3"}));
    reader->release();
    library->release();
}

} // namespace
