// The game's nodes, actions and animation player through the real Lua runtime on the headless director:
// every entry called from Lua, the overload chains and their errors, the animation listener path, the
// guide mask's opacity, the views of the second bases, values of destroyed objects, and the remove-self
// action in running sequences.
#include "GameScriptTest.h"

#include <gmock/gmock.h>

#include "CCDirector.h"
#include "DataFileTestSupport.h"
#include "FanSprite.h"
#include "KeyAnimDefMgr.h"
#include "actions/CCActionInterval.h"
#include "dispatch/MainQueue.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCFileUtils.h"
#include "tolua/CCRemoveSelfLua.h"
#include "ui/Window.h"

using namespace tern2d;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The start-up state of GameScriptTest with the remove-self action registered too, a running scene as the
// global `scene`, and a scratch directory as the only search path holding "anim.sam" (sections "a" of
// frames 0 to 2 and "b" of frames 3 to 4, 30 frames a second, one 8 x 8 image "a.png") and "fan.png".
class GameNodesScriptTest : public GameScriptTest
{
protected:
    // The base fixture goes first because the Lua state and the director used below come from it.
    // The search path is set before the scripts load files by bare name, and the scene runs before
    // it is handed to Lua.
    void SetUp() override
    {
        GameScriptTest::SetUp();
        ASSERT_EQ(tolua_CCRemoveSelf_open(L), 1);
        // Registration may leave values on the Lua stack; clearing it lets the tests start from an
        // empty one.
        lua_settop(L, 0);
        host::MainQueue::shared().bindToCurrentThread();
        director->setNeedEncrypt(false);
        // The file utilities are shared by the whole process, so they are rebuilt before the
        // scratch directory becomes their search path. Names such as "a.png" then resolve there,
        // and "missing.sam" can't be found by chance somewhere else.
        CCFileUtils::purgeFileUtils();
        CCFileUtils::sharedFileUtils()->setSearchPaths({scratch.dir()});
        ASSERT_TRUE(datafiletest::writeSolidPng(scratch.path("a.png"), 8, 8));
        ASSERT_TRUE(datafiletest::writeSolidPng(scratch.path("fan.png"), 16, 8));
        // The writer answers with an error text, so an empty string means that the file was
        // written. A label opens a section that lasts until the next label: "a" at index 0 covers
        // frames 0, 1 and 2, and "b" at index 3 covers frames 3 and 4.
        ASSERT_EQ(datafiletest::writeKeyAnim(R"({"frame_rate": 30,
            "images": [{"name": "a.png", "width": 8, "height": 8}],
            "frames": [{"label": "a", "add": [{"object": 1, "image": 0}]}, {}, {}, {"label": "b"}, {}]})",
                                             scratch.path("anim.sam")),
                  "");
        scene = CCScene::create();
        runScene(scene);
        setObject("scene", scene, "CCScene");
        // f keeps one comma-joined text for each call. select('#', ...) counts nil arguments too,
        // which the length of a table would not do reliably, and the extra parentheses cut
        // select's result down to a single value. f looks up heard at call time, so assigning a
        // new table is enough to start over.
        ASSERT_EQ(run(R"(
            heard = {}
            function f(...)
                local parts = {}
                for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
                heard[#heard + 1] = table.concat(parts, ",")
            end)"),
                  "");
    }

    void TearDown() override
    {
        // The script globals are dropped before the base class takes its state down.
        run("heard = nil; f = nil; scene = nil");
        // The definition manager is a singleton, and each test writes its own anim.sam into a new
        // scratch directory. Unloading keeps a definition from this test out of the next one,
        // where the same name means another file.
        KeyAnim::KeyAnimDefMgr::GetInstance()->UnloadAllKeyAnim();
        // The window is shared as well. Each pass takes off the last subview, so the list shrinks
        // until it is empty.
        while (!host::ui::Window::main().subviews().empty())
            host::ui::Window::main().subviews().back()->removeFromSuperview();
        CCFileUtils::purgeFileUtils();
        GameScriptTest::TearDown();
    }

    // What f heard, one call a line.
    std::vector<std::string> heard()
    {
        // Joining and emptying happen in the same script, so each heard() reports just the calls
        // since the previous one.
        run("record(table.concat(heard, '|')); heard = {}");
        const std::vector<std::string> records = takeRecords();
        std::vector<std::string> calls;
        // An empty text means that f was not called; splitting it would wrongly yield one empty
        // call.
        if (records.size() == 1 && !records[0].empty()) {
            size_t start = 0;
            // The loop ends inside its body because the last call has no bar after it: find gives
            // npos, substr then runs to the end of the text, and the piece is stored before the
            // break. "event,a,5,9|end,a,5" becomes two entries.
            for (size_t bar = records[0].find('|'); ; bar = records[0].find('|', start)) {
                calls.push_back(records[0].substr(start, bar - start));
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
        }
        return calls;
    }

    // Frames of 1/30 s, one animation frame each.
    void frames(int count)
    {
        // The step matches the 30 frames a second written into anim.sam.
        for (int i = 0; i < count; ++i)
            frame(1.0 / 30);
    }

    // As a member of the fixture, the directory outlives the test body and TearDown, so the files
    // stay in place while the engine may still use them.
    datafiletest::ScratchDir scratch;
    CCScene *scene = nullptr;
};

