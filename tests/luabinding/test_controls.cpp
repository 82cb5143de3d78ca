// Nine-slice sprites, the control base, push buttons and the value controls driven from Lua on the headless
// surface: control-event handlers reached by touches through the GL view, handler ids given back and their
// functions collected, native target-action pairs beside them, views and copies of colours, float and double
// values, and the nine-slice image of tests/fixtures/controls/ stretched against a golden.
#include "DirectorLuaTest.h"
#include "CoverageGroups.h"

#include <filesystem>
#include <fstream>

#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCControlExtension/CCControlColourPicker.h"
#include "cocoa/CCArray.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/linux/CCEGLView.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/ImageCompare.h"
#include "touch_dispatcher/CCTouch.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Logs the events a control sends to its native target.
class EventLog : public CCObject
{
public:
    // Values stay in arrival order, repeats included, so a test can compare the whole sequence at
    // once. The sender is ignored.
    void onEvent(CCObject *, unsigned int event) { events.push_back(event); }
    std::vector<unsigned int> events;
};

class ControlLuaTest : public luatest::DirectorLuaTest
{
protected:
    void SetUp() override
    {
        DirectorLuaTest::SetUp();
        ASSERT_EQ(run(kScriptHelpers), "");
        ASSERT_TRUE(writeQuadrants(scriptDir + "/q.png"));
        std::filesystem::copy_file(testsupport::fixturePath("controls/nine_slice.png"), scriptDir + "/nine_slice.png");
        ASSERT_EQ(run("scene = CCScene:create(); CCDirector:sharedDirector():runWithScene(scene)"), "");
        // runWithScene only names the next scene; a stepped frame makes it the running one. The
        // slider and button tests add their control and send touches without another frame, so the
        // scene has to be running by then.
        frame();
    }
    void TearDown() override
    {
        DirectorLuaTest::TearDown();
        // The frame cache is shared by the whole process. Emptying it keeps frames loaded from one
        // test's colour picker sheet from being found by the next test.
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    }

    // The Lua global `name` as the control it holds.
    template <class T> T *control(const char *name)
    {
        // tolua hands back a bare pointer and the cast is unchecked, so T has to be the class the
        // global really holds. Nothing is retained here: the pointer is good only while Lua, a
        // parent or the test keeps the object. The pop leaves the Lua stack as it was.
        lua_getglobal(L, name);
        T *object = static_cast<T *>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return object;
    }
    void move(int id, float x, float y)
    {
        // The view takes parallel arrays, so a single touch is sent as arrays of one element. The
        // id has to be the one the touch began with, and the coordinates are the view's own, with
        // y counted from the top.
        int ids[] = {id};
        float xs[] = {x}, ys[] = {y};
        director->getOpenGLView()->handleTouchesMove(1, ids, xs, ys);
    }
    // A native target, the Lua global `log`, and its action as native code hands it to scripts, the global
    // `action`. The caller releases the target.
    EventLog *nativeTarget()
    {
        // Lua receives the address of this variable, not its value, so it must outlive the call. A
        // plain local would leave the global `action` pointing into a dead stack frame.
        static SEL_CCControlHandler action = cccontrol_selector(EventLog::onEvent);
        EventLog *log = new EventLog();
        tolua_pushusertype(L, &action, "SEL_CCControlHandler");
        lua_setglobal(L, "action");
        // Pushed under the name of its bound base class, since EventLog exists only in this test.
        // The reference made by `new` still belongs to the caller, who clears the global and
        // collects before giving it up.
        stack->pushCCObject(log, "CCObject");
        lua_setglobal(L, "log");
        return log;
    }
    // The colour picker's sprite sheet (the frames its initialiser looks up) under extensions/ in the script
    // directory.
    void writeColourPickerSheet()
    {
        std::filesystem::create_directories(scriptDir + "/extensions");
        host::RgbaImage image;
        image.width = image.height = 8;
        // Four bytes a pixel, all 255: 8 * 8 * 4 = 256 bytes of opaque white. What the picker
        // looks like is not tested, only that its frames can be found.
        image.pixels.assign(8 * 8 * 4, 255);
        ASSERT_TRUE(host::writePng(scriptDir + "/extensions/CCControlColourPickerSpriteSheet.png", image));
        // The stream is flushed and closed when it goes out of scope at the end of the function,
        // so the sheet is complete on disk before a chunk creates the picker.
        std::ofstream plist(scriptDir + "/extensions/CCControlColourPickerSpriteSheet.plist");
        plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
        for (const char *name : {"menuColourPanelBackground.png", "huePickerBackground.png", "colourPickerBackground.png",
                                 "colourPickerOverlay.png", "colourPickerShadow.png", "colourPicker.png"}) {
            // All the names share one rectangle, the whole 8 by 8 image, unrotated and untrimmed,
            // so a single small texture serves every frame.
            plist << "<key>" << name << "</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>rotated</key>"
                  << "<false/><key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{8,8}</string>"
                  << "</dict>\n";
        }
        plist << "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
              << "<string>CCControlColourPickerSpriteSheet.png</string></dict>\n</dict>\n</plist>\n";
    }
};

