// The movement player and the bone tweens driven by a manual clock: resolving a movement's stored values,
// phases and their events (start, complete, loop complete, key frames) in their delivery order, list
// playback, jumps, speed, the key-frame rules (hidden frames, easing 10000, stepping frames, skipped key
// frames), and what handlers may do (jump, remove the armature, remove a bone) without harm.
#include "MoverTestSupport.h"

#include <cmath>

#include "Studio/Armature/animation/CCTween.h"
#include "cocoa/CCInteger.h"
#include "layers_scenes_transitions_nodes/CCScene.h"

using namespace tern2d;
using namespace tern2d::extension;
using namespace armaturetest;

namespace {

constexpr float kFrame = 1.0f / 60;

class ArmatureAnimationTest : public MoverSceneTest
{
protected:
    void SetUp() override
    {
        MoverSceneTest::SetUp();
        log = new MovementLog();
    }
    void TearDown() override
    {
        log->release();
        MoverSceneTest::TearDown();
    }

    static void step(CCArmature *armature, int count, float dt = kFrame)
    {
        for (int i = 0; i < count; ++i) {
            armature->update(dt);
        }
    }

    // The movement lines of the log (key-frame lines left out).
    std::vector<std::string> movementLines() const
    {
        std::vector<std::string> out;
        for (const std::string &line : log->lines) {
            if (line.rfind("frame ", 0) != 0) {
                out.push_back(line);
            }
        }
        return out;
    }

    MovementLog *log = nullptr;
};

// One key frame of a movement made in a test.
struct Key
{
    int fi;
    std::string event;
    int display = 0;
    int z = 0;
    ccBlendFunc blend = {1, 771};
    float y = 0;
};

// Adds a movement to the stored animation `armature`, one track per (bone, key frames).
void addMovement(const std::string &armature, const std::string &name, int duration, bool loop, int durationTo,
                 const std::vector<std::pair<std::string, std::vector<Key>>> &tracks)
{
    CCMovementData *movement = new CCMovementData();
    movement->name = name;
    movement->duration = duration;
    movement->loop = loop;
    movement->durationTo = durationTo;
    for (const auto &[bone, keys] : tracks) {
        CCMovementBoneData *track = new CCMovementBoneData();
        track->init();
        track->name = bone;
        for (const Key &key : keys) {
            CCFrameData *frame = new CCFrameData();
            frame->frameIndex = key.fi;
            frame->eventName = key.event;
            frame->displayIndex = key.display;
            frame->zOrder = key.z;
            frame->blendFunc = key.blend;
            frame->y = key.y;
            track->addFrameData(frame);
            frame->release();
        }
        movement->addMovementBoneData(track);
        track->release();
    }
    CCArmatureDataManager::sharedArmatureDataManager()->getAnimationData(armature.c_str())->addMovement(movement);
    movement->release();
}

TEST_F(ArmatureAnimationTest, PlayTakesTheMovementsStoredValuesAndHidesBonesItDoesNotUse)
{
    CCArmature *armature = mover();
    CCArmatureAnimation *player = armature->getAnimation();
    EXPECT_EQ(player->getCurrentMovementID(), "");
    EXPECT_EQ(player->getMovementCount(), 3);

    player->play("jump");
    EXPECT_EQ(player->getCurrentMovementID(), "jump");
    EXPECT_EQ(player->getRawDuration(), 12);
    EXPECT_EQ(player->getLoopType(), ANIMATION_NO_LOOP); // blend-in of 4 frames, played once
    EXPECT_EQ(player->getNextFrameIndex(), 4);
    EXPECT_EQ(player->getDurationTween(), 12); // stored 0: the duration
    EXPECT_EQ(player->getTweenList()->count(), 3u);
    // rider has no track in "jump": hidden, its tween stopped.
    CCBone *rider = armature->getBone("rider");
    EXPECT_EQ(rider->getDisplayManager()->getCurrentDisplayIndex(), -1);
    EXPECT_EQ(rider->getDisplayRenderNode(), nullptr);
    EXPECT_TRUE(rider->getTween()->getIsComplete());

    // Given values win; a bone that ignores movement data keeps its display.
    player->play("walk");
    rider->setIgnoreMovementBoneData(true);
    player->play("jump", 2, 6, 1, 3);
    EXPECT_EQ(player->getLoopType(), ANIMATION_TO_LOOP_FRONT);
    EXPECT_EQ(player->getDurationTween(), 6);
    EXPECT_EQ(player->getTweenEasing(), 3);
    EXPECT_EQ(player->getNextFrameIndex(), 2);
    EXPECT_NE(rider->getDisplayRenderNode(), nullptr);
    player->play("jump", -1, 0);
    EXPECT_EQ(player->getDurationTween(), 12);

    // Unknown names and indexes are ignored: the current movement goes on.
    player->play("nothing");
    player->play(nullptr);
    player->playWithIndex(3);
    player->playByIndex(-1);
    EXPECT_EQ(player->getCurrentMovementID(), "jump");
    player->playWithIndex(0);
    EXPECT_EQ(player->getCurrentMovementID(), "walk");
    player->playByIndex(1);
    EXPECT_EQ(player->getCurrentMovementID(), "jump");
}

TEST_F(ArmatureAnimationTest, APlayOnceMovementStartsAfterItsBlendInAndCompletes)
{
    CCArmature *armature = mover();
    log->listen(armature);
    armature->getAnimation()->play("jump");
    EXPECT_TRUE(log->lines.empty());
    step(armature, 3);
    EXPECT_TRUE(log->lines.empty());
    step(armature, 1); // the 4 blend-in frames are over
    EXPECT_EQ(log->lines, (std::vector<std::string>{"start jump of mover"}));
    step(armature, 11);
    EXPECT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "jump");
    step(armature, 1);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"start jump of mover", "complete jump of mover"}));
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "");
    EXPECT_FALSE(armature->getAnimation()->getIsPlaying());
    step(armature, 30);
    EXPECT_EQ(log->lines.size(), 2u);
}

