// The animation player node: loading, playing, looping, pausing, speed, time events, image replacement,
// and its listener's and its own lifetime around the calls it makes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KeyAnimDefMgr.h"
#include "KeyAnimNode.h"
#include "KeyAnimNodeLayer.h"
#include "KeyAnimSprite.h"
#include "KeyAnimTestFixture.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCFileUtils.h"

using namespace KeyAnim;
using namespace tern2d;
using datafiletest::KeyAnimTest;

namespace {

// The duration of one frame of walk.sam at speed 1, so update(n * kFrame) moves a playing node by
// n frames.
const float kFrame = 1.0f / 30;

// What a native listener heard, one line per call; `onCall` runs inside each call.
struct Recorder : KeyAnimNodeListener
{
    void OnAnimSectionEnd(int id, std::string label) override
    {
        // With an empty section name the label adds nothing between its two spaces, which is why
        // one test expects "end  7".
        calls.push_back("end " + label + " " + std::to_string(id));
        if (onCall)
            onCall();
    }
    void OnTimeEvent(int id, std::string label, int eventId) override
    {
        calls.push_back("event " + label + " " + std::to_string(id) + " " + std::to_string(eventId));
        if (onCall)
            onCall();
    }
    std::vector<std::string> calls;
    // Called after the line is stored, so a callback that appends to calls puts its own line
    // behind the one that caused it.
    std::function<void()> onCall;
};

// GoogleTest builds a new fixture object for each test, so each one starts with an empty recorder
// and its own walk.sam. The recorder is a member and therefore outlives the locals of the test
// body.
class KeyAnimNodeTest : public KeyAnimTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because image, anim and scratch, used below, belong to the
        // base fixture.
        KeyAnimTest::SetUp();
        image("a.png", 8, 8);
        image("r.png", 4, 4);
        // 16 frames at 30 fps: "walk" 0..10, "rest" 11..15; one object throughout.
        std::string frames = R"({"label": "walk", "add": [{"object": 1, "image": 0}]})";
        // Frame 0 is already in the string, so the loop adds frames 1 to 15. The label at k == 11
        // opens "rest", which leaves frame 10 as the last one of "walk".
        for (int k = 1; k < 16; ++k)
            frames += k == 11 ? R"(, {"label": "rest"})" : ", {}";
        // The rect counts 20 units to a pixel: 2000 x 1000 is 100 x 50 pixels.
        anim("walk.sam", R"({"frame_rate": 30, "rect": [0, 0, 2000, 1000],
                            "images": [{"name": "a.png", "width": 8, "height": 8}], "frames": [)" +
                             frames + "]}");
        path = scratch.path("walk.sam");
    }

    // The id is repeated in each line the recorder stores, so a test that passes another id
    // expects that number in its strings.
    KeyAnimNode *node(int id = 7)
    {
        KeyAnimNode *n = KeyAnimNode::create(path, id, &recorder);
        // ASSERT_NE can stand only in a function returning void, so the check here is EXPECT_NE
        // and the pointer is returned whatever its result.
        EXPECT_NE(n, nullptr);
        return n;
    }

    std::string path;
    Recorder recorder;
};