TEST_F(GameNodesScriptTest, TheAnimationPlayerAnswersEveryEntry)
{
    // Entries that take a name hand it back after their own result, so PlaySection("a") records
    // "true a". A nil name is taken as an empty one and refused, which leaves section "a" as the
    // current section. That is why one update of 1/30 s later reports frame 1 of "a".
    ASSERT_EQ(run(R"(
        local node = KeyAnimNode:create("anim.sam", 5, nil)
        scene:addChild(node)
        record(tolua.type(node), node:GetId(), node:IsPlaying(), node:IsPause())
        record(node:PlaySection("a"))
        record(node:HasSection("zz"))
        record(node:HasSection("b"))
        record(node:PlaySection(nil))
        record(node:replaceSprite("a.png", "fan.png"))
        record(node:resumeSprite("a.png"))
        record(node:registerTimeEvent("b", 0.5, 7))
        record(node:removeTimeEvent("b", 7))
        node:setSpeedFactor(2)
        record(node:GetLastTime())
        node:setSpeedFactor(1)
        node:setFlipX(true)
        node:setFlipY(false)
        node:Pause()
        record(node:IsPause(), node:IsPlaying())
        node:Resume()
        node:update(1 / 30)
        record(node:GetCurFrame(), node:GetCurSectionName())
        node:draw()
        record(node:Init("anim.sam", 8, nil), node:GetId(), node:IsPlaying())
        record(KeyAnimNode:create("missing.sam", 1, nil))
    )"),
              "");
    // The long decimal is 1/30 held as a float and printed by Lua with 14 digits. The record "true
    // 8 false" shows that a second Init replaces the id 5 and leaves the player stopped; a file
    // that can't be found gives nil and no half-made node.
    EXPECT_THAT(takeRecords(), ElementsAre("KeyAnimNode 5 false false", "true a", "false zz", "true b", "false ",
                                           "a.png fan.png", "a.png", "b", "b", "0.033333335071802", "true false",
                                           "1 a", "true 8 false", "nil"));
}

