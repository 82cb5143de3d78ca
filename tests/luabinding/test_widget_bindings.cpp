// The widget classes driven from Lua through the real bindings and the real UI file reader: tree searches
// and the declared result types, argument checks and conversions, live reference results and copies,
// standard strings pushed back, texture loaders, text field flags, the life of script-made and dead
// widgets, and a panel a script builds, drawn into the headless surface.
#include "DirectorLuaTest.h"

#include "Studio/Action/CCActionManager.h"
#include "Studio/GUI/UIWidgets/TextField.h"
#include "Studio/Reader/GUIReader.h"
#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/ImageCompare.h"
#include "touch_dispatcher/CCTouch.h"

using namespace tern2d;
using namespace tern2d::extension;
using luatest::DirectorLuaTest;

namespace {

// Most tests here run a Lua chunk and compare the strings it hands to record() with an expected
// list, one string for each call with its values joined by spaces. The fixture puts a running
// scene, a touch and the fixture paths into Lua globals first, and lines() gives each chunk an
// empty record list. Where a test needs objects to die, it pops the autorelease pool by hand
// between two chunks. What must live across such a pop is held by retain, by a parent or by the
// script's own new_local reference, and only Lua globals carry a value from one chunk to the next.
const std::string kFixtures = VANTOR_FIXTURES_DIR;

// Counts a text field's events.
class FieldEvents : public CCObject
{
public:
    void onEvent(CCObject *, ui::TextFiledEventType type) { ++counts[type]; }
    // The event value is used directly as the index, so this array needs a slot for each value the
    // field can send.
    int counts[4] = {0, 0, 0, 0};
};

class WidgetBindingTest : public DirectorLuaTest
{
protected:
    // The base SetUp comes first because director, stack and L are used right after it.
    void SetUp() override
    {
        DirectorLuaTest::SetUp();
        // run answers the error text, or an empty string on success, so a helper chunk that fails
        // to load stops the setup here and shows its message.
        ASSERT_EQ(run(luatest::kCallHelpers), "");
        scene = CCScene::create();
        director->runWithScene(scene);
        // runWithScene only queues the scene. This frame makes it the running one, so widgets that
        // a script adds later enter a live scene.
        frame();
        stack->pushCCObject(scene, "CCScene");
        lua_setglobal(L, "scene");
        setPath("uiFile", kFixtures + "/luabinding/widgets/panel.json");
        setPath("swatch", kFixtures + "/ui/swatch.png");
        setPath("sheet", kFixtures + "/ui/a/gui_sheet.png");
        setPath("fnt", kFixtures + "/bmfont/tiny.fnt");
        // The frames go into a cache shared by the whole process. The texture loader test looks up
        // "gui_frame" there by name, and TearDown empties the cache again.
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(
            (kFixtures + "/ui/a/gui_sheet.plist").c_str());
        // Touches have no script constructor: one is made natively.
        nativeTouch = new CCTouch();
        // The touch came from new, so the fixture owns one reference. It keeps the object alive
        // whatever the scripts do, until TearDown gives it back.
        stack->pushCCObject(nativeTouch, "CCTouch");
        lua_setglobal(L, "touch");
    }
    // The order matters: the script globals are cleared while the Lua state still exists, then the
    // native touch is released, then the shared caches are emptied. The base TearDown runs last
    // because the first step still needs its Lua state.
    void TearDown() override
    {
        run("scene, root, touch = nil");
        nativeTouch->release();
        CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        // The reader and the action manager are shared instances that outlast a fixture, so
        // without these purges one test's UI file could influence the next.
        GUIReader::purge();
        ActionManager::purge();
        DirectorLuaTest::TearDown();
    }
    // Paths reach scripts as globals rather than being pasted into the script text, so backslashes
    // or quotes in a directory name need no escaping.
    void setPath(const char *global, const std::string &path)
    {
        // Lua makes its own copy of the string, so a temporary path may die as soon as the call
        // returns.
        lua_pushstring(L, path.c_str());
        lua_setglobal(L, global);
    }
    // The widget tree of the fixture UI file, read by the real reader, as the global `root` (not yet seen by
    // scripts below the root).
    void loadTree()
    {
        ui::Widget *root =
            GUIReader::shareReader()->widgetFromJsonFile((kFixtures + "/luabinding/widgets/panel.json").c_str());
        // A failed ASSERT returns from this helper only, so the calling test carries on with the
        // failure already recorded.
        ASSERT_NE(root, nullptr);
        // The scene takes a reference here, which keeps the tree alive once the autorelease pool
        // lets go of it.
        scene->addChild(root);
        // The type name passed here decides what Lua sees, whatever the C++ pointer type is. This
        // is why the wrong-self message in the search test calls root a 'Layout'.
        stack->pushCCObject(root, "Layout");
        lua_setglobal(L, "root");
    }
    // Runs `code` and answers its records.
    std::vector<std::string> lines(const std::string &code)
    {
        // Records pile up across chunks, so without this a second call in the same test would also
        // answer the first chunk's lines.
        records().clear();
        const std::string error = run(code);
        // EXPECT is used because gtest's fatal assertions only compile in functions returning
        // void. After a script error the records made so far are still answered, so the caller's
        // comparison shows how far the script got.
        EXPECT_EQ(error, "");
        return records();
    }