TEST_F(KeyAnimNodeTest, InitSizesTheNodeInPointsAndPlaysNothingUntilASection)
{
    // The scale matters only while the node is created. 100 x 50 pixels at scale 2 make 50 x 25
    // points, and the size stays so after the scale is put back to 1.
    director->setContentScaleFactor(2);
    KeyAnimNode *n = node();
    director->setContentScaleFactor(1);
    EXPECT_EQ(n->getContentSize().width, 50.0f);
    EXPECT_EQ(n->getContentSize().height, 25.0f);
    EXPECT_EQ(n->getAnchorPoint().x, 0.5f);
    EXPECT_EQ(n->GetId(), 7);
    EXPECT_EQ(n->GetPlayState(), KeyAnimNode::kIdle);
    EXPECT_FALSE(n->UsesSpriteSheet());
    EXPECT_FALSE(n->IsPlaying());

    // One second is 30 frames, more than the whole file, so an idle node that advanced at all
    // would show it in its frame number.
    n->update(1.0f);
    EXPECT_EQ(n->GetCurFrame(), 0);
    const unsigned int draws = g_uNumberOfDraws;
    n->draw();
    EXPECT_EQ(g_uNumberOfDraws, draws);

    // An empty name and an unknown one are both refused, and a refusal leaves the node idle
    // instead of half started.
    EXPECT_FALSE(n->PlaySection("", false));
    EXPECT_FALSE(n->PlaySection("run", false));
    EXPECT_EQ(n->GetPlayState(), KeyAnimNode::kIdle);
    ASSERT_TRUE(n->PlaySection("walk", false));
    EXPECT_TRUE(n->IsPlaying());
    // The file has a single object, so one pass adds exactly one draw. The same call added none
    // while the node was idle.
    n->draw();
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(KeyAnimNodeTest, AFileThatCannotLoadIsReportedInFullWithoutABufferLimit)
{
    // The alert has to contain this path of more than 400 characters whole; a message cut short
    // would not match the search.
    const std::string longPath = scratch.path(std::string(400, 'x') + ".sam");
    EXPECT_EQ(KeyAnimNode::create(longPath, 1, nullptr), nullptr);
    EXPECT_EQ(alertsSaying("Can't load the KeyAnim " + longPath + ".").size(), 1u);
}

TEST_F(KeyAnimNodeTest, TheMissingFileNoticeSettingIsRestored)
{
    // Both values are tried because code that simply set the flag to one fixed value afterwards
    // would still pass with the other half of the test left out.
    for (bool notify : {true, false}) {
        CCFileUtils::sharedFileUtils()->setPopupNotify(notify);
        // A sheet for walk.sam would be walk.plist beside it. Its absence makes this the case in
        // which loading meets a file that is not there.
        EXPECT_FALSE(hasFile(scratch.path("walk.plist")));
        EXPECT_TRUE(hasFile(path));
        ASSERT_NE(node(), nullptr);
        EXPECT_EQ(CCFileUtils::sharedFileUtils()->isPopupNotify(), notify);
    }
}

TEST_F(KeyAnimNodeTest, ResumeOnAFreshNodeEndsTheEmptySection)
{
    KeyAnimNode *n = node();
    // No section was chosen, so the node plays with an empty section name and stays on frame 0.
    n->Resume();
    EXPECT_TRUE(n->IsPlaying());
    // Half a frame completes no whole-frame step, so no end is reported. The next update brings
    // the total to one and a half frames, which completes one.
    n->update(kFrame / 2);
    EXPECT_TRUE(recorder.calls.empty());
    n->update(kFrame);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"end  7"});
    EXPECT_EQ(n->GetCurFrame(), 0);
    n->Pause();
    EXPECT_TRUE(n->IsPause());
    n->update(1.0f);
    EXPECT_EQ(recorder.calls.size(), 1u) << "a paused node does not advance";
}

TEST_F(KeyAnimNodeTest, ALoopReportsEachPassAfterItHasRestarted)
{
    KeyAnimNode *n = node();
    std::vector<std::string> seen;
    // The callback notes section and frame at the moment of the call. "walk@0" proves that the
    // loop has already gone back to the start when the listener hears of the end; a later check
    // could not show that order.
    recorder.onCall = [&] { seen.push_back(n->GetCurSectionName() + "@" + std::to_string(n->GetCurFrame())); };
    ASSERT_TRUE(n->PlaySection("walk", true));
    // A pass of "walk" takes 10 steps, from frame 0 to frame 10, where it wraps to 0. 25 steps are
    // two passes and 5 frames more.
    for (int step = 0; step < 25; ++step)
        n->update(kFrame);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"end walk 7", "end walk 7"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"walk@0", "walk@0"}));
    EXPECT_EQ(n->GetCurFrame(), 5);

    // Without the loop the end comes again on every whole-frame step at the end.
    ASSERT_TRUE(n->PlaySection("walk", false));
    // Steps 10, 11 and 12 each report the end while the position stays at frame 10, which gives
    // the three calls added to the two from the loop.
    for (int step = 0; step < 12; ++step)
        n->update(kFrame);
    EXPECT_EQ(recorder.calls.size(), 2u + 3u);
    EXPECT_EQ(n->GetCurFrame(), 10);
}