// Script handlers and native targets are two separate routes for the same events. The test runs
// one touch with both in place, one with the script handlers removed, and compares the handler
// records with the native log after each.
TEST_F(ControlLuaTest, TouchesOnAButtonReachItsHandlersAndItsNativeTargets)
{
    // The second handler for TouchUpInside replaces the first. The table with weak values does not
    // keep the first function alive, and the local is cleared as well, so after a full collection
    // its entry is nil unless the button still holds it. The third handler is stored under 33,
    // which is 1 | 32, the touch-down and touch-up-inside values together.
    ASSERT_EQ(run(R"(
        button = CCControlButton:create("OK", "Helvetica", 20)
        button:setPosition(ccp(32, 32))
        scene:addChild(button)
        local first = function(...) record("first", ...) end
        replaced = setmetatable({first}, {__mode = "v"})
        button:addHandleOfControlEvent(first, CCControlEventTouchUpInside)
        first = nil
        button:addHandleOfControlEvent(function(name, control, event)
            record("up", name == "", rawequal(control, button), tolua.type(control), event)
        end, CCControlEventTouchUpInside)
        button:addHandleOfControlEvent(function(...) record("combined", ...) end, 33)
        collectgarbage("collect")
        record(replaced[1] == nil)
    )"),
              "");
    EventLog *log = new EventLog();
    CCControlButton *button = control<CCControlButton>("button");
    // The mask is 33 again, but here it is split into its bits: the target is called once for 1
    // and once for 32. The Lua handler stored under 33 is looked up by that exact value, so
    // neither event reaches it and "combined" is missing from the records.
    button->addTargetWithActionForControlEvents(log, cccontrol_selector(EventLog::onEvent),
                                                CCControlEventTouchDown | CCControlEventTouchUpInside);
    const int upHandler = button->getHandleOfControlEvent(CCControlEventTouchUpInside);

    // The button's centre. View coordinates count y from the top of the 64-point surface, so 32
    // maps to 64 - 32 = 32 in the scene and needs no conversion here.
    touch("began", 0, 32, 32);
    touch("ended", 0, 32, 32);
    EXPECT_EQ(log->events, (std::vector<unsigned int>{1, 32}));

    // Refused handlers store nothing and make no id; the stored one still answers.
    const int lastId = toluafix_last_function_refid();
    // Three ways to be refused: nil for the function, a string for it, and a real function without
    // an event. The last matters most, because the function itself is valid and must still not be
    // given an id before the arguments have been checked.
    ASSERT_EQ(run(R"(
        record(fails(button.addHandleOfControlEvent, button, nil, 32))
        record(fails(button.addHandleOfControlEvent, button, "f", 32))
        record(fails(button.addHandleOfControlEvent, button, function() end))
    )"),
              "");
    EXPECT_EQ(toluafix_last_function_refid(), lastId);
    EXPECT_EQ(button->getHandleOfControlEvent(CCControlEventTouchUpInside), upHandler);

    // Removed: the next touch reaches the native target only, and the function is collected.
    ASSERT_EQ(run(R"(
        removed = setmetatable({}, {__mode = "v"})
        local f = function() record("removed one ran") end
        removed[1] = f
        button:addHandleOfControlEvent(f, CCControlEventTouchDown)
        f = nil
        button:removeHandleOfControlEvent(CCControlEventTouchDown)
        button:removeHandleOfControlEvent(CCControlEventTouchUpInside)
        button:removeHandleOfControlEvent(128)
        collectgarbage("collect")
        record(removed[1] == nil)
    )"),
              "");
    // By now the chunk above has also removed a handler for 128, which was never added; that
    // raises no error. Clearing the local `f` before the collection matters, as it would otherwise
    // keep the function alive.
    touch("began", 0, 32, 32);
    touch("ended", 0, 32, 32);
    EXPECT_EQ(log->events, (std::vector<unsigned int>{1, 32, 1, 32}));
    // The records run from the start of the test: the replaced function collected, one "up" from
    // the first touch, three refusals, and the removed function collected. The second touch adds
    // nothing, so neither "up" nor "removed one ran" appears after the refusals.
    EXPECT_EQ(records(), (std::vector<std::string>{"true", "up true true CCControlButton 32",
                                                   "error in function 'addHandleOfControlEvent'.",
                                                   "error in function 'addHandleOfControlEvent'.",
                                                   "error in function 'addHandleOfControlEvent'.", "true"}));

    // The event value is unsigned: a negative one is 0, a huge one saturates.
    ASSERT_EQ(run(R"(
        button:addHandleOfControlEvent(function() end, -5)
        button:addHandleOfControlEvent(function() end, 1e12)
    )"),
              "");
    // A positive id shows that a handler is stored under that value. For 1e12 the key is the
    // largest 32-bit value; had the number wrapped around instead, the handler would sit under
    // 3567587328 and this lookup would miss it.
    EXPECT_GT(button->getHandleOfControlEvent(0), 0);
    EXPECT_GT(button->getHandleOfControlEvent(4294967295u), 0);
    // The handlers die with the button: their functions are collected.
    ASSERT_EQ(run(R"(
        dropped = setmetatable({}, {__mode = "v"})
        local f = function() end
        dropped[1] = f
        button:addHandleOfControlEvent(f, 256)
        f = nil
        button:removeFromParentAndCleanup(true)
        button = nil
    )"),
              "");
    // A frame passes between the button leaving the scene and the collection, so that references
    // dropped at the end of a frame are gone before the function is checked. The collection also
    // runs in a new chunk, where no local of the earlier one is left.
    frame();
    ASSERT_EQ(run("collectgarbage('collect'); record(dropped[1] == nil)"), "");
    EXPECT_EQ(records().back(), "true");
    // Given up last, after the button that had it as a target has left the scene.
    log->release();
}

