// Scenes and the transition base: the hand-over through the director, frame by frame, with the life-cycle
// calls of both scenes, touches dropped while the transition runs, and the scenes reset afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CCCamera.h"
#include "CCDirector.h"
#include "actions/CCActionInstant.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCSet.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "layers_scenes_transitions_nodes/CCTransitionScene.h"
#include "platform/CCTime.h"
#include "support/HeadlessDirector.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;

namespace {

using Log = std::vector<std::string>;

// A scene that writes its life-cycle calls to a log as "name.call".
class LogScene : public CCScene
{
public:
    static LogScene *create(const std::string &name, Log &log)
    {
        LogScene *scene = new LogScene(name, log);
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~LogScene() override { log.push_back(name + ".dealloc"); }

    void onEnter() override
    {
        log.push_back(name + ".onEnter");
        CCScene::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        log.push_back(name + ".onEnterTransitionDidFinish");
        CCScene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        log.push_back(name + ".onExitTransitionDidStart");
        CCScene::onExitTransitionDidStart();
    }
    void onExit() override
    {
        log.push_back(name + ".onExit");
        CCScene::onExit();
    }
    void cleanup() override
    {
        log.push_back(name + ".cleanup");
        CCScene::cleanup();
    }
    void draw() override { log.push_back(name + ".draw"); }

private:
    LogScene(const std::string &name, Log &log) : name(name), log(log) {}
    std::string name;
    Log &log;
};

// A layer that claims every touch and logs "name.touch".
class TouchLayer : public CCLayer
{
public:
    static TouchLayer *create(const std::string &name, Log &log)
    {
        TouchLayer *layer = new TouchLayer(name, log);
        layer->init();
        layer->autorelease();
        layer->setTouchMode(kCCTouchesOneByOne);
        layer->setTouchEnabled(true);
        return layer;
    }
    bool ccTouchBegan(CCTouch *, CCEvent *) override
    {
        log.push_back(name + ".touch");
        return true;
    }

private:
    TouchLayer(const std::string &name, Log &log) : name(name), log(log) {}
    std::string name;
    Log &log;
};

using testsupport::purgeDirector;

bool isReset(CCNode *node)
{
    return node->getPosition().equals(CCPointZero) && node->getScale() == 1.0f && node->getRotation() == 0.0f;
}

class SceneTransitionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCTime::setTimeSource(&clock);
        purgeDirector();
        director = CCDirector::sharedDirector();
        touch = new CCTouch();
    }
    void TearDown() override
    {
        purgeDirector();
        touch->release();
        CCTime::setTimeSource(nullptr);
    }

    void frame()
    {
        clock.advance(1.0 / 60);
        director->mainLoop();
    }
    // A scene with a touch layer "<name>.layer".
    LogScene *scene(const std::string &name)
    {
        LogScene *s = LogScene::create(name, log);
        s->addChild(TouchLayer::create(name + ".layer", log));
        return s;
    }
    // Has the running transition call finish from an action at the next tick, as concrete transitions
    // do at the end of their animation.
    CCTransitionScene *finishAtNextTick()
    {
        CCTransitionScene *transition = dynamic_cast<CCTransitionScene *>(director->getRunningScene());
        EXPECT_NE(transition, nullptr);
        if (transition) {
            transition->runAction(CCCallFunc::create(transition, callfunc_selector(CCTransitionScene::finish)));
        }
        return transition;
    }
    // One touch, began then ended, through the director's touch dispatcher.
    void tap()
    {
        CCSet *set = new CCSet();
        set->addObject(touch);
        touch->setTouchInfo(0, 1, 1);
        director->getTouchDispatcher()->touchesBegan(set, nullptr);
        director->getTouchDispatcher()->touchesEnded(set, nullptr);
        set->release();
    }
    Log take(bool withDraws = false)
    {
        Log out;
        out.swap(log);
        if (!withDraws) {
            out.erase(std::remove_if(out.begin(), out.end(),
                                     [](const std::string &s) { return s.find(".draw") != std::string::npos; }),
                      out.end());
        }
        return out;
    }

    CCManualTimeSource clock;
    CCDirector *director = nullptr;
    CCTouch *touch = nullptr;
    Log log;
};