TEST_F(GameNodesScriptTest, APlayedSectionEndsOnceAndTheLayerHandsItsEventsToTheFunction)
{
    // The path under test runs from the player to the listener view of the layer, from there to
    // the layer's CCCallFunc, and on to f. layer and node are globals because later scripts in
    // this test, each a chunk of its own, use them again.
    ASSERT_EQ(run(R"(
        layer = KeyAnimNodeLayer:create()
        layer:setFunc(CCCallFunc:create(f))
        node = KeyAnimNode:create("anim.sam", 5, layer.__KeyAnimNodeListener__)
        record(tolua.type(layer.__KeyAnimNodeListener__))
        scene:addChild(layer)
        scene:addChild(node)
        node:registerTimeEvent("a", 0.5, 9)
        record(node:PlaySection("a"))
    )"),
              "");
    EXPECT_THAT(takeRecords(), ElementsAre("KeyAnimNodeListener", "true a"));
    // Six frames are twice the length of section "a", so the end is surely reached and there is
    // time left in which a restart would show.
    frames(6);
    // Played once: the position stays on the section's last frame (where the player keeps reporting the
    // end), never back to its first.
    const std::vector<std::string> calls = heard();
    // The first call carries the kind, the label, the node's id 5 and the event number 9. The
    // number of end reports after it is left open, but each must name the same section and node.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "event,a,5,9");
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], "end,a,5");
    // Frame 2 is the last frame of "a"; a looping player would have gone back towards 0.
    ASSERT_EQ(run("record(node:GetCurFrame(), node:GetCurSectionName())"), "");
    EXPECT_THAT(takeRecords(), ElementsAre("2 a"));

    ASSERT_EQ(run(R"(
        layer:OnTimeEvent(3, "lab", 7)
        layer:OnAnimSectionEnd(4, nil)
    )"),
              "");
    // Calling the layer directly shows how the arguments are reordered: the id comes first in the
    // method but after the label in what f receives. A nil section name arrives as an empty text
    // between two commas.
    EXPECT_THAT(heard(), ElementsAre("event,lab,3,7", "end,,4"));

    ASSERT_EQ(run(R"(
        layer:setFunc(nil)
        node:PlaySection("b", true)
        layer:OnTimeEvent(3, "lab", 7)
    )"),
              "");
    // Both sources are tried without a function: the player running through section "b" and the
    // direct OnTimeEvent call.
    frames(6);
    EXPECT_THAT(heard(), ElementsAre()) << "nothing reaches f after setFunc(nil)";
    // The layer itself is no listener to scripts: only its view field is.
    EXPECT_THAT(run("KeyAnimNode:create('anim.sam', 6, layer)"), HasSubstr("error in function 'create'."));
    run("layer = nil; node = nil");
}

TEST_F(GameNodesScriptTest, TheGuideMaskKeepsTheLowEightBitsOfItsOpacity)
{
    // The white floor makes the mask measurable: what is left of the red channel is 255 minus the
    // mask's effective opacity.
    scene->addChild(CCLayerColor::create(ccc4(255, 255, 255, 255), 64, 64));
    struct Case
    {
        // The value as passed from Lua, before it is cut to eight bits: 256 becomes 0 and leaves
        // the floor white, while -1 becomes 255 and hides it just as 255 does.
        int opacity;
        uint8_t red; // of the white floor under the mask
    } cases[] = {{256, 255}, {255, 0}, {-1, 0}, {0, 255}};
    for (const Case &c : cases) {
        ASSERT_EQ(run("mask = UserGuideLayer:create(" + std::to_string(c.opacity) + R"(, 64, 64)
            scene:addChild(mask)
            mask:addChipRect(CCRectMake(0, 0, 8, 8))
        )"),
                  "");
        // The hole covers scene coordinates 0 to 8 from the bottom left, while pixelAt counts rows
        // from the top. Row 61 of the 64 is scene y 2 and so inside the hole; (32, 32) is well
        // outside it.
        frame();
        EXPECT_EQ(pixelAt(32, 32)[0], c.red) << c.opacity;
        EXPECT_EQ(pixelAt(2, 61)[0], 255) << c.opacity << ": inside the hole";
        // Each mask is removed before the next is made, otherwise the darkness of two masks would
        // add up.
        ASSERT_EQ(run("mask:clearChip(); mask:removeFromParentAndCleanup(true); mask = nil"), "");
    }
}

TEST_F(GameNodesScriptTest, TheGuideMaskRefusesANilRectangle)
{
    // A rectangle is passed by value, so nil has nothing to copy from. The binding raises an error
    // and does not assume an empty rectangle.
    const std::string error = run("UserGuideLayer:create(255, 64, 64):addChipRect(nil)");
    EXPECT_THAT(error, HasSubstr("error in function 'addChipRect'."));
}