// Nil for the target or the action is accepted and does nothing, both when adding and when
// removing. An object of another type in place of the action raises an error.
TEST_F(ControlLuaTest, TargetActionEntriesTakeOnlyANativeActionAndATarget)
{
    ASSERT_EQ(run("control = CCControl:new_local(); record(control:init())"), "");
    EventLog *log = nativeTarget();
    CCControl *target = control<CCControl>("control");
    // The mask 288 is 32 | 256, so the one good call makes an entry in two dispatch lists. The
    // removals with a nil target or a nil action name the same mask and must leave both entries in
    // place; nil does not stand for every target.
    ASSERT_EQ(run(R"(
        control:addTargetWithActionForControlEvents(nil, action, 32)
        control:addTargetWithActionForControlEvents(log, nil, 32)
        record(fails(control.addTargetWithActionForControlEvents, control, log, CCNode:create(), 32))
        control:addTargetWithActionForControlEvents(log, action, 288)
        control:sendActionsForControlEvents(256)
        control:removeTargetWithActionForControlEvents(nil, action, 288)
        control:removeTargetWithActionForControlEvents(log, nil, 288)
    )"),
              "");
    EXPECT_EQ(target->dispatchListforControlEvent(32)->count(), 1u);
    EXPECT_EQ(target->dispatchListforControlEvent(256)->count(), 1u);
    // Only 256 was sent, so only the entry in that list fired, once, with the single event rather
    // than the 288 it was added with.
    EXPECT_EQ(log->events, std::vector<unsigned int>{256});
    // Removing with part of the mask takes the entry from that list alone: 32 drops to none and
    // 256 keeps its one.
    ASSERT_EQ(run("control:removeTargetWithActionForControlEvents(log, action, 32)"), "");
    EXPECT_EQ(target->dispatchListforControlEvent(32)->count(), 0u);
    EXPECT_EQ(target->dispatchListforControlEvent(256)->count(), 1u);
    EXPECT_EQ(records(), (std::vector<std::string>{"true", "error in function 'addTargetWithActionForControlEvents'."}));
    // The control still has the target in its list for 256, so Lua lets go of the control first
    // and collects it, and only then is the target released. `target` must not be used after this
    // line.
    ASSERT_EQ(run("control = nil; log = nil; collectgarbage('collect')"), "");
    log->release();
}