TEST_F(KeyAnimNodeTest, OneTimeEventPerUpdateAndTheOthersDueAreDropped)
{
    KeyAnimNode *n = node();
    // Event times are fractions of the section, not seconds: 0.5 of the 10 frames of "walk" is
    // frame 5.
    n->registerTimeEvent("walk", 0.5f, 5);
    n->registerTimeEvent("walk", 0.6f, 6);
    n->registerTimeEvent("walk", 1.5f, 9); // stored as 1
    n->registerTimeEvent("run", 0.0f, 1);  // no such section: ignored
    ASSERT_TRUE(n->PlaySection("walk", false));
    // Four frames are 0.4 of the section, just short of the first event.
    n->update(4 * kFrame);
    EXPECT_TRUE(recorder.calls.empty());
    // Capturing starts only now, so the text holds just what the update that passes 0.5 and 0.6
    // prints.
    testing::internal::CaptureStdout();
    n->update(3 * kFrame); // 0.4 to 0.7
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"event walk 7 5"});
    EXPECT_NE(out.find("Trigger anim time event: 7, walk, 5\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(", 6"), std::string::npos) << "the event at 0.6 is dropped";
    n->update(2 * kFrame);
    EXPECT_EQ(recorder.calls.size(), 1u) << "0.9: the event at 1 is not yet due";
    // The tenth frame is position 1, where the event and the section's end fall due together. The
    // event is reported first.
    n->update(kFrame);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"event walk 7 5", "event walk 7 9", "end walk 7"}));
}

TEST_F(KeyAnimNodeTest, AnEventAtZeroFiresOnTheFirstUpdateEvenFrozen)
{
    KeyAnimNode *n = node(3);
    n->registerTimeEvent("rest", 0.0f, 2);
    n->registerTimeEvent("rest", 0.0f, 2);
    // Equal entries are kept separately and one removal takes one of them. Had it taken both, no
    // event would arrive below.
    n->removeTimeEvent("rest", 2); // one of the two entries
    // At speed 0 the position stays on the first frame of "rest", and an event at 0 is due there
    // without any movement.
    n->setSpeedFactor(0);
    ASSERT_TRUE(n->PlaySection("rest", false));
    n->update(kFrame);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"event rest 3 2"});
    EXPECT_EQ(n->GetCurFrame(), 11) << "speed 0 freezes the position";

    // Clamped to 0, and both due at once: only the first registered is delivered.
    n->registerTimeEvent("walk", -2.0f, 1);
    n->registerTimeEvent("walk", 0.0f, 4);
    ASSERT_TRUE(n->PlaySection("walk", false));
    // The speed is still 0, so both updates see position 0. The second one adds no line: event 1
    // is not repeated, and event 4 was dropped, not put off.
    n->update(kFrame);
    n->update(kFrame);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"event rest 3 2", "event walk 3 1"}));
}

TEST_F(KeyAnimNodeTest, TheSpeedFactorScalesStepsAndSectionLength)
{
    KeyAnimNode *n = node();
    ASSERT_TRUE(n->PlaySection("walk", false));
    // From frame 0 to frame 10 there are 10 steps, a third of a second at 30 fps. Speed 2 halves
    // that.
    EXPECT_FLOAT_EQ(n->GetLastTime(), 10.0f / 30);
    n->setSpeedFactor(2);
    EXPECT_FLOAT_EQ(n->GetLastTime(), 10.0f / 60);
    n->update(kFrame);
    EXPECT_EQ(n->GetCurFrame(), 2);
    EXPECT_FLOAT_EQ(n->GetHandler().frameRate, 30.0f) << "the rate is put back";

    // Backwards the position stops at the section's first frame and the node still draws.
    n->setSpeedFactor(-1);
    // The position is 2 here, so five steps back would reach -3 without the stop at the section's
    // start.
    for (int step = 0; step < 5; ++step)
        n->update(kFrame);
    EXPECT_EQ(n->GetHandler().curFrame, 0.0f);
    ASSERT_TRUE(n->PlaySection("rest", false));
    // Ten frames back from 11 would be frame 1, inside "walk"; the limit is the start of the
    // current section, not of the file.
    n->update(10 * kFrame);
    EXPECT_EQ(n->GetHandler().curFrame, 11.0f);
    const unsigned int draws = g_uNumberOfDraws;
    n->draw();
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
}