TEST_F(ArmatureAnimationTest, ALoopStartsOnceInsidePlayAndCompletesALoopPerWrap)
{
    CCArmature *armature = mover();
    log->listen(armature);
    armature->getAnimation()->play("walk");
    // Blend-in 0: the start is delivered before play returns, after the key-frame event of the same update.
    EXPECT_EQ(log->lines, (std::vector<std::string>{"frame step hip 0@0", "start walk of mover"}));
    step(armature, 60);
    EXPECT_EQ(movementLines(), (std::vector<std::string>{"start walk of mover", "loop_complete walk of mover",
                                                          "loop_complete walk of mover",
                                                          "loop_complete walk of mover"}));
    // Two steps per pass: frame 0 as a pass begins, frame 6 once time passes it (6 of 19 is reached at 7 of
    // 20). The fourth pass has not begun.
    EXPECT_EQ(log->lines.size() - movementLines().size(), 3u * 2u);
    EXPECT_EQ(log->lines[2], "frame step hip 6@6");
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "walk");
}

TEST_F(ArmatureAnimationTest, AMovementOfDurationZeroPosesAtOnceAndRaisesNothing)
{
    CCArmature *armature = mover();
    log->listen(armature);
    armature->getAnimation()->play("walk");
    step(armature, 5);
    log->lines.clear();
    armature->getAnimation()->play("pose");
    step(armature, 10);
    EXPECT_TRUE(log->lines.empty());
    EXPECT_EQ(armature->getAnimation()->getLoopType(), SINGLE_FRAME);
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "pose");
    const CCFrameData *hip = armature->getBone("hip")->getTweenData();
    EXPECT_FLOAT_EQ(hip->x, 3);
    EXPECT_FLOAT_EQ(hip->y, 3);
    EXPECT_EQ(armature->getBone("arm")->getDisplayManager()->getCurrentDisplayIndex(), 1);
    EXPECT_EQ(armature->getBone("tail")->getDisplayRenderNode(), nullptr);
}