// A slider follows the touch itself: the touch-down already moves the value, before any drag.
TEST_F(ControlLuaTest, ASliderDraggedByTouchesSendsValueChanged)
{
    ASSERT_EQ(run(R"(
        slider = CCControlSlider:create(CCSprite:create("q.png"), CCSprite:create("q.png"), CCSprite:create("q.png"))
        slider:setPosition(ccp(32, 32))
        scene:addChild(slider)
        slider:addHandleOfControlEvent(function(name, control, event)
            record(name, rawequal(control, slider), event, string.format("%.2f", control:getValue()))
        end, CCControlEventValueChanged)
    )"),
              "");
    // The 16-point track runs from x 24 to x 40.
    touch("began", 0, 28, 32);
    move(0, 36, 32);
    touch("ended", 0, 36, 32);
    // With the default range of 0 to 1, x 28 gives (28 - 24) / 16 = 0.25 and x 36 gives (36 - 24)
    // / 16 = 0.75. The end of the touch sends the event again although the value has not changed,
    // hence the repeated last record.
    EXPECT_EQ(records(), (std::vector<std::string>{" true 256 0.25", " true 256 0.75", " true 256 0.75"}));
}

// The first half checks creation and sizes from Lua, the second half the pixels. The sprite is
// wider than the surface, so it is drawn twice, once for each end.
TEST_F(ControlLuaTest, NineSliceSpritesStretchTheirCentreAndKeepTheirCorners)
{
    // Creating from a missing file or frame, or from nil, gives nil rather than an error. An
    // object from `new` survives failed initialisers and can still be initialised with a good
    // file; the script then owes it a release. The 12-point image is cut at 4 and 8 in both
    // directions, which leaves a 4-point middle to stretch.
    ASSERT_EQ(run(R"(
        local empty = CCScale9Sprite:create()
        local size = empty:getOriginalSize()
        record(tolua.type(empty), size.width, size.height, empty:getChildrenCount())
        record(CCScale9Sprite:create("missing.png"), CCScale9Sprite:create(nil), CCScale9Sprite:create("missing.png", CCRect(0, 0, 2, 2)),
               CCScale9Sprite:createWithSpriteFrameName("nope"), CCScale9Sprite:createWithSpriteFrame(nil))
        local made = CCScale9Sprite:new()
        record(made:initWithFile("missing.png"), made:initWithSpriteFrameName("nope", CCRect(1, 1, 1, 1)), made:initWithFile("nine_slice.png"))
        made:release()
        sprite = CCScale9Sprite:create("nine_slice.png", CCRect(0, 0, 12, 12), CCRect(4, 4, 4, 4))
        sprite:setPreferredSize(CCSize(100, 40))
        local insets, preferred = sprite:getCapInsets(), sprite:getPreferredSize()
        record(insets.origin.x, insets.size.width, preferred.width, preferred.height, sprite:getContentSize().width,
               sprite:getInsetLeft(), sprite:getOriginalSize().width)
        sprite:setAnchorPoint(ccp(0, 0))
        sprite:setPosition(ccp(0, 12))
        scene:addChild(sprite)
    )"),
              "");
    // In the last record the cap insets read back as 4 and 4 while the left inset is 0: insets
    // given as a rectangle do not show up in the separate inset values. The content size follows
    // the preferred width of 100, and the original size stays 12.
    EXPECT_EQ(records(), (std::vector<std::string>{"CCScale9Sprite 0 0 0", "nil nil nil nil nil", "false false true",
                                                   "4 4 100 40 100 0 12"}));
    frame();
    // The left 64 of the 100 points: unscaled 4-point corners, edges stretched along one axis, the centre along
    // both.
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "controls/nine_slice_100x40.png", 8));
    const host::RgbaImage left = capture();
    // The sprite is 40 high and starts at y 12, so it covers 12 to 52. Its top corners lie at 48
    // to 52, its bottom ones at 12 to 16, and the stretched centre between 16 and 48: y 50, 13 and
    // 30 fall in one band each.
    EXPECT_TRUE(near(testsupport::pixelFromBottom(left, 1, 50), kRed));
    EXPECT_TRUE(near(testsupport::pixelFromBottom(left, 1, 13), kBlue));
    EXPECT_TRUE(near(testsupport::pixelFromBottom(left, 30, 30), std::vector<uint8_t>{0, 255, 255}.data()));
    // The right end: its corners are 4 points wide too.
    ASSERT_EQ(run("sprite:setPosition(ccp(-36, 12))"), "");
    frame();
    const host::RgbaImage right = capture();
    // Shifted by -36, the 100-point sprite ends at x 64, the edge of the surface. Its right
    // corners cover 60 to 64, so x 62 is inside them, while x 40 is on the stretched top edge.
    EXPECT_TRUE(near(testsupport::pixelFromBottom(right, 62, 50), kGreen));
    EXPECT_TRUE(near(testsupport::pixelFromBottom(right, 62, 13), kWhite));
    EXPECT_TRUE(near(testsupport::pixelFromBottom(right, 40, 50), std::vector<uint8_t>{255, 255, 0}.data()));
}