TEST_F(SceneTransitionTest, AScenesIsAWindowSizedNodeAnchoredAtItsCentre)
{
    CCScene *scene = CCScene::create();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(scene->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    EXPECT_TRUE(scene->getContentSize().equals(director->getWinSize()));
}

TEST_F(SceneTransitionTest, ReplaceSceneHandsOverOneTickAfterFinish)
{
    LogScene *a = scene("a");
    a->retain(); // looked at after the transition let it go
    director->runWithScene(a);
    frame();
    take();
    tap();
    EXPECT_EQ(take(), (Log{"a.layer.touch"}));

    LogScene *b = scene("b");
    CCTransitionScene *transition = CCTransitionScene::create(0.25f, b);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getInScene(), b);
    EXPECT_EQ(transition->getOutScene(), a);
    EXPECT_FLOAT_EQ(transition->getDuration(), 0.25f);
    director->replaceScene(transition);
    frame();
    // The director tells the out scene nothing; the transition starts b's entry and a's exit, then both
    // are drawn, the in scene on top.
    EXPECT_EQ(take(true), (Log{"a.onExitTransitionDidStart", "b.onEnter", "a.draw", "b.draw"}));
    EXPECT_EQ(director->getRunningScene(), transition);

    // Touches reach neither scene while both are on stage, though both layers are registered.
    tap();
    EXPECT_TRUE(take().empty());

    // A concrete transition would have moved the scenes around.
    a->setPosition(30, 40);
    a->setScale(0.5f);
    a->setRotation(90);
    b->setPosition(-30, 0);
    b->setScale(2);
    b->setVisible(false);

    finishAtNextTick();
    frame();
    EXPECT_TRUE(b->isVisible() && isReset(b));
    EXPECT_FALSE(a->isVisible()) << "the out scene is hidden until the hand-over";
    EXPECT_TRUE(isReset(a));
    EXPECT_EQ(director->getRunningScene(), transition) << "finish never switches inside the action";
    EXPECT_EQ(take(true), (Log{"b.draw"})) << "the out scene is hidden from the finishing frame on";

    // The next tick hands over: the transition exits, ending a's exit and b's entry, and a is cleaned up.
    frame();
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_EQ(take(true), (Log{"a.onExit", "b.onEnterTransitionDidFinish", "a.cleanup", "b.draw"}));
    EXPECT_TRUE(a->isVisible()) << "the out scene is shown again after the hand-over";
    EXPECT_TRUE(isReset(a));
    EXPECT_FALSE(a->isRunning());

    // The first touch afterwards is delivered normally, to b only.
    tap();
    EXPECT_EQ(take(), (Log{"b.layer.touch"}));

    frame();
    EXPECT_EQ(take(true), (Log{"b.draw"})) << "b is not entered a second time";
    a->release();
    EXPECT_EQ(take(), (Log{"a.dealloc"}));
}

TEST_F(SceneTransitionTest, APushedTransitionLeavesTheOutSceneOnTheStackUncleaned)
{
    LogScene *a = scene("a");
    director->runWithScene(a);
    frame();
    LogScene *b = scene("b");
    director->pushScene(CCTransitionScene::create(0, b));
    frame();
    take();

    finishAtNextTick();
    frame();
    frame();
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_EQ(take(), (Log{"a.onExit", "b.onEnterTransitionDidFinish"})) << "no cleanup after a push";

    // Popping returns to a, entered again with its actions and schedules intact.
    director->popScene();
    frame();
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(take(), (Log{"b.onExitTransitionDidStart", "b.onExit", "b.cleanup", "b.dealloc", "a.onEnter",
                           "a.onEnterTransitionDidFinish"}));
    tap();
    EXPECT_EQ(take(), (Log{"a.layer.touch"}));
}

TEST_F(SceneTransitionTest, WithoutARunningSceneAFreshEmptySceneGoesOut)
{
    LogScene *b = scene("b");
    CCTransitionScene *transition = CCTransitionScene::create(1, b);
    ASSERT_NE(transition, nullptr);
    CCScene *out = transition->getOutScene();
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, b);
    EXPECT_EQ(out->getChildrenCount(), 0u);
    EXPECT_TRUE(out->getContentSize().equals(director->getWinSize()));

    director->runWithScene(transition);
    frame();
    EXPECT_EQ(take(), (Log{"b.onEnter"}));
    finishAtNextTick();
    frame();
    frame();
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_EQ(take(), (Log{"b.onEnterTransitionDidFinish"}));
    EXPECT_TRUE(director->getTouchDispatcher()->isDispatchEvents());
}

TEST_F(SceneTransitionTest, ATransitionNeedsTwoDistinctScenes)
{
    LogScene *a = scene("a");
    director->runWithScene(a);
    frame();
    EXPECT_EQ(CCTransitionScene::create(1, nullptr), nullptr);
    EXPECT_EQ(CCTransitionScene::create(1, a), nullptr);
    EXPECT_EQ(CCTransitionSceneOriented::create(1, nullptr, kCCTransitionOrientationRightOver), nullptr);
    EXPECT_EQ(CCTransitionSceneOriented::create(1, a, kCCTransitionOrientationRightOver), nullptr);

    CCTransitionSceneOriented *oriented =
        CCTransitionSceneOriented::create(1, scene("b"), kCCTransitionOrientationDownOver);
    ASSERT_NE(oriented, nullptr);
    EXPECT_EQ(oriented->getOrientation(), kCCTransitionOrientationDownOver);
    EXPECT_EQ(oriented->getOutScene(), a);
}

} // namespace