TEST_F(KeyAnimNodeTest, AListenerDestroyedFirstIsNeverCalled)
{
    // Held by a pointer so that this listener can be destroyed while the node still lives.
    auto gone = std::make_unique<Recorder>();
    KeyAnimNode *n = KeyAnimNode::create(path, 1, gone.get());
    ASSERT_NE(n, nullptr);
    KeyAnimNodeLayer *layer = new KeyAnimNodeLayer(); // no pool's hold: the release below ends it
    ASSERT_TRUE(layer->init());
    KeyAnimNode *m = KeyAnimNode::create(path, 2, layer);
    // The node keeps the layer as a KeyAnimNodeListener, so the comparison is made with the
    // address of that base.
    EXPECT_EQ(m->GetListener(), static_cast<KeyAnimNodeListener *>(layer));
    EXPECT_EQ(n->GetListener(), gone.get());

    gone.reset();
    layer->release();
    // Destroying a listener clears the pointer in its node, for a plain listener as well as for a
    // layer.
    EXPECT_EQ(n->GetListener(), nullptr);
    EXPECT_EQ(m->GetListener(), nullptr);
    for (KeyAnimNode *each : {n, m}) {
        each->registerTimeEvent("walk", 0, 1);
        ASSERT_TRUE(each->PlaySection("walk", false));
        // Twenty frames pass both the event at 0 and the end at frame 10, so both paths run with a
        // null listener.
        each->update(20 * kFrame); // an event and an end, with nobody to hear them
    }
}

TEST_F(KeyAnimNodeTest, ANodeRemovedByItsOwnListenerLivesUntilTheCallReturns)
{
    CCScene *scene = CCScene::create();
    runScene(scene);
    KeyAnimNode *n = node();
    scene->addChild(n); // the scene holds the only reference once the pool drains
    frame();
    // The removal gives up the scene's reference, the last one left, in the middle of the node's
    // own update. The node has to stay alive until the listener returns.
    recorder.onCall = [&] {
        n->removeFromParentAndCleanup(true);
        // Still a whole node while the call runs.
        recorder.calls.push_back("after removal in " + n->GetCurSectionName());
    };
    n->registerTimeEvent("walk", 0, 1);
    ASSERT_TRUE(n->PlaySection("walk", false));
    frame(kFrame);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"event walk 7 1", "after removal in walk"}));
    // n may no longer be used after the frame above, so from here on only the scene is asked.
    frame(kFrame);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(KeyAnimNodeTest, ReplacementsHoldTheirSpritesUntilResumedOrTheNodeGoes)
{
    KeyAnimSpriteMgr &store = *KeyAnimSpriteMgr::GetInstance();
    KeyAnimNode *n = new KeyAnimNode(); // no pool's hold: the release below ends it
    ASSERT_TRUE(n->Init(path, 1, nullptr));
    // The store is asked with the full path, while replaceSprite takes a name relative to the
    // animation's directory. Both lead to the same sprite.
    const std::string replacement = scratch.path("r.png");
    n->replaceSprite("nothing.png", "r.png");
    EXPECT_EQ(store.GetSpriteCount(), 1u) << "no image ends so: nothing happens";

    n->replaceSprite("a.png", "r.png");
    ASSERT_EQ(store.GetSpriteCount(), 2u);
    const KeyAnimSpriteId r = LoadKeyAnimSprite(replacement);
    // One hold is the node's, the other comes from the load just above.
    EXPECT_EQ(store.GetHolderCount(r), 2u);
    UnloadKeySprite(r); // another user lets go: the node still holds it
    EXPECT_NE(store.GetSprite(r), nullptr);

    n->replaceSprite("a.png", "r.png"); // again: the earlier hold is given back
    EXPECT_EQ(store.GetHolderCount(r), 1u);
    KeyAnimDefMgr::GetInstance()->UnloadAllKeyAnim();
    EXPECT_NE(store.GetSprite(r), nullptr) << "unloading the definition leaves the replacement";

    // This must come before the release: while the scheduler holds the node, release would not
    // destroy it and the replacement would stay in the store.
    n->cleanup(); // the scheduler's hold
    n->release();
    EXPECT_EQ(store.GetSprite(r), nullptr);
}

TEST_F(KeyAnimNodeTest, ResumeSpriteDropsTheReplacement)
{
    KeyAnimSpriteMgr &store = *KeyAnimSpriteMgr::GetInstance();
    KeyAnimNode *n = node();
    n->replaceSprite("a.png", "r.png");
    // Loading r.png here would create the sprite if the node had not, and the test would prove
    // nothing. A count of 2, the image and its replacement, shows that the node loaded it first.
    const KeyAnimSpriteId r = store.GetSpriteCount() == 2 ? LoadKeyAnimSprite(scratch.path("r.png")) : kNoSprite;
    ASSERT_NE(r, kNoSprite);
    n->resumeSprite("a.png");
    EXPECT_EQ(store.GetHolderCount(r), 1u);
    // The one hold left is the test's own, so a second resume that released again would destroy
    // the sprite.
    n->resumeSprite("a.png"); // nothing left to drop
    EXPECT_EQ(store.GetHolderCount(r), 1u);
    UnloadKeySprite(r);
}

} // namespace