// Two ways to build a button, then the difference between a colour that follows the button and one
// that is a copy, and last what the getters do when a script has put foreign objects into the
// state tables.
TEST_F(ControlLuaTest, ButtonsFromATitleOrALabelAndBackgroundAndTheirTitleColours)
{
    // `view` refers to the button's current title colour, so it changes from 255 to 10 when the
    // normal colour is set. `copy` was taken by value and keeps what it had. The write to it is
    // wrapped in pcall because the colour is const, and `before` is read afterwards, so the check
    // holds whether or not the write raises.
    ASSERT_EQ(run(R"(
        local titled = CCControlButton:create("OK", "Helvetica", 20)
        local label = tolua.cast(titled:getTitleLabel(), "CCLabelTTF")
        record(label:getString(), label:getFontName(), label:getFontSize(), titled:getTitleTTFForState(CCControlStateNormal),
               titled:getTitleTTFSizeForState(CCControlStateNormal), titled:getCurrentTitle():getCString())
        local text = CCLabelTTF:create("A", "Helvetica", 12)
        local background = CCScale9Sprite:create("nine_slice.png")
        button = CCControlButton:create(text, background)
        record(rawequal(button:getTitleLabel(), text), rawequal(button:getBackgroundSprite(), background),
               rawequal(text:getParent(), button), rawequal(background:getParent(), button),
               text:getZOrder() > background:getZOrder(), text:isVisible(), background:isVisible())
        record(CCControlButton:create(nil, background), CCControlButton:create(text, nil), CCControlButton:create(nil))

        local view = button:getCurrentTitleColor()
        local copy = button:getTitleColorForState(CCControlStateNormal)
        record(tolua.type(view), tolua.type(copy), copy.r, copy.g, copy.b)
        pcall(function() copy.r = 7 end)
        local before = copy.r
        record(button:getTitleColorForState(CCControlStateNormal).r, view.r)
        button:setTitleColorForState(c3(10, 20, 30), CCControlStateNormal)
        record(view.r, view.g, copy.r == before, button:getTitleColorForState(CCControlStateHighlighted).b)
        record(fails(button.getTitleColorForState, button, "x"))
        -- The state tables are the button's own, open to scripts: an entry of another type reads as absent.
        button:getTitleDispatchTable():setObject(CCNode:create(), CCControlStateHighlighted)
        button:getTitleColorDispatchTable():setObject(CCString:create("red"), CCControlStateHighlighted)
        button:getBackgroundSpriteDispatchTable():setObject(CCInteger:create(1), CCControlStateSelected)
        button:setTitleLabelDispatchTable(button:getTitleDispatchTable())
        button:setZoomOnTouchDown(false)
        button:setHighlighted(true)
        record(button:getTitleForState(CCControlStateHighlighted):getCString(),
               button:getTitleColorForState(CCControlStateHighlighted).r, button:getTitleLabelForState(CCControlStateNormal),
               rawequal(button:getBackgroundSpriteForState(CCControlStateSelected), background))
        button:setOpacity(100)
    )"),
              "");
    // A state without an entry answers with the normal one: the highlighted colour gives blue 30.
    // An entry of the wrong type is treated the same way, so the title is "A", the red 10 and the
    // selected background the normal sprite. The label table was swapped for the title table,
    // whose strings are no labels even for the normal state, so that lookup ends in nil.
    EXPECT_EQ(records(), (std::vector<std::string>{"OK Helvetica 20 Helvetica 20 OK",
                                                   "true true true true true true true", "nil nil nil",
                                                   "const ccColor3B const ccColor3B 255 255 255", "255 255",
                                                   "10 20 true 30", "error in function 'getTitleColorForState'.",
                                                   "A 10 nil true"}));
}