TEST_F(ArmatureAnimationTest, SpotValuesFollowTheKeyFramesAndTheDelayedStart)
{
    CCArmature *armature = mover();
    armature->getAnimation()->play("walk");
    // tail: delay 0.25, so the body starts at 0.75 of its length: played time 19 x 0.75 between the key
    // frames at 10 (y -8) and 19 (y 0); its record adds y -10.
    const float delayed = -8 + (19 * 0.75f - 10) / 9 * 8;
    EXPECT_NEAR(armature->getBone("tail")->getTweenData()->y, delayed - 10, 1e-4);
    step(armature, 3);
    // hip: linear from x 0 at 0 to x 10 at 6; three frames are 19 x 3 / 20 played.
    EXPECT_NEAR(armature->getBone("hip")->getTweenData()->x, 10 * (19 * 3 / 20.0f) / 6, 1e-4);
    // tail: 3 frames later in its body.
    EXPECT_NEAR(armature->getBone("tail")->getTweenData()->y, -8 + (19 * 0.9f - 10) / 9 * 8 - 10, 1e-4);

    // The hip's span from 12 (y 5) to 19 eases sine out (type 2).
    step(armature, 12); // frame 15: played 14.25
    const float p = std::sin((14.25f - 12) / 7 * 1.5707964f);
    EXPECT_NEAR(armature->getBone("hip")->getTweenData()->y, 5 - 5 * p, 1e-4);
    // arm's key frame at 10 set z 2 (plus its record's 1).
    EXPECT_EQ(armature->getBone("arm")->getZOrder(), 3);

    // Blending into "jump" from there: after 2 of 4 frames the pose is sin(pi/4) of the way.
    const float hipY = armature->getBone("hip")->getTweenData()->y;
    armature->getAnimation()->play("jump");
    step(armature, 2);
    EXPECT_NEAR(armature->getBone("hip")->getTweenData()->y, hipY * (1 - std::sin(0.5 * 1.5707963267948966)), 1e-4);
}

TEST_F(ArmatureAnimationTest, KeyFrameRulesHiddenNoTweenAndSteppingFrames)
{
    CCArmature *armature = mover();
    armature->getAnimation()->play("jump", 0);
    CCBone *hip = armature->getBone("hip");
    CCBone *tail = armature->getBone("tail");
    CCBone *arm = armature->getBone("arm");
    // tail starts on a hidden frame (y -30): it shows nothing and holds the next visible frame's y 4.
    EXPECT_EQ(tail->getDisplayRenderNode(), nullptr);
    step(armature, 3);
    EXPECT_FLOAT_EQ(tail->getTweenData()->y, 4 - 10);
    step(armature, 4); // played 19/20... past 6: visible
    EXPECT_NE(tail->getDisplayRenderNode(), nullptr);

    // hip: the key frame at 4 has easing 10000, so from there to 8 the pose is not rewritten.
    CCArmature *fresh = mover();
    fresh->getAnimation()->play("jump", 0);
    CCBone *freshHip = fresh->getBone("hip");
    float held = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        step(fresh, 1);
        const float played = 11 * frame / 12.0f;
        if (played >= 4 && played < 8) {
            if (held == 0) {
                held = freshHip->getTweenData()->y;
                EXPECT_GT(held, 0);
            }
            EXPECT_EQ(freshHip->getTweenData()->y, held) << frame;
        } else if (played >= 8 && played < 11) {
            // The key frame at 8 does not tween: y 10 holds, and its display (leg) shows.
            EXPECT_FLOAT_EQ(freshHip->getTweenData()->y, 10) << frame;
            EXPECT_EQ(freshHip->getDisplayManager()->getCurrentDisplayIndex(), 1);
        }
    }
    EXPECT_FLOAT_EQ(freshHip->getTweenData()->y, 0);
    EXPECT_EQ(freshHip->getDisplayManager()->getCurrentDisplayIndex(), 0);

    // arm's colour: linear (the movement's easing) and truncated, from white to (a 128, r 64, g 128).
    step(armature, 2); // frame 9: played 8.25
    const float c = 8.25f / 11;
    EXPECT_EQ(arm->getTweenData()->a, static_cast<int>(255 + c * (128 - 255)));
    EXPECT_EQ(arm->getTweenData()->r, static_cast<int>(255 + c * (64 - 255)));
    EXPECT_EQ(arm->getTweenData()->g, static_cast<int>(255 + c * (128 - 255)));
    EXPECT_EQ(arm->getTweenData()->b, 255);
    EXPECT_EQ(hip->getTween()->getIsComplete(), false);
}