TEST_F(GameNodesScriptTest, TheMultiColourLabelTriesTextFontAndSizeFirst)
{
    // create accepts either no arguments or the text, font and size together. The font and size
    // can be changed later and read back. A nil text, in create as in setString, counts as empty:
    // the width and the child count go to 0, and getString no longer returns the old text.
    ASSERT_EQ(run(R"(
        local empty = CCMultiColorLabelTTF:create()
        record(tolua.type(empty), empty:getContentSize().width, empty:getChildrenCount(), empty:getString())
        local label = CCMultiColorLabelTTF:create("ab#cff0000cd", "Helvetica", 20)
        record(label:getContentSize().width > 0, label:getChildrenCount(), label:getFontSize(), label:getFontName())
        label:setFontSize(24)
        label:setFontName("Sans")
        record(label:getFontSize(), label:getFontName())
        label:setString(nil)
        record(label:getContentSize().width, label:getChildrenCount(), label:getString())
        label:setString("xy")
        record(label:getContentSize().width > 0)
        local blank = CCMultiColorLabelTTF:create(nil, "Helvetica", 20)
        record(blank:getContentSize().width, blank:getChildrenCount())
    )"),
              "");
    // The trailing spaces in "CCMultiColorLabelTTF 0 0 " and "0 0 " come from the empty getString
    // result at the end of each record.
    EXPECT_THAT(takeRecords(),
                ElementsAre("CCMultiColorLabelTTF 0 0 ", "true 1 20 Helvetica", "24 Sans", "0 0 ", "true", "0 0"));
    // A text on its own fits neither overload, so the chain ends in the error and not in a label
    // with a default font.
    EXPECT_THAT(run("CCMultiColorLabelTTF:create('text')"), HasSubstr("error in function 'create'."));
}

TEST_F(GameNodesScriptTest, TheFanSpriteTriesNoImageFirstAndANilFileMakesNoSprite)
{
    // Without arguments the sprite exists but has size 0 by 0; with a file it takes the 16 by 8 of
    // fan.png. A nil or unknown file gives nil, so a script has to check the result before it uses
    // the sprite. A nil point, by contrast, raises no error.
    ASSERT_EQ(run(R"(
        local bare = CCFanSprite:create()
        record(tolua.type(bare), bare:getContentSize().width, bare:getContentSize().height)
        local fan = CCFanSprite:create("fan.png")
        local size = fan:getContentSize()
        record(tolua.type(fan), fan:getTexture() ~= nil, size.width, size.height)
        fan:AddFanPoint(ccp(0.5, 0.5))
        fan:AddFanPoint(nil)
        fan:AddFanPoint(ccp(1, 0.5))
        fan:AddFanPoint(ccp(1, 1))
        scene:addChild(fan)
        fan:ClearFanList()
        record(CCFanSprite:create(nil), CCFanSprite:create("no/such.png"))
    )"),
              "");
    EXPECT_THAT(takeRecords(), ElementsAre("CCFanSprite 0 0", "CCFanSprite true 16 8", "nil nil"));
    EXPECT_THAT(run("CCFanSprite:create(1, 2)"), HasSubstr("error in function 'create'."));
}

TEST_F(GameNodesScriptTest, TheFanSpriteCopiesThePointsItIsGiven)
{
    // p is changed after it was added. If the sprite kept a reference to the script's point, the x
    // read back below would be 0.25 and not 0.5.
    ASSERT_EQ(run(R"(
        fan = CCFanSprite:create("fan.png")
        local p = ccp(0.5, 0.5)
        fan:AddFanPoint(p)
        p.x = 0.25
        fan:AddFanPoint(nil)
    )"),
              "");
    // lua_getglobal pushes one value and the pop takes it off again. The pointer stays good
    // without a retain because no frame has run since the sprite was made, so the autorelease pool
    // has not let go of it.
    lua_getglobal(L, "fan");
    auto *fan = static_cast<CCFanSprite *>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(fan, nullptr);
    ASSERT_EQ(fan->getFanPoints().size(), 1u) << "nil adds nothing";
    // 0.5 has an exact float form, so comparing for equality is reliable here.
    EXPECT_EQ(fan->getFanPoints()[0].x, 0.5f);
    run("fan = nil");
}

TEST_F(GameNodesScriptTest, TheColourBlinkCountsNegativeBlinksAsNone)
{
    // At 0.75 s of a 1 s blink: one blink shows the node's own colour again, none shows the blink colour
    // for the whole action.
    struct Case
    {
        const char *count;
        // Green tells the two colours apart: the layer's own white has 255, the blink colour (255,
        // 0, 0) has 0.
        GLubyte green;
    } cases[] = {{"-2", 0}, {"0", 0}, {"1", 255}};
    for (const Case &c : cases) {
        CCLayerColor *target = CCLayerColor::create(ccc4(255, 255, 255, 255), 8, 8);
        scene->addChild(target);
        setObject("target", target, "CCLayerColor");
        ASSERT_EQ(run(std::string("target:runAction(CCColorBlink:create(1, ") + c.count + ", ccc3(255, 0, 0)))"), "");
        // The first step of an interval action merely sets its elapsed time to zero, so an empty
        // frame is spent on it. The three steps of 0.25 s that follow then bring the action to
        // exactly 0.75 s.
        frame(0);
        for (int i = 0; i < 3; ++i)
            frame(0.25);
        EXPECT_EQ(target->getColor().g, c.green) << c.count;
        // The target goes before the next case, so that each layer blinks alone.
        target->removeFromParentAndCleanup(true);
    }
    EXPECT_THAT(run("CCColorBlink:create(1, 1, nil)"), HasSubstr("error in function 'create'."));
    run("target = nil");
}