// Lua numbers are doubles, so a value kept as a float comes back changed and one kept as a double
// comes back equal. The slider is of the first kind, the stepper of the second.
TEST_F(ControlLuaTest, ValueControlsKeepFloatsDoublesAndTheirFlags)
{
    // Needed before the chunk runs, since creating the picker looks up the sheet's frames.
    writeColourPickerSheet();
    // Setting one limit of the potentiometer moves its value to the other limit. From 0.5, a new
    // minimum of 0.25 sends the value to the maximum, 1; a new maximum of 2 then sends it to the
    // minimum, 0.25.
    ASSERT_EQ(run(R"(
        local function sprite() return CCSprite:create("q.png") end
        local slider = CCControlSlider:create("q.png", "q.png", "q.png")
        slider:setValue(0.3)
        record(string.format("%.17g", slider:getValue()), slider:getValue() == 0.3)
        record(fails(slider.setMaximumValue, slider, {}), CCControlSlider:create("q.png", "missing.png", "q.png"))
        slider:setMaximumValue(2)
        record(slider:getMaximumValue(), slider:getMaximumAllowedValue())

        local stepper = CCControlStepper:create(sprite(), sprite())
        stepper:setValue(0.3)
        record(stepper:getValue() == 0.3, string.format("%.17g", stepper:getValue()))
        stepper:setStepValue(0.1); stepper:setValueWithSendingEvent(1 / 3, false)
        record(stepper:getValue() == 1 / 3)

        local switch = CCControlSwitch:create(sprite(), sprite(), sprite(), sprite())
        local labelled = CCControlSwitch:create(sprite(), sprite(), sprite(), sprite(), CCLabelTTF:create("on", "Helvetica", 8),
                                                CCLabelTTF:create("off", "Helvetica", 8))
        switch:setOn(false); local a = switch:isOn()
        switch:setOn(true); local b = switch:isOn()
        -- An animated slide runs on the switch: in the scene, it ends with the scene.
        scene:addChild(switch)
        switch:setOn(false, true); local c = switch:isOn()
        record(a, b, c, labelled:isOn(), switch:hasMoved(), CCControlSwitch:create(sprite(), nil, sprite(), sprite()))

        local knob = CCControlPotentiometer:create("q.png", "q.png", "q.png")
        record(knob:distanceBetweenPointAndPoint(ccp(0, 0), ccp(3, 4)), CCControlPotentiometer:create("q.png", "q.png", "nope.png"))
        knob:setValue(0.5)
        knob:setMinimumValue(0.25); local toMax = knob:getValue()
        knob:setMaximumValue(2); local toMin = knob:getValue()
        record(toMax, toMin, knob:getMinimumValue(), knob:getMaximumValue())

        local picker = CCControlColourPicker:create()
        local hue = picker:getHuePicker()
        record(tolua.type(hue), tolua.type(picker:getcolourPicker()), rawequal(hue, picker:getHuePicker()),
               fails(function() return hue:getHue() end) ~= "no error", hue.getHue)
    )"),
              "");
    // 0.3 as a float is 0.30000001192092896, which no longer equals the double 0.3. The stepper
    // keeps 1 / 3 as given, not rounded to its step of 0.1. The switch reports off as soon as the
    // animated change is asked for, without waiting for the slide. The hue picker can be reached
    // from Lua, but getHue is not bound on it, so the name reads as nil.
    EXPECT_EQ(records(), (std::vector<std::string>{"0.30000001192092896 false",
                                                   "error in function 'setMaximumValue'. nil", "2 2", "true 0.29999999999999999",
                                                   "true", "false true false true false nil", "5 nil", "1 0.25 0.25 2",
                                                   "CCControlHuePicker CCControlSaturationBrightnessPicker true true nil"}));
}