    // Borrowed: the director holds the running scene, and the fixture never releases it.
    CCScene *scene = nullptr;
    CCTouch *nativeTouch = nullptr;
};

// The Lua type of a result comes from the binding's declaration, not from the object. The child
// "cancel" arrives as "Widget", yet its getDescription still answers "Button".
TEST_F(WidgetBindingTest, SearchesAnswerTheDeclaredTypesWhateverTheWidgetClass)
{
    loadTree();
    // Tag 3.9 is cut to 3 and finds "ok". A failed search gives nil rather than an error. The last
    // record calls seekWidgetByName with a dot, so root lands in the place of self and is reported
    // as argument #1.
    EXPECT_EQ(lines(R"(
        record(UIHelper:seekWidgetByName(root, "none"), root:getChildByTag(99), root:getChildByName("none"),
               root:getNodeByTag(1))
        local byTag = root:getChildByTag(3)
        record(tolua.type(byTag), tolua.type(UIHelper:seekWidgetByName(root, "ok")))
        record(tolua.type(root:getChildByName("cancel")), root:getChildByName("cancel"):getDescription())
        record(UIHelper:seekWidgetByTag(root, 3.9):getName(), UIHelper:seekWidgetByTag(root, 6):getName(),
               UIHelper:seekActionWidgetByActionTag(root, 30):getName(),
               UIHelper:seekWidgetByRelativeName(root, "none"))
        local lone = Widget:create()
        record(tolua.type(lone:getChildren()), lone:getChildren():count(), lone:getChildrenCount(),
               root:getChildrenCount(), tolua.type(root:getChildren():objectAtIndex(0)))
        record(err(UIHelper.seekWidgetByName, root, "ok"))
    )"),
              (std::vector<std::string>{
                  "nil nil nil nil", "CCNode Widget", "Widget Button", "ok caption ok nil",
                  "CCArray 0 0 3 Widget",
                  "error in function 'seekWidgetByName'.\n     argument #1 is 'Layout'; 'UIHelper' expected.\n"}));
}

// Argument numbers in the messages count self as #1. When a method has several forms, the message
// may come from a shorter one: addChild with a node, 1 and "x" complains that #3 should not be
// there, although the wrong value is the "x" at #4.
TEST_F(WidgetBindingTest, ArgumentChecksRaiseTheirMessagesAndNumbersConvert)
{
    // Numbers convert by the C++ parameter type: opacity 300 wraps to 300 - 256 = 44, label font
    // size 12.5 becomes 12, and percent 49.9 becomes 49, while the button's title size keeps 12.5.
    // An explicit nil for the texture type raises an error, although leaving the argument out is
    // accepted. The rawequal check shows that a search hands back the very userdata the script
    // already holds.
    EXPECT_EQ(lines(R"(
        local w = Widget:create()
        w:setOpacity(300) record(w:getOpacity())
        record(err(w.addChild, w, CCNode:create(), 1, "x"))
        record(err(w.removeChildByTag, w, 1))
        record(err(w.setPosition, w, nil))
        local field = TextField:create()
        record(err(field.setMaxLength, field, "abc"))
        local button = Button:create()
        record(err(button.loadTextures, button, swatch, swatch))
        record(err(button.loadTextureNormal, button, swatch, nil))
        button:setTitleFontSize(12.5) record(button:getTitleFontSize())
        local label = Label:create()
        label:setFontSize(12.5) record(label:getFontSize())
        local slider = Slider:create()
        slider:loadBarTexture(swatch)
        slider:setPercent(49.9)
        local bar = LoadingBar:create()
        bar:loadTexture(swatch)
        bar:setPercent(49.9)
        record(slider:getPercent(), bar:getPercent())
        w:setSize(CCSize(10, 10))
        local panel = Layout:create()
        panel:addChild(w, 2, 7)
        record(rawequal(panel:getChildByTag(7), w), w:getZOrder())
        panel:removeChildByTag(7, true)
        record(panel:getChildrenCount(), err(panel.addChild, panel, w, "z"))
    )"),
              (std::vector<std::string>{
                  "44",
                  "error in function 'addChild'.\n     argument #3 is 'number'; '[no object]' expected.\n",
                  "error in function 'removeChildByTag'.\n     argument #3 is '[no object]'; 'boolean' expected.\n",
                  "error in function 'setPosition'.\n     argument #2 is 'nil'; 'value' expected.\n",
                  "error in function 'setMaxLength'.\n     argument #2 is 'string'; 'number' expected.\n",
                  "error in function 'loadTextures'.\n     argument #4 is '[no object]'; 'string' expected.\n",
                  "error in function 'loadTextureNormal'.\n     argument #3 is 'nil'; 'number' expected.\n",
                  "12.5", "12", "49 49", "true 2",
                  "0 error in function 'addChild'.\n     argument #3 is 'string'; '[no object]' expected.\n"}));
}

// Each value is fetched before the widget changes and read afterwards. A live reference then shows
// the new state and a copy the old one, so moving a getter below its setter would make the check
// prove nothing.
TEST_F(WidgetBindingTest, ReferenceResultsFollowTheWidgetAndCopiesDoNot)
{
    // The percent point is live and reads 0.5 and 0.25. In the 40 by 20 panel this puts the widget
    // at 40 * 0.5 = 20 and 20 * 0.25 = 5. World position, text area size and touch size are
    // copies, so the area stays 30 by 10 after the label grows to 50 by 20. Content size and
    // background colour are live. The local "one" is a plain number, which is why it can be
    // compared with the later width.
    EXPECT_EQ(lines(R"(
        local panel = Layout:create()
        panel:setSize(CCSize(40, 20))
        scene:addChild(panel)
        local w = Widget:create()
        w:setSize(CCSize(4, 4))
        panel:addChild(w)
        local percent = w:getPositionPercent()
        w:setPositionPercent(CCPoint(0.5, 0.25))
        record(percent.x, percent.y, w:getPositionX(), w:getPositionY())
        local world = w:getWorldPosition()
        local before = world.x
        w:setPosition(CCPoint(30, 2))
        record(world.x == before, tolua.type(world))
        local label = Label:create()
        label:ignoreContentAdaptWithSize(false)
        label:setSize(CCSize(30, 10))
        local area = label:getTextAreaSize()
        label:setSize(CCSize(50, 20))
        record(area.width, area.height, tolua.type(area))
        label = Label:create()
        local size = label:getContentSize()
        label:setText("a")
        local one = size.width
        label:setText("a much longer text")
        record(size.width > one, tolua.type(size))
        local field = TextField:create()
        field:setTouchSize(CCSize(5, 6))
        local touchSize = field:getTouchSize()
        field:setTouchSize(CCSize(7, 8))
        local content = field:getContentSize()
        field:setText("typed")
        record(touchSize.width, touchSize.height, content.width == field:getContentSize().width)
        local colour = panel:getBackGroundColor()
        panel:setBackGroundColor(c3(1, 2, 3))
        record(colour.r, colour.g, colour.b, w:getColor().r)
    )"),
              (std::vector<std::string>{"0.5 0.25 20 5", "true CCPoint", "30 10 CCSize", "true const CCSize",
                                        "5 6 true", "1 2 3 255"}));
}

// A reference result is tied to the object its value lies in: the widget, or the renderer that a widget
// replaces (a slider going nine-slice, a bitmap-font label given a font). Once that dies, reading it
// raises an error instead of reading freed memory.
TEST_F(WidgetBindingTest, ReferenceResultsOfDeadWidgetsAndRenderersRaise)
{
    // Both widgets are globals so that later chunks can reach them, and retained so that the pool
    // pops do not destroy them. Their first renderers get no such extra reference.
    ASSERT_EQ(run(R"(
        slider = Slider:create()
        slider:retain()
        slider:loadBarTexture(swatch)
        font = LabelBMFont:create()
        font:retain()
    )"),
              "");
    // The frame's pool lets go of the first renderers.
    CCPoolManager::sharedPoolManager()->pop();
    // A fresh pool takes the objects that the next chunk autoreleases.
    CCPoolManager::sharedPoolManager()->push();
    // With the pool's reference gone, a replaced renderer dies at once, so barSize reads 16, the
    // swatch width, and then raises after the switch to nine-slice. The new font renderer can be
    // measured again through a fresh getContentSize. insets is a global, unlike barSize, because
    // the next chunk reads it after the slider has been released.
    EXPECT_EQ(lines(R"(
        local barSize = slider:getContentSize()
        record(barSize.width)
        slider:setScale9Enabled(true)
        record(err(function() return barSize.width end))
        local fontSize = font:getContentSize()
        font:setFntFile(fnt)
        record(err(function() return fontSize.width end))
        font:setText("ab")
        record(font:getContentSize().width > 0)
        insets = slider:getCapInsetBarRenderer()
        slider:release()
    )"),
              (std::vector<std::string>{"16", "invalid 'self' in accessing variable 'width'",
                                        "invalid 'self' in accessing variable 'width'", "true"}));
    // The slider has already lost the script's retain. This pop drops whatever the last chunk left
    // in the pool, so nothing there can keep it alive for the checks below.
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
    // The wording tells the two cases apart: reading a field of a dead value says "accessing
    // variable", while calling a method on a dead widget says "in function". The font's release
    // pairs with the retain in the first chunk.
    EXPECT_EQ(lines(R"(
        record(err(function() return insets.origin end), err(slider.getPercent, slider))
        font:release()
    )"),
              (std::vector<std::string>{
                  "invalid 'self' in accessing variable 'origin' invalid 'self' in function 'getPercent'"}));
}

// A setter that takes a standard string also returns that string to Lua, while one that takes a
// character pointer returns nothing. select('#', ...) counts the results, so 0 marks the second
// kind.
TEST_F(WidgetBindingTest, StandardStringsComeBackAndCharacterStringsDoNot)
{
    // setProperty returns "12", "none.png" and "0": its three strings come back and the two
    // numbers do not. A nil given to the label's setText arrives as an empty string, shown as
    // "[]".
    EXPECT_EQ(lines(R"(
        local label = Label:create()
        record(label:setText("a"), label:getStringValue(), label:getStringLength())
        record("[" .. label:setText(nil) .. "]", "[" .. label:getStringValue() .. "]")
        record(label:setFontName("Sans"), label:getFontName())
        local font = LabelBMFont:create()
        record(select('#', font:setText("b")), font:getStringValue())
        local atlas = LabelAtlas:create()
        record(atlas:setProperty("12", "none.png", 8, 8, "0"))
        record(atlas:setStringValue("34"), atlas:getStringValue())
        local button = Button:create()
        record(button:setTitleText("Go"), button:getTitleText(), select('#', button:setTitleFontName("Sans")))
        local field = TextField:create()
        record(field:setText("typed"), field:getStringValue(), select('#', field:setPasswordStyleText("#")))
        record(field:setPlaceHolder("name"), field:getPlaceHolder(), field:setFontName("Sans"), field:getFontName())
        record(Widget:create():getDescription(), Layout:create():getDescription(), Slider:create():getDescription())
    )"),
              (std::vector<std::string>{"a a 1", "[] []", "Sans Sans", "0 b", "12 none.png 0", "34 34",
                                        "Go Go 0", "typed typed 0", "name name Sans Sans", "Widget Layout Slider"}));
}

// Loading nil must leave the current texture alone. The size variable is a live reference, so its
// second reading of 16 16 shows that the button still has the swatch.
TEST_F(WidgetBindingTest, TextureLoadersTakeFilesFramesAndIgnoreNil)
{
    // The same loader takes a file path or, with UI_TEX_TYPE_PLIST, a frame name from the shared
    // cache, here giving 12 by 24. The slider's nil loads record nothing: they pass if no error is
    // raised. Setting a 4 by 4 texture rect leaves the image's reported width at 16.
    EXPECT_EQ(lines(R"(
        local button = Button:create()
        button:loadTextureNormal(swatch)
        local size = button:getContentSize()
        record(size.width, size.height)
        button:loadTextureNormal(nil)
        button:loadTexturePressed(nil, UI_TEX_TYPE_LOCAL)
        record(size.width, size.height)
        local framed = Button:create()
        framed:loadTextureNormal("gui_frame", UI_TEX_TYPE_PLIST)
        local frameSize = framed:getContentSize()
        record(frameSize.width, frameSize.height)
        local plain, typed = Layout:create(), Layout:create()
        plain:setBackGroundImage(sheet)
        typed:setBackGroundImage(sheet, UI_TEX_TYPE_LOCAL)
        record(plain:getBackGroundImageTextureSize().width, typed:getBackGroundImageTextureSize().width)
        local slider = Slider:create()
        slider:loadSlidBallTextures(swatch, sheet, swatch)
        slider:loadSlidBallTextures(nil, nil, nil)
        local image = ImageView:create()
        image:loadTexture(sheet)
        image:setTextureRect(CCRect(0, 0, 4, 4))
        record(image:getContentSize().width, tolua.type(image:getVirtualRenderer()))
        local box = CheckBox:create()
        box:loadTextures(swatch, swatch, sheet, swatch, sheet)
        box:setSelectedState(true)
        record(box:getSelectedState(), box:getContentSize().width)
    )"),
              (std::vector<std::string>{"16 16", "16 16", "12 24", "16 16", "16 CCNode", "true 16"}));
}

TEST_F(WidgetBindingTest, TextFieldFlagsRaiseTheirEventsOnUpdate)
{
    // The retain keeps the native pointer taken below valid across chunks, until the release at
    // the end of the test.
    ASSERT_EQ(run("field = TextField:create() field:retain()"), "");
    lua_getglobal(L, "field");
    // The pointer stays good after the stack is popped because the field's own reference count
    // holds it, not the stack slot. The last argument is the default answered for a missing value,
    // so the assertion below catches a lost global.
    auto *field = static_cast<ui::TextField *>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(field, nullptr);
    // The listener lives on the C++ stack, so the field must forget it before this test returns.
    FieldEvents events;
    field->addEventListenerTextField(&events, textfieldeventselector(FieldEvents::onEvent));
    // Setting a flag only marks it; update sends the event and clears the mark, so the second
    // update has nothing to send. Passing nil to setAttachWithIME counts as false and takes back
    // the true set just before. With a maximum length of 3, setText still returns its argument
    // "abcdef" while the field keeps "abc".
    EXPECT_EQ(lines(R"(
        field:setInsertText(true)
        record(field:getInsertText())
        field:update(0.1)
        field:update(0.1)
        record(field:getInsertText())
        field:setAttachWithIME(true) field:setAttachWithIME(nil)
        field:setDeleteBackward(true) field:setDetachWithIME(true)
        record(field:getAttachWithIME(), field:getDeleteBackward())
        field:update(0.1)
        record(field:getDeleteBackward(), field:getDetachWithIME())
        field:setMaxLengthEnabled(true) field:setMaxLength(3)
        record(field:setText("abcdef"), field:getStringValue(), field:isMaxLengthEnabled(), field:getMaxLength())
    )"),
              (std::vector<std::string>{"true", "false", "false true", "false false", "abcdef abc true 3"}));
    // One event for two updates shows that the first update cleared the flag.
    EXPECT_EQ(events.counts[ui::TEXTFIELD_EVENT_INSERT_TEXT], 1);
    // The attach flag was withdrawn before any update ran, so no event may appear.
    EXPECT_EQ(events.counts[ui::TEXTFIELD_EVENT_ATTACH_WITH_IME], 0);
    EXPECT_EQ(events.counts[ui::TEXTFIELD_EVENT_DELETE_BACKWARD], 1);
    EXPECT_EQ(events.counts[ui::TEXTFIELD_EVENT_DETACH_WITH_IME], 1);
    // Detached before events goes out of scope, so the field holds no pointer to a dead listener.
    field->addEventListenerTextField(nullptr, nullptr);
    ASSERT_EQ(run("field:release() field = nil"), "");
}

// Widgets die with the engine's reference count: a dead one's userdata raises the self error, the bitmap
// font label's included. Script-made widgets follow the script's own reference.
TEST_F(WidgetBindingTest, DeadWidgetsRaiseAndScriptMadeOnesFollowTheScriptReference)
{
    // button and font are globals so that the next chunk still has their userdata once the objects
    // are gone. Nothing here is retained: the button depends on the pool, and the font on the pool
    // and its panel.
    EXPECT_EQ(lines(R"(
        button = Button:create()
        font = LabelBMFont:create()
        local panel = Layout:create()
        font:setName("f")
        panel:addChild(font)
        record(tolua.type(font), rawequal(panel:getChildByName("f"), font))
    )"),
              (std::vector<std::string>{"LabelBMFont true"}));
    // The pool's references go: the button dies at once, and the panel takes its child font with
    // it.
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
    // The child has two owners, the script and the holder, so delete refuses it, while made has
    // only the script and is destroyed. Once the child's userdata is collected, the holder still
    // counts 1, so collection gave up just the script's share. Collecting twice matters because
    // Lua runs finalizers in one cycle and frees the userdata in a later one.
    EXPECT_EQ(lines(R"(
        record(err(button.getTitleText, button))
        record(err(font.getStringValue, font))
        holder = Layout:create()
        holder:retain()
        local made = Button:new_local()
        local child = Widget:new_local()
        holder:addChild(child)
        record(err(child.delete, child))
        made:delete()
        record(err(made.getTitleText, made))
        child = nil
        collectgarbage() collectgarbage()
        record(holder:getChildrenCount())
        local dropped = LabelBMFont:new_local()
        dropped = nil
        collectgarbage() collectgarbage()
        holder:release()
    )"),
              (std::vector<std::string>{"invalid 'self' in function 'getTitleText'",
                                        "invalid 'self' in function 'getStringValue'",
                                        "object still held elsewhere, not destroyed in function 'delete'",
                                        "invalid 'self' in function 'getTitleText'", "1"}));
}

// Widgets made with new have no renderers or containers: they answer empty results and ignore operations.
TEST_F(WidgetBindingTest, WidgetsMadeWithoutInitAreSafe)
{
    // A widget from create answers an empty array from getChildren, but one from new_local answers
    // nil, and addChild leaves its count at 0. Values that need a renderer come back empty or
    // zero, as the label's text does. Some plain settings are kept all the same: slider percent
    // 30, title colour red 1, bitmap font text "y" and the check box's selected state.
    EXPECT_EQ(lines(R"(
        local w = Widget:new_local()
        w:addChild(Widget:create()) w:addNode(CCNode:create()) w:setEnabled(false)
        w:setSize(CCSize(5, 5)) w:setColor(c3(1, 2, 3)) w:setFlipX(true) w:setBright(false)
        w:removeAllChildren() w:removeAllNodes() w:sortAllChildren() w:removeChildByTag(1, true)
        w:setLayoutParameter(nil)
        record(w:getChildren(), w:getChildrenCount(), w:getNodes(), w:getChildByName("x"), w:clone(),
               w:getLayoutParameter(LAYOUT_PARAMETER_LINEAR), UIHelper:seekWidgetByTag(w, 5))
        local b = Button:new_local()
        b:loadTextures(swatch, swatch, swatch) b:setScale9Enabled(true) b:setCapInsets(CCRect(1, 1, 1, 1))
        b:setTitleText("x") b:setTitleColor(c3(1, 2, 3)) b:setAnchorPoint(CCPoint(0, 0))
        record("[" .. b:getTitleText() .. "]", b:getTitleColor().r, b:getVirtualRenderer(), b:getTitleFontSize())
        local l = Label:new_local()
        l:setText("x") l:setFontSize(3) l:setTextAreaSize(CCSize(1, 1))
        record("[" .. l:getStringValue() .. "]", l:getContentSize().width, l:getTextAreaSize().width)
        local f = TextField:new_local()
        f:setText("x") f:setInsertText(true) f:update(1) f:attachWithIME() f:didNotSelectSelf()
        record("[" .. f:getStringValue() .. "]", f:getInsertText(), f:getMaxLength())
        local s, bar = Slider:new_local(), LoadingBar:new_local()
        s:loadBarTexture(swatch) s:setPercent(30) s:setScale9Enabled(true)
        bar:loadTexture(swatch) bar:setDirection(LoadingBarTypeRight) bar:setScale9Enabled(true)
        record(s:getPercent(), bar:getDirection(), bar:getPercent())
        local a, m, c, i = LabelAtlas:new_local(), LabelBMFont:new_local(), CheckBox:new_local(), ImageView:new_local()
        a:setProperty("1", "x.png", 1, 1, "0") m:setFntFile(fnt) m:setText("y") c:setSelectedState(true)
        i:loadTexture(swatch) i:setScale9Enabled(true) i:setTextureRect(CCRect(0, 0, 1, 1))
        local p = Layout:new_local()
        p:setLayoutType(LAYOUT_LINEAR_VERTICAL) p:sortAllChildren() p:setBackGroundColorType(LAYOUT_COLOR_SOLID)
        record("[" .. a:getStringValue() .. "]", m:getStringValue(), c:getSelectedState(), i:getVirtualRenderer())
    )"),
              (std::vector<std::string>{"nil 0 nil nil nil nil nil", "[] 1 nil 0", "[] 0 0", "[] false 0",
                                        "30 1 100", "[] y true nil"}));
}

// A script builds a panel with a button, a slider and a text field on the running scene.
TEST_F(WidgetBindingTest, ScriptBuiltPanelMatchesTheGolden)
{
    // The script's locals vanish when the chunk ends. The panel lives on because the scene holds
    // it, and the three widgets because the panel holds them.
    ASSERT_EQ(run(R"(
        local panel = Layout:create()
        panel:setSize(CCSize(60, 60))
        panel:setPosition(CCPoint(2, 2))
        panel:setBackGroundColorType(LAYOUT_COLOR_SOLID)
        panel:setBackGroundColor(c3(40, 60, 120))
        scene:addChild(panel)
        local button = Button:create()
        button:loadTextures(swatch, sheet, sheet)
        button:setPosition(CCPoint(14, 44))
        panel:addChild(button)
        local slider = Slider:create()
        slider:loadBarTexture(sheet)
        slider:loadProgressBarTexture(swatch)
        slider:setScale9Enabled(true)
        slider:setSize(CCSize(40, 6))
        slider:loadSlidBallTextures(swatch, swatch, swatch)
        slider:setPosition(CCPoint(30, 24))
        slider:setPercent(50)
        panel:addChild(slider)
        local field = TextField:create()
        field:setFontSize(10)
        field:setText("ab")
        field:setColor(c3(255, 255, 0))
        field:setPosition(CCPoint(44, 44))
        panel:addChild(field)
    )"),
              "");
    // The widgets were only built so far. This frame draws them, so the capture has to come after
    // it.
    frame();
    const host::RgbaImage image = testsupport::captureSurface(*surface);
    EXPECT_TRUE(testsupport::matchesGolden(image, "luabinding/widget_panel.png", 2));
}

// Only the classes listed here are handed to coverageRun, so a newly bound widget class needs its
// name added to the list.
TEST_F(WidgetBindingTest, CoverageCallsEveryName)
{
    const std::vector<std::string> problems =
        coverageRun({"UIHelper", "Widget", "Layout", "Button", "CheckBox", "ImageView", "Label", "LabelAtlas",
                     "LabelBMFont", "LoadingBar", "Slider", "TextField"},
                    "widgets");
    // The whole list is printed on failure, so one run shows every problem found.
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