TEST_F(GameNodesScriptTest, TheGalleryAndThePetViewAnswerEveryEntry)
{
    // getTouchBeganPoint hands out a new copy each time: a.x = 99 does not show in b, and the two
    // values are not the same object. A nil sound path keeps the one already set, and a nil
    // delegate parent leaves the child that the earlier call added.
    ASSERT_EQ(run(R"(
        local gallery = GalleryLayer:create()
        scene:addChild(gallery)
        gallery:setWidth(100)
        gallery:addChild(CCNode:create())
        gallery:addChild(CCNode:create())
        gallery:scrollToIdx(1)
        gallery:updateScrollView()
        record(tolua.type(gallery), gallery:getShowIdx(), tolua.type(gallery:getScrollView()))
        local a = gallery:getTouchBeganPoint()
        a.x = 99
        local b = gallery:getTouchBeganPoint()
        record(tolua.type(a), rawequal(a, b), b.x)

        local pets = PetScrollView:create()
        scene:addChild(pets)
        record(tolua.type(pets), "[" .. pets:GetSoudPath() .. "]")
        pets:setSoundPath("res/sound/pet.wav")
        pets:setSoundPath(nil)
        record(pets:GetSoudPath())
        pets:addChild(CCNode:create()) -- into its container
        pets:addChild(CCNode:create()) -- into its container
        pets:setScrollViewChildren()
        pets:scrollToIdx(1)
        local parent = CCNode:create()
        pets:setDelegateParent(parent)
        pets:setDelegateParent(nil)
        local c = pets:getTouchBeganPoint()
        c.y = 99
        record(pets:getShowIdx(), parent:getChildrenCount(), rawequal(c, pets:getTouchBeganPoint()),
               pets:getTouchBeganPoint().y)
    )"),
              "");
    // After the same scrollToIdx(1) with two children each, the gallery reports index 1 and the
    // pet view 2, so index values can't be carried over from one class to the other.
    EXPECT_THAT(takeRecords(), ElementsAre("GalleryLayer 1 CCScrollView", "CCPoint false 0", "PetScrollView []",
                                           "res/sound/pet.wav", "2 1 false 0"));
}

TEST_F(GameNodesScriptTest, TheBackgroundLayerTakesANilFileAsNone)
{
    // Unlike the fan sprite, this layer is created even when its image is nil or can't be found.
    // The one without an image is put into the scene so that the next frame draws it.
    ASSERT_EQ(run(R"(
        local layer = BackgroudLayer:create(nil, 64, 64)
        scene:addChild(layer)
        record(tolua.type(layer), tolua.type(BackgroudLayer:create("no/such.png", 64, 64)))
    )"),
              "");
    frame();
    EXPECT_THAT(takeRecords(), ElementsAre("BackgroudLayer BackgroudLayer"));
}