// Covers objects made with `new`, `new_local` or a plain constructor call, which a script has to
// initialise itself.
TEST_F(ControlLuaTest, ScriptMadeControlsAreInitialisedByTheScriptAndDeletedOnlyWhenUnheld)
{
    // Initialisers given nil parts return false, and so does the picker's, as no sheet was written
    // for this test; each object still has a count of 1 afterwards. The loop skips number 3, kept
    // in `held` for the delete below, and numbers 5 and 6, which belong to Lua and go with its
    // collector. Releasing those two as well would free them twice.
    ASSERT_EQ(run(R"(
        local made = {CCScale9Sprite:new(), CCControl:new(), CCControlButton:new(), CCControlSlider:new(),
                      CCControlColourPicker:new_local(), CCControlSwitch(), CCControlPotentiometer:new(), CCControlStepper:new()}
        local inits = {made[1]:init(), made[2]:init(), made[3]:init(), made[4]:initWithSprites(nil, nil, nil),
                       made[5]:init(), made[6]:initWithMaskSprite(nil, nil, nil, nil),
                       made[7]:initWithTrackSprite_ProgressTimer_ThumbSprite(nil, nil, nil),
                       made[8]:initWithMinusSpriteAndPlusSprite(nil, nil)}
        local counts = {}
        for i, object in ipairs(made) do counts[i] = object:retainCount() end
        record(unpack(inits))
        record(unpack(counts))
        -- A control in a parent is held there: delete is refused until it leaves.
        scene:addChild(made[3])
        record(fails(made[3].delete, made[3]))
        made[3]:removeFromParentAndCleanup(true)
        held = made[3]
        for i, object in ipairs(made) do if i ~= 3 and i ~= 5 and i ~= 6 then object:release() end end
        -- A nil touch claims nothing and moves nothing.
        local button = CCControlButton:create("B", "Helvetica", 8)
        record(button:ccTouchBegan(nil, nil), button:isTouchInside(nil), button:getTouchLocation(nil).x)
        button:ccTouchMoved(nil, nil); button:ccTouchEnded(nil, nil); button:ccTouchCancelled(nil, nil)
    )"),
              "");
    frame();
    // Out of the scene the button is back to one reference, so delete is allowed. The Lua variable
    // still holds its userdata afterwards, and a call through it raises the self error instead of
    // touching freed memory.
    ASSERT_EQ(run("record(held:retainCount()); held:delete(); record(fails(held.isEnabled, held)); held = nil"), "");
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "true true true false false false false false", "1 1 1 1 1 1 1 1",
                             "object still held elsewhere, not destroyed in function 'delete'",
                             "false false 0", "1", "invalid 'self' in function 'isEnabled'"}));
}

// The coverage run works on the classes of the "controls" group and returns its problems as text.
// The sheet and the globals set here are for its calls to use.
TEST_F(ControlLuaTest, CoverageOfTheBoundNames)
{
    writeColourPickerSheet();
    EventLog *log = nativeTarget();
    CCTouch *finger = new CCTouch();
    // The touch lies at the centre of the 64-point surface.
    finger->setTouchInfo(1, 32, 32);
    stack->pushCCObject(finger, "CCTouch");
    lua_setglobal(L, "finger");
    const std::vector<std::string> problems = coverageRun(luatest::coverageClasses("controls"), "controls");
    // Compared with an empty list rather than by size, so that a failure prints the problems
    // themselves.
    EXPECT_EQ(problems, std::vector<std::string>{});
    // Lua drops its references before the test gives up the two it got from `new`.
    ASSERT_EQ(run("log = nil; finger = nil; collectgarbage('collect')"), "");
    finger->release();
    log->release();
}

} // namespace