TEST_F(ArmatureAnimationTest, OneUpdateOverSeveralKeyFramesRaisesEachAndAppliesTheLast)
{
    registerArmature("hop", {{"a", "", 0, {"hero0/head.png", "hero0/body.png"}, 0}});
    addMovement("hop", "skip", 10, false, 0,
                {{"a", {{0, "a0"}, {1, "a1", 1, 4, {770, 1}}, {2, "a2", 0, 6, {1, 1}}, {3, "a3", 1, 7, {774, 0}},
                        {9, ""}}}});
    CCArmature *hop = CCArmature::create("hop");
    log->listen(hop);
    hop->getAnimation()->play("skip");
    step(hop, 1, 4 * kFrame); // played 9 x 0.4 = 3.6: past 1, 2 and 3
    EXPECT_EQ(log->lines, (std::vector<std::string>{"frame a0 a 0@0", "start skip of hop", "frame a1 a 1@3",
                                                     "frame a2 a 2@3", "frame a3 a 3@3"}));
    CCBone *a = hop->getBone("a");
    EXPECT_EQ(a->getDisplayManager()->getCurrentDisplayIndex(), 1);
    EXPECT_EQ(a->getZOrder(), 7);
    EXPECT_EQ(a->getBlendFunc().src, 774u);
    EXPECT_EQ(a->getBlendFunc().dst, 0u);
}

TEST_F(ArmatureAnimationTest, FrameHandlersCannotRaiseFrameEventsThroughAJump)
{
    CCArmature *armature = mover();
    log->listen(armature);
    int jumps = 0;
    log->frameHook = [&](CCBone *, const std::string &) {
        // Jumping to 8 walks over both step frames: neither is raised again.
        if (jumps++ == 0) {
            armature->getAnimation()->gotoAndPlay(8);
        }
    };
    armature->getAnimation()->play("walk");
    EXPECT_EQ(log->lines, (std::vector<std::string>{"frame step hip 0@0", "start walk of mover"}));
    EXPECT_EQ(jumps, 1);
    // The jump took: 8 of 19 is x 10 toward y 5 at 12.
    EXPECT_NEAR(armature->getBone("hip")->getTweenData()->x, 10 - 10 * (8 - 6) / 6.0f, 1e-4);

    // A jump from outside a handler raises nothing either; out of range is ignored.
    log->lines.clear();
    armature->getAnimation()->gotoAndPlay(0);
    armature->getAnimation()->gotoAndPlay(-1);
    armature->getAnimation()->gotoAndPlay(20);
    EXPECT_TRUE(log->lines.empty());
    armature->getAnimation()->gotoAndPause(5);
    step(armature, 10);
    EXPECT_TRUE(armature->getAnimation()->getIsPause());
    EXPECT_NEAR(armature->getBone("hip")->getTweenData()->x, 10 * 5 / 6.0f, 1e-4);
}

TEST_F(ArmatureAnimationTest, SpeedScalesTheClockOfThePlayerTweensAndChildPlayers)
{
    CCArmature *armature = mover();
    CCArmatureAnimation *player = armature->getAnimation();
    CCArmatureAnimation *pup = armature->getBone("rider")->getChildArmature()->getAnimation();
    player->setSpeedScale(2);
    player->play("walk");
    step(armature, 1, 1.0f / 30);
    EXPECT_FLOAT_EQ(player->getCurrentFrame(), 4);
    EXPECT_FLOAT_EQ(armature->getBone("hip")->getTween()->getCurrentFrame(), 4);
    EXPECT_EQ(pup->getProcessScale(), 2);

    player->setSpeedScale(0.5f);
    EXPECT_EQ(player->getProcessScale(), 0.5f);
    EXPECT_EQ(player->getAnimationScale(), 0.5f);
    CCDICT_FOREACH(armature->getBoneDic(), element)
    {
        EXPECT_EQ(static_cast<CCBone *>(element->getObject())->getTween()->getProcessScale(), 0.5f);
    }
    EXPECT_EQ(pup->getProcessScale(), 0.5f);
    step(armature, 1, 1.0f / 30);
    EXPECT_FLOAT_EQ(player->getCurrentFrame(), 5);

    // The frame stays 1/60 s whatever the display rate.
    player->setAnimationInternal(1.0f / 30);
    step(armature, 1, kFrame);
    EXPECT_FLOAT_EQ(player->getCurrentFrame(), 5.5f);
}