TEST_F(GameNodesScriptTest, TheSliderDelegateLivesThroughItsNodeView)
{
    // The delegate reaches the node tree through its __CCNode__ view, and reading that field twice
    // gives the same Lua value. SetSliderNode puts the view under the slider; passing nil
    // afterwards does not take it out again.
    ASSERT_EQ(run(R"(
        kept = ScrollViewSliderDelegate:create()
        slid = ScrollViewSliderDelegate:create()
        dropped = ScrollViewSliderDelegate:create()
        record(tolua.type(kept), tolua.type(kept.__CCNode__), rawequal(kept.__CCNode__, kept.__CCNode__))
        scene:addChild(kept.__CCNode__)
        slider = CCNode:create()
        scene:addChild(slider)
        slid:SetSliderNode(slider)
        slid:SetSliderNode(nil)
        record(rawequal(slid.__CCNode__:getParent(), slider), slider:getChildrenCount())
    )"),
              "");
    EXPECT_THAT(takeRecords(), ElementsAre("ScrollViewSliderDelegate CCNode true", "true 1"));
    frames(2); // the pool lets go of all three; a parent holds two of them
    // kept and slid survive the drained pool because the scene and the slider hold their views,
    // which shows that holding the view keeps the whole delegate alive. dropped had no parent and
    // is gone. pcall turns its errors into records, so the script itself still succeeds.
    ASSERT_EQ(run(R"(
        kept:SetSliderNode(nil)
        slid:SetSliderNode(nil)
        record(rawequal(kept.__CCNode__:getParent(), scene), rawequal(slid.__CCNode__:getParent(), slider))
        record(pcall(dropped.SetSliderNode, dropped, nil))
        record(pcall(function() return dropped.__CCNode__ end))
    )"),
              "");
    const std::vector<std::string> records = takeRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], "true true");
    EXPECT_THAT(records[1], HasSubstr("invalid 'self' in function 'SetSliderNode'"));
    EXPECT_THAT(records[2], HasSubstr("invalid 'self' in accessing variable '__CCNode__'"));
    run("kept = nil; slid = nil; dropped = nil; slider = nil");
}

TEST_F(GameNodesScriptTest, ValuesOfDestroyedNodesRaiseTheSelfError)
{
    // Nothing holds these objects but the autorelease pool: node and label leave the scene at
    // once, and layer was never added to it. The Lua globals still refer to them but do not keep
    // them alive.
    ASSERT_EQ(run(R"(
        node = KeyAnimNode:create("anim.sam", 1, nil)
        layer = KeyAnimNodeLayer:create()
        listener = layer.__KeyAnimNodeListener__
        label = CCMultiColorLabelTTF:create()
        scene:addChild(node)
        scene:addChild(label)
        node:removeFromParentAndCleanup(true)
        label:removeFromParentAndCleanup(true)
    )"),
              "");
    // Ending one frame drains the pool, which destroys the objects and makes their script values
    // invalid.
    frames(1);
    struct Case
    {
        const char *code;
        const char *error;
    } cases[] = {
        {"node:PlaySection('a')", "invalid 'self' in function 'PlaySection'"},
        {"node:GetId()", "invalid 'self' in function 'GetId'"},
        {"layer:setFunc(nil)", "invalid 'self' in function 'setFunc'"},
        {"return layer.__KeyAnimNodeListener__", "invalid 'self' in accessing variable '__KeyAnimNodeListener__'"},
        {"label:setString('x')", "invalid 'self' in function 'setString'"},
    };
    for (const Case &c : cases) {
        EXPECT_THAT(run(c.code), HasSubstr(c.error)) << c.code;
    }
    // The listener view went with its layer: a node made with it has no listener.
    ASSERT_EQ(run("record(KeyAnimNode:create('anim.sam', 2, listener):PlaySection('a'))"), "");
    // The dead listener counts as nil, so creating and playing succeed where a stale pointer would
    // be called later.
    EXPECT_THAT(takeRecords(), ElementsAre("true a"));
    run("node = nil; layer = nil; listener = nil; label = nil");
}

