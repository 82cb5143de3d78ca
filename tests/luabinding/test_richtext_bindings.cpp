// Rich text driven from Lua through the real bindings: the element factories' conversions and refusals, the
// removal overloads, a live content size, the life of script-made elements, and a line of text, image and
// node drawn into the headless surface.
#include "SceneLuaTest.h"

#include "Studio/GUI/UIWidgets/RichText.h"
#include "support/ImageCompare.h"

using namespace tern2d;
using luatest::SceneLuaTest;

namespace {

// Held as a std::string so that SetUp can append a relative path to it with +.
const std::string kFixtures = VANTOR_FIXTURES_DIR;

// Gives each test a Lua global, swatch, holding the path of the image used by the image elements.
// The base set-up runs first so that the global lands in the Lua state the test then works with.
class RichTextBindingTest : public SceneLuaTest
{
protected:
    void SetUp() override
    {
        SceneLuaTest::SetUp();
        setGlobalString("swatch", kFixtures + "/ui/swatch.png");
    }
};

TEST_F(RichTextBindingTest, FactoriesConvertTheirNumbersAndRefuseMissingValues)
{
    // Argument numbers in the messages count the class before the colon as #1, so the colour after
    // the tag is #3. A colour passed as nil and one left out give different texts, and both raise
    // an error. A nil text, font, path or node raises nothing: create returns nil and init returns
    // false.
    EXPECT_EQ(lines(R"(
        text = RichElementText:create(2.7, c3(1, 2, 3), 300, "hi", "Sans", 12)
        record(tolua.type(text))
        record(err(RichElementText.create, RichElementText, 1, nil, 255, "hi", "Sans", 12))
        record(err(RichElementImage.create, RichElementImage, 1))
        record(RichElementText:create(1, c3(0, 0, 0), 255, nil, "Sans", 12),
               RichElementText:create(1, c3(0, 0, 0), 255, "hi", nil, 12),
               RichElementImage:create(1, c3(0, 0, 0), 255, nil),
               RichElementCustomNode:create(1, c3(0, 0, 0), 255, nil))
        local made = RichElementText:new_local()
        record(made:init(1, c3(0, 0, 0), 255, nil, "Sans", 12), made:init(3, c3(0, 0, 0), 255, "x", "Sans", 9),
               RichElement:new_local():init(1, c3(0, 0, 0), 255),
               RichElementImage:new_local():init(1, c3(0, 0, 0), 255, swatch),
               RichElementCustomNode:new_local():init(1, c3(0, 0, 0), 255, CCNode:create()))
        record(tolua.type(RichElementImage:create(4, c3(0, 0, 0), 255, swatch)),
               tolua.type(RichElementCustomNode:create(5, c3(0, 0, 0), 255, CCNode:create())))
    )"),
              (std::vector<std::string>{
                  "RichElementText",
                  "error in function 'create'.\n     argument #3 is 'nil'; 'value' expected.\n",
                  "error in function 'create'.\n     argument #3 is '[no object]'; 'const ccColor3B' expected.\n",
                  "nil nil nil nil", "false true true true true", "RichElementImage RichElementCustomNode"}));
    // The script left its element in the global text, so the C++ side can read what the
    // conversions stored. The pointer is only borrowed from the userdata and is not used after the
    // global is cleared below.
    lua_getglobal(L, "text");
    auto *text = static_cast<ui::RichElementText *>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(text, nullptr);
    // The tag was passed as 2.7 and loses its fraction.
    EXPECT_EQ(text->getTag(), 2);
    // An opacity of 300 does not fit a byte and wraps rather than clamping: 300 - 256 = 44.
    EXPECT_EQ(text->getOpacity(), 44);
    EXPECT_EQ(text->getColor().b, 3);
    EXPECT_EQ(text->getType(), ui::RichElement::RICH_TEXT);
    ASSERT_EQ(run("text = nil"), "");
}

// Custom nodes 1, 2, 4 and 8 wide: the formatted width tells which elements remain.
TEST_F(RichTextBindingTest, RemoveElementTakesAnElementAnIndexOrANumericString)
{
    // Powers of two make every sum name one set of elements. Inserting eight at 0 gives the order
    // 8, 1, 2, 4, or 15. Removing index 0 leaves 7, removing two leaves 5, and an element that was
    // never listed changes nothing. The string "1" then counts as an index into 1, 4 and removes
    // four, leaving 1. Indexes out of range and nil elements are ignored. The size is fetched
    // once, so its width must follow each formatText for these numbers to appear.
    EXPECT_EQ(lines(R"(
        local rich = RichText:create()
        local size = rich:getContentSize()
        local function element(width)
            local node = CCNode:create()
            node:setContentSize(CCSize(width, 1))
            return RichElementCustomNode:create(0, c3(0, 0, 0), 255, node)
        end
        local function widths() rich:formatText() return size.width end
        local one, two, four, eight = element(1), element(2), element(4), element(8)
        rich:pushBackElement(one) rich:pushBackElement(two) rich:pushBackElement(four) rich:insertElement(eight, 0)
        record(widths(), tolua.type(size))
        rich:removeElement(0) record(widths())
        rich:removeElement(two) record(widths())
        rich:removeElement(element(16)) record(widths())
        rich:removeElement("1") record(widths())
        rich:removeElement(7) rich:removeElement(-1) rich:pushBackElement(nil) rich:insertElement(nil, 0)
        record(widths())
        rich:removeElement(one) record(widths())
        record(err(rich.removeElement, rich, nil))
    )"),
              (std::vector<std::string>{
                  "15 const CCSize", "7", "5", "5", "1", "1", "0", "no error"}));
}

// Elements a script makes follow the script's reference; the rich text holds the ones it lists.
TEST_F(RichTextBindingTest, ScriptMadeElementsAndDeadRichTextsAreSafe)
{
    // Deleting held is refused because the rich text holds it too, while own has no other holder
    // and is destroyed, which makes its next call fail on self. Of the two rich texts only rich is
    // retained; dead is left to the autorelease pool, so that the next frame ends it.
    EXPECT_EQ(lines(R"(
        rich = RichText:create()
        rich:retain()
        held = RichElementText:new_local()
        held:init(1, c3(9, 9, 9), 255, "held", "Sans", 10)
        rich:pushBackElement(held)
        record(err(held.delete, held))
        local own = RichElementImage:new_local()
        own:delete()
        record(err(own.init, own, 1, c3(0, 0, 0), 255, swatch))
        dead = RichText:create()
    )"),
              (std::vector<std::string>{"object still held elsewhere, not destroyed in function 'delete'",
                                        "invalid 'self' in function 'init'"}));
    // The first collection finalises the userdata and the second frees it, so the script's hold on
    // the element is gone before the frame turns.
    ASSERT_EQ(run("held = nil collectgarbage() collectgarbage()"), "");
    nextFrame();
    // A width above 0 shows that the text element outlived the script's reference through the rich
    // text's own hold. The release balances the retain made in the first chunk.
    EXPECT_EQ(lines(R"(
        rich:formatText()
        record(rich:getContentSize().width > 0, err(dead.formatText, dead))
        rich:release()
        rich = nil
    )"),
              (std::vector<std::string>{"true invalid 'self' in function 'formatText'"}));
}

// A line of text, an image and a node, formatted on the running scene.
TEST_F(RichTextBindingTest, LineOfTextImageAndNodeMatchesTheGolden)
{
    // The chunk only builds the line and adds it to the scene; drawing waits for the frame below.
    // With the anchor at (0, 0), the position (4, 24) is the rich text's lower left corner.
    ASSERT_EQ(run(R"(
        local rich = RichText:create()
        rich:pushBackElement(RichElementText:create(1, c3(255, 255, 0), 255, "ab", "Sans", 14))
        rich:pushBackElement(RichElementImage:create(2, c3(255, 255, 255), 255, swatch))
        local block = CCLayerColor:create(ccc4(0, 200, 255, 255), 10, 10)
        rich:pushBackElement(RichElementCustomNode:create(3, c3(255, 255, 255), 255, block))
        rich:setVerticalSpace(2)
        rich:setAnchorPoint(CCPoint(0, 0))
        rich:setPosition(CCPoint(4, 24))
        scene:addChild(rich)
    )"),
              "");
    // The frame has to be drawn before the surface is captured, or the image would not contain the
    // line.
    frame();
    const host::RgbaImage image = testsupport::captureSurface(*surface);
    EXPECT_TRUE(testsupport::matchesGolden(image, "luabinding/rich_text_line.png", 2));
}

TEST_F(RichTextBindingTest, CoverageCallsEveryName)
{
    // Each returned string describes one problem, so an empty list is a pass and a failure prints
    // the whole list.
    const std::vector<std::string> problems = coverageRun(
        {"RichElement", "RichElementText", "RichElementImage", "RichElementCustomNode", "RichText"}, "richtext");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