TEST_F(ArmatureAnimationTest, PauseResumeAndStop)
{
    CCArmature *armature = mover();
    CCArmatureAnimation *player = armature->getAnimation();
    player->play("walk");
    step(armature, 2);
    player->pause();
    const float x = armature->getBone("hip")->getTweenData()->x;
    step(armature, 5);
    EXPECT_EQ(armature->getBone("hip")->getTweenData()->x, x);
    EXPECT_FLOAT_EQ(player->getCurrentFrame(), 2);
    player->resume();
    step(armature, 1);
    EXPECT_FLOAT_EQ(player->getCurrentFrame(), 3);
    EXPECT_GT(armature->getBone("hip")->getTweenData()->x, x);
    player->stop();
    EXPECT_EQ(player->getTweenList()->count(), 0u);
    EXPECT_EQ(player->getCurrentMovementID(), "");
    step(armature, 5);
    EXPECT_FLOAT_EQ(player->getCurrentFrame(), 3);
    // A step of more than a second is dropped.
    player->play("walk");
    step(armature, 1, 1.5f);
    EXPECT_FLOAT_EQ(player->getCurrentFrame(), 0);
}

TEST_F(ArmatureAnimationTest, MovementListsPlayEachOnceOrCycle)
{
    CCArmature *armature = mover();
    log->listen(armature, false);
    armature->getAnimation()->playWithNames({"walk", "jump"}, 0, false);
    step(armature, 20 + 12 + 30);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"start walk of mover", "complete walk of mover",
                                                     "start jump of mover", "complete jump of mover"}));
    // It stays on the last movement's end.
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "");
    EXPECT_FLOAT_EQ(armature->getBone("hip")->getTweenData()->y, 0);
    EXPECT_EQ(armature->getBone("hip")->getDisplayManager()->getCurrentDisplayIndex(), 0);

    log->lines.clear();
    CCArray *indexes = CCArray::create(CCInteger::create(1), CCInteger::create(9), CCInteger::create(0), nullptr);
    armature->getAnimation()->playWithIndexArray(indexes, 0, true);
    step(armature, 2 * (12 + 20));
    EXPECT_EQ(log->lines, (std::vector<std::string>{"start jump of mover", "complete jump of mover",
                                                     "start walk of mover", "complete walk of mover",
                                                     "start jump of mover", "complete jump of mover",
                                                     "start walk of mover", "complete walk of mover",
                                                     "start jump of mover"}));

    // A null array is an empty list: nothing new plays.
    log->lines.clear();
    armature->getAnimation()->playWithArray(nullptr, 0, false);
    step(armature, 40);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"complete jump of mover"}));
}

TEST_F(ArmatureAnimationTest, HandlersMayRemoveTheArmatureOrABone)
{
    // Only the scene holds the armature; it removes itself on complete, and inside play on start.
    CCArmature *armature = mover();
    scene->addChild(armature);
    armature->unscheduleUpdate();
    log->listen(armature);
    log->movementHook = [](CCArmature *a, MovementEventType type, const std::string &) {
        if (type == COMPLETE) {
            a->removeFromParentAndCleanup(true);
        }
    };
    armature->getAnimation()->play("jump", 0);
    step(armature, 12);
    EXPECT_EQ(armature->getParent(), nullptr);
    EXPECT_EQ(log->lines.back(), "complete jump of mover");
    frame(); // the pool lets it go

    CCArmature *second = mover();
    scene->addChild(second);
    second->unscheduleUpdate();
    log->listen(second);
    log->movementHook = [](CCArmature *a, MovementEventType type, const std::string &) {
        if (type == START) {
            a->removeFromParentAndCleanup(true);
        }
    };
    second->getAnimation()->play("walk");
    EXPECT_EQ(second->getParent(), nullptr);
    frame();

    // A frame handler removes a bone whose event is still queued: that event is dropped.
    registerArmature("pair", {{"a", "", 0, {"hero0/head.png"}, 0}, {"b", "", 1, {"hero0/leg.png"}, 0}});
    addMovement("pair", "both", 10, false, 0, {{"a", {{0, "ea"}, {9, ""}}}, {"b", {{0, "eb"}, {9, ""}}}});
    CCArmature *pair = CCArmature::create("pair");
    pair->retain();
    log->lines.clear();
    log->movementHook = nullptr;
    log->listen(pair);
    log->frameHook = [pair](CCBone *bone, const std::string &) {
        const char *other = bone->getName() == "a" ? "b" : "a";
        if (CCBone *victim = pair->getBone(other)) {
            pair->removeBone(victim, false);
        }
    };
    pair->getAnimation()->play("both");
    frame(); // the removed bone is freed now
    EXPECT_EQ(log->lines.size(), 2u); // one frame event, then the start
    EXPECT_EQ(pair->getBoneDic()->count(), 1u);
    EXPECT_EQ(pair->getAnimation()->getTweenList()->count(), 1u);
    step(pair, 12);
    pair->release();
}