class RemoveSelfScriptTest : public GameNodesScriptTest
{
protected:
    // A node in the scene, retained by the script, turning for ever and running `action` after 0.05 s.
    void runOnNode(const std::string &action)
    {
        // The node carries two actions. The endless rotation does nothing for the removal itself,
        // but its survival shows whether the node was cleaned up. The script's own retain keeps
        // the node alive after it leaves the scene, so its parent and its action count can still
        // be read.
        ASSERT_EQ(run(R"(
            node = CCNode:create()
            node:retain()
            scene:addChild(node)
            node:runAction(CCRepeatForever:create(CCRotateBy:create(1, 90)))
            node:runAction(CCSequence:createWithTwoActions(CCDelayTime:create(0.05), )" +
                      action + "))"),
                  "");
    }
    void TearDown() override
    {
        // This covers a test that stopped at a failed assertion before giving its node back. A
        // test that releases the node itself sets the global to nil, so the retain is not undone
        // twice.
        run("if node then node:release() end; node = nil");
        GameNodesScriptTest::TearDown();
    }
};

TEST_F(RemoveSelfScriptTest, ASequenceEndsByRemovingItsNodeWithOrWithoutCleanup)
{
    struct Case
    {
        const char *action;
        // A removal with cleanup stops the rotation and leaves 0 actions; one without cleanup
        // leaves that 1 action. The reversed cases show that reverse keeps the flag, and the last
        // case that a later init(false) overrides the true given to create.
        const char *after; // node's parent, running actions
    } cases[] = {
        {"CCRemoveSelf:create()", "true 0"},
        {"CCRemoveSelf:create(true)", "true 0"},
        {"CCRemoveSelf:create(false)", "true 1"},
        {"CCRemoveSelf:create(false):reverse()", "true 1"},
        {"CCRemoveSelf:create(true):reverse()", "true 0"},
        {"(function() local a = CCRemoveSelf:create(true); a:init(false); return a end)()", "true 1"},
    };
    for (const Case &c : cases) {
        runOnNode(c.action);
        // The delay is 0.05 s and a frame about 0.033 s. The first frame just starts the sequence,
        // so the node must still have its parent and both actions. Two more frames come to about
        // 0.067 s, past the delay, and the removal has run.
        frames(1);
        ASSERT_EQ(run("record(node:getParent() ~= nil, node:numberOfRunningActions())"), "");
        EXPECT_THAT(takeRecords(), ElementsAre("true 2")) << c.action << ": not yet";
        frames(2);
        // The parent test is turned round from the one before, so "true" now means that the node
        // has left the scene.
        ASSERT_EQ(run("record(node:getParent() == nil, node:numberOfRunningActions())"), "");
        EXPECT_THAT(takeRecords(), ElementsAre(c.after)) << c.action;
        // The actions a removal without cleanup left hold the node (and it their manager) until stopped.
        run("node:stopAllActions(); node:release(); node = nil");
    }
}

TEST_F(RemoveSelfScriptTest, EntriesAnswerWithTheirTypesAndErrors)
{
    // The methods are passed to pcall with a dot, so self is handed over by hand: a.init gets the
    // action but no flag, create gets a text where a boolean belongs, and a.reverse gets nil as
    // its self. The copy comes back with a retain count of 1 that belongs to the caller, so the
    // script releases it.
    ASSERT_EQ(run(R"(
        local a = CCRemoveSelf:create(false)
        record(tolua.type(a), tolua.type(a:reverse()), a:init(false))
        local copy = a:copyWithZone(nil)
        record(tolua.type(copy), copy:retainCount())
        copy:release()
        a:update(0) -- no target: nothing happens
        record(pcall(a.init, a))
        record(pcall(CCRemoveSelf.create, CCRemoveSelf, "yes"))
        record(pcall(a.reverse, nil))
    )"),
              "");
    const std::vector<std::string> records = takeRecords();
    ASSERT_EQ(records.size(), 5u);
    // The script sees the reversed action as its base type CCFiniteTimeAction and the copy as
    // plain CCObject, so methods particular to CCRemoveSelf are not to be expected on either
    // value.
    EXPECT_EQ(records[0], "CCRemoveSelf CCFiniteTimeAction true");
    EXPECT_EQ(records[1], "CCObject 1");
    EXPECT_THAT(records[2], HasSubstr("error in function 'init'."));
    EXPECT_THAT(records[3], HasSubstr("error in function 'create'."));
    EXPECT_THAT(records[4], HasSubstr("invalid 'self' in function 'reverse'"));
}

TEST_F(RemoveSelfScriptTest, AFinishedActionIsDetachedFromItsValue)
{
    // The removal runs directly on the node, without a delay or a sequence around it, and the
    // script does not retain it. Once it has finished, nothing holds the action any longer.
    ASSERT_EQ(run(R"(
        removal = CCRemoveSelf:create()
        node = CCNode:create()
        node:retain()
        scene:addChild(node)
        node:runAction(removal)
    )"),
              "");
    frames(2);
    EXPECT_THAT(run("removal:init(true)"), HasSubstr("invalid 'self' in function 'init'"));
    EXPECT_THAT(run("removal:update(0)"), HasSubstr("invalid 'self' in function 'update'"));
    // The node outlives its action through the script's retain and answers that it has no parent;
    // TearDown gives that retain back.
    ASSERT_EQ(run("record(node:getParent())"), "");
    EXPECT_THAT(takeRecords(), ElementsAre("nil"));
    run("removal = nil");
}

} // namespace