TEST_F(ArmatureAnimationTest, AJumpOnAOneFrameMovementUsesPercentZero)
{
    CCArmature *pup = CCArmature::create("pup");
    CCArmatureAnimation *player = pup->getAnimation();
    player->gotoAndPlay(0); // nothing played yet: ignored
    EXPECT_TRUE(player->getIsComplete());
    player->play("rest");
    player->gotoAndPlay(0);
    EXPECT_EQ(player->getCurrentPercent(), 0.0f);
    EXPECT_FALSE(std::isnan(pup->getBone("paw")->getTweenData()->x));
    player->gotoAndPause(0);
    EXPECT_TRUE(player->getIsPause());
}

TEST_F(ArmatureAnimationTest, AFinishedChildArmatureStaysPutUnderAMovingBone)
{
    CCArmature *armature = mover();
    CCArmature *pup = armature->getBone("rider")->getChildArmature();
    ASSERT_NE(pup, nullptr);
    // walk's rider key frame starts the pup's "wag" (4 frames, once) each time it is arrived at.
    armature->getAnimation()->play("walk");
    EXPECT_EQ(pup->getAnimation()->getCurrentMovementID(), "wag");
    step(armature, 10);
    EXPECT_EQ(pup->getAnimation()->getCurrentMovementID(), "");
    CCBone *paw = pup->getBone("paw");
    // wag ends at x 6, skew 0.3: plus the record's (4, 2).
    EXPECT_FLOAT_EQ(paw->getTweenData()->x, 10);
    EXPECT_FLOAT_EQ(paw->getTweenData()->y, 2);
    CCFrameData rest;
    rest.copy(paw->getTweenData());
    for (int frame = 0; frame < 200; ++frame) {
        step(armature, 1);
        ASSERT_EQ(paw->getTweenData()->x, rest.x) << frame;
        ASSERT_EQ(paw->getTweenData()->y, rest.y) << frame;
        ASSERT_EQ(paw->getTweenData()->skewX, rest.skewX) << frame;
        ASSERT_EQ(paw->getTweenData()->scaleX, rest.scaleX) << frame;
    }
    // The paw hangs from the rider wherever the hip has taken it.
    const CCAffineTransform rider = armature->getBone("rider")->nodeToArmatureTransform();
    const CCAffineTransform pawWorld = paw->nodeToArmatureTransform();
    const CCAffineTransform pupToArmature = pup->nodeToParentTransform();
    const CCPoint expected = CCPointApplyAffineTransform(
        CCPointApplyAffineTransform(CCPoint(10, 2), rider), pupToArmature);
    EXPECT_NEAR(pawWorld.tx, expected.x, 1e-3);
    EXPECT_NEAR(pawWorld.ty, expected.y, 1e-3);

    // Playing walk again arrives at the rider's key frame again: wag restarts.
    armature->getAnimation()->play("walk");
    EXPECT_EQ(pup->getAnimation()->getCurrentMovementID(), "wag");
}

} // namespace

namespace {

TEST_F(ArmatureAnimationTest, TheClockWrapsTruncatesAndSkipsTheBlendInOnAJump)
{
    CCProcessBase clock;
    clock.setRawDuration(20);
    clock.play(0, 20, 0, 0);
    clock.setLoopType(ANIMATION_NO_LOOP);
    clock.update(kFrame); // no blend-in frames: the phase is over at once
    EXPECT_EQ(clock.getCurrentPercent(), 1.0f);
    EXPECT_EQ(clock.getCurrentFrame(), 0.0f);

    clock.play(8, 20, 0, 0);
    clock.setProcessScale(3);
    clock.update(kFrame * 3); // 9 frames of a phase of 8
    EXPECT_FLOAT_EQ(clock.getCurrentPercent(), 9.0f / 8);
    EXPECT_FLOAT_EQ(clock.getCurrentFrame(), 1);

    // The frame index is the percent of the body truncated toward zero.
    clock.setCurrentPercent(0.5f);
    EXPECT_EQ(clock.getCurrentFrameIndex(), 9); // 0.5 x 19
    clock.setCurrentPercent(-0.04f);
    EXPECT_EQ(clock.getCurrentFrameIndex(), 0);
    clock.setCurrentPercent(std::nanf(""));
    EXPECT_EQ(clock.getCurrentFrameIndex(), 0);

    // A jump skips the blend-in: -3 becomes 2, -2 becomes 0, and the phase becomes the body.
    const std::pair<int, int> jumps[] = {{ANIMATION_NO_LOOP, ANIMATION_MAX}, {ANIMATION_TO_LOOP_FRONT, ANIMATION_LOOP_FRONT},
                                         {ANIMATION_LOOP_BACK, ANIMATION_LOOP_BACK}, {SINGLE_FRAME, SINGLE_FRAME}};
    for (const auto &[before, after] : jumps) {
        clock.setLoopType(before);
        clock.gotoFrame(5);
        EXPECT_EQ(clock.getLoopType(), after);
        EXPECT_EQ(clock.getNextFrameIndex(), clock.getDurationTween());
    }

    // Paused, complete, without duration, or stepped by more than a second: nothing moves.
    clock.play(8, 20, 0, 0);
    clock.update(1.01f);
    EXPECT_EQ(clock.getCurrentFrame(), 0.0f);
    clock.pause();
    clock.update(kFrame);
    EXPECT_EQ(clock.getCurrentFrame(), 0.0f);
    clock.resume();
    clock.setRawDuration(0);
    clock.update(kFrame);
    EXPECT_EQ(clock.getCurrentFrame(), 0.0f);
}

TEST_F(ArmatureAnimationTest, ClearedHandlersDropTheirQueuedEvents)
{
    CCArmature *armature = mover();
    log->listen(armature);
    // The key-frame handler turns movement events off: the start queued in the same update is dropped.
    log->frameHook = [armature](CCBone *, const std::string &) {
        armature->getAnimation()->setMovementEventCallFunc(nullptr, nullptr);
    };
    armature->getAnimation()->play("walk");
    EXPECT_EQ(log->lines, (std::vector<std::string>{"frame step hip 0@0"}));

    // A movement handler that plays again: the new start is delivered in the same pass.
    log->lines.clear();
    log->frameHook = nullptr;
    log->listen(armature, false);
    armature->getAnimation()->setFrameEventCallFunc(nullptr, nullptr);
    log->movementHook = [armature](CCArmature *, MovementEventType type, const std::string &id) {
        if (type == COMPLETE && id == "jump") {
            armature->getAnimation()->play("walk");
        }
    };
    armature->getAnimation()->play("jump", 0);
    step(armature, 12);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"start jump of mover", "complete jump of mover",
                                                     "start walk of mover"}));
}

TEST_F(ArmatureAnimationTest, KeyFramesOutOfOrderOrATimeThatIsNoNumberEndTheWalk)
{
    registerArmature("odd", {{"a", "", 0, {"hero0/head.png", "hero0/body.png"}, 0}});
    addMovement("odd", "shuffled", 20, true, 0,
                {{"a", {{0, "e0"}, {12, "e12", 1}, {4, "e4"}, {16, "e16", 1}, {2, "e2"}, {19, ""}}}});
    CCArmature *odd = CCArmature::create("odd");
    log->listen(odd);
    odd->getAnimation()->play("shuffled");
    step(odd, 45);
    step(odd, 3, 0.4f);
    EXPECT_FALSE(log->lines.empty());

    // A speed that is no number makes every time NaN: updates still return.
    odd->getAnimation()->setSpeedScale(std::nanf(""));
    step(odd, 5);
    odd->getAnimation()->setSpeedScale(1);
    odd->getAnimation()->play("shuffled");
    step(odd, 5);
    EXPECT_FALSE(std::isnan(odd->getBone("a")->getTweenData()->y));
}

} // namespace
