// Atlas nodes, cameras and the three label kinds driven from Lua: unsigned sizes and counts, copies and views,
// the create variants and the variant each argument count runs, labels made by new, and what they draw.
#include "StreakLabelFixture.h"
#include "CoverageGroups.h"

#include "kazmath/GL/matrix.h"

using namespace tern2d;
using luatest::StreakLabelTest;

namespace {

TEST_F(StreakLabelTest, AtlasNodeSizesCountsAndColourCopies)
{
    // The colour is read before setColor, and as a copy it keeps the edited red 7 and the old
    // green 255 while the node itself answers green 20. Handing the atlas to a second node shares
    // it rather than copying it: both getters give the same Lua object, and its retain count is 2,
    // one for each node.
    ASSERT_EQ(run(R"(
        local node = CCAtlasNode:create("digits.png", 24, 32, 3)
        record(tolua.type(node), node:getQuadsToDraw(), node:getTextureAtlas():getCapacity(), node:getTexture():getPixelsWide())
        -- Negative sizes read as 0, which the node refuses; so is an image that is not there.
        record(CCAtlasNode:create("digits.png", -24, 32, 3), CCAtlasNode:create("digits.png", 24, -32, 3),
               CCAtlasNode:create("missing.png", 24, 32, 3), CCAtlasNode:create(nil, 24, 32, 3))
        record(CCAtlasNode:create("digits.png", 24, 32, -3):getTextureAtlas():getCapacity())
        node:setQuadsToDraw(-5)
        local counts = {node:getQuadsToDraw()}
        node:setQuadsToDraw(4294967296); counts[2] = node:getQuadsToDraw()
        node:setQuadsToDraw(2.7); counts[3] = node:getQuadsToDraw()
        record(unpack(counts))
        local colour = node:getColor()
        colour.r = 7
        node:setColor(ccc3(10, 20, 30))
        record(tolua.type(colour), colour.r, colour.g, node:getColor().g)
        node:setOpacity(300)
        record(node:getOpacity(), node:isOpacityModifyRGB())
        node:setOpacityModifyRGB(false)
        record(node:isOpacityModifyRGB())
        local atlas = node:getTextureAtlas()
        local other = CCAtlasNode:create("streak.png", 2, 2, 1)
        other:setTextureAtlas(atlas)
        other:setTexture(node:getTexture())
        other:updateAtlasValues()
        record(rawequal(other:getTextureAtlas(), atlas), rawequal(other:getTexture(), node:getTexture()), atlas:retainCount())
        record(fails(node.setColor, node, nil), fails(node.setQuadsToDraw, node, "x"))
    )"),
              "");
    // The capacity 0 comes from asking for -3 quads. For the quads to draw, -5 becomes 0,
    // 4294967296 stops at the largest unsigned value, 4294967295, and 2.7 loses its fraction.
    // Opacity 300 wraps to 44. The two errors end after the function name because fails cuts the
    // message at its first line break.
    EXPECT_EQ(records(), (std::vector<std::string>{"CCAtlasNode 3 3 240", "nil nil nil nil", "0",
                                                   "0 4294967295 2", "ccColor3B 7 255 20", "44 true", "false",
                                                   "true true 2", "error in function 'setColor'. error in function 'setQuadsToDraw'."}));
}

TEST_F(StreakLabelTest, NewCameraDefaultsInOutTriplesAndDescription)
{
    // The XYZ getters take three numbers and answer three: the arguments must be there but do not
    // affect the result, so 9, 9, 9 still gives the default eye. The format keeps eight digits
    // because the default eye height, the value getZEye answers, is about 1e-7 and would vanish in
    // the fixture's three-decimal rounding.
    ASSERT_EQ(run(R"(
        local function triple(a, b, c) return string.format("%.8g %.8g %.8g", a, b, c) end
        local camera = CCCamera:new_local()
        record(triple(camera:getEyeXYZ(9, 9, 9)), triple(camera:getCenterXYZ(-1, 2, 3)), triple(camera:getUpXYZ(0, 0, 0)))
        record(camera:description(), camera:isDirty(), string.format("%.8g", CCCamera:getZEye()))
        camera:setEyeXYZ(1, 2, 3); camera:setCenterXYZ(4.5, -5.25, 6); camera:setUpXYZ(0, 0, 1)
        record(camera:isDirty(), camera:description(), triple(camera:getEyeXYZ(0, 0, 0)), triple(camera:getUpXYZ(0, 0, 0)))
        camera:setDirty(false)
        record(camera:isDirty())
        camera:restore()
        record(camera:description(), triple(camera:getEyeXYZ(0, 0, 0)))
        camera:setCenterXYZ(1, 1, 1); camera:init()
        record(camera:description(), camera:isDirty(), camera.delete)
        record(failure(camera.getEyeXYZ, camera, 1, 2))
        local plain, called = CCCamera:new(), CCCamera()
        record(tolua.type(plain), tolua.type(called), plain:retainCount())
        plain:release()
        record(fails(plain.isDirty, plain))
    )"),
              "");
    // The setters leave the camera dirty, and setDirty(false) clears that without touching the
    // positions. restore and init both bring back the default centre. With two numbers getEyeXYZ
    // fails at #4, since self is #1 and the third number is missing. A camera from new has one
    // reference, so a single release destroys it and the next call finds no self. The nil after
    // "false" shows that cameras offer no delete.
    EXPECT_EQ(records(),
              (std::vector<std::string>{
                  "0 0 1.1920929e-07 0 0 0 0 1 0", "<CCCamera | center = (0.00,0.00,0.00)> false 1.1920929e-07",
                  "true <CCCamera | center = (4.50,-5.25,6.00)> 1 2 3 0 0 1", "false",
                  "<CCCamera | center = (0.00,0.00,0.00)> 0 0 1.1920929e-07",
                  "<CCCamera | center = (0.00,0.00,0.00)> false nil",
                  "error in function 'getEyeXYZ'.\n     argument #4 is '[no object]'; 'number' expected.\n",
                  "CCCamera CCCamera 1", "invalid 'self' in function 'isDirty'"}));
}

// Moving a node's camera moves what the node draws: the camera looks 8 points to the left of the node, so
// the node shows 8 points further right. locate multiplies the look-at matrix onto the current one.
TEST_F(StreakLabelTest, NodeCameraMovesTheDrawing)
{
    ASSERT_EQ(run(R"(
        local layer = CCLayerColor:create(ccc4(255, 255, 255, 255), 8, 8)
        scene:addChild(layer)
        local camera = layer:getCamera()
        record(rawequal(camera, layer:getCamera()), tolua.type(camera))
        camera:setEyeXYZ(-8, 0, 1); camera:setCenterXYZ(-8, 0, 0)
    )"),
              "");
    // The new camera position takes effect when the layer is next drawn, and a frame of zero
    // seconds is enough for that.
    frame(0);
    const host::RgbaImage image = drawn();
    // The layer is 8 by 8 at the origin. Shifted by 8 it leaves its old place dark and fills the
    // square beside it completely: 8 * 8 = 64 lit pixels.
    EXPECT_EQ(lit(image, 0, 0, 8, 8), 0);
    EXPECT_EQ(lit(image, 8, 0, 16, 8), 64);

    // The matrix is pushed and reset to identity so that what is read back is the camera's look-at
    // matrix alone. The pop further down restores the matrix that drawing had left.
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    // The setters make the camera dirty, and the recorded false shows that locate clears the flag
    // once it has applied the matrix.
    ASSERT_EQ(run(R"(
        local camera = CCCamera()
        camera:setEyeXYZ(5, 0, 1); camera:setCenterXYZ(5, 0, 0)
        camera:locate()
        record(camera:isDirty())
    )"),
              "");
    // The matrix has to be read before the pop discards it. Elements 12 and 13 are the x and y
    // translation of a column-major matrix, so an eye at x = 5 moves the world by -5.
    kmMat4 located;
    kmGLGetMatrix(KM_GL_MODELVIEW, &located);
    kmGLPopMatrix();
    EXPECT_FLOAT_EQ(located.mat[12], -5.0f);
    EXPECT_FLOAT_EQ(located.mat[13], 0.0f);
    EXPECT_EQ(records(), (std::vector<std::string>{"true CCCamera", "false"}));
}

TEST_F(StreakLabelTest, LabelAtlasVariantsAndMissingFiles)
{
    // The plist form takes the image and the cell from the file, while the long form names the
    // image, the cell width and height and the first character, 48 being the code of "0". The
    // wrong argument counts at the end, one and three, match neither form and raise an error,
    // whereas a file that cannot be used answers nil.
    ASSERT_EQ(run(R"(
        local label = CCLabelAtlas:create("0123", "digits.plist")
        record(tolua.type(label), label:getString(), label:getContentSize().width, label:getQuadsToDraw())
        local image = CCLabelAtlas:create("98", "digits.png", 24, 32, 48)
        record(image:getContentSize().width, image:getContentSize().height, image:getTexture():getPixelsHigh())
        -- nil where the engine could not initialise: no file, no image, a missing key, a zero cell.
        record(CCLabelAtlas:create("1", "missing.plist"), CCLabelAtlas:create("1", "missing_image.plist"),
               CCLabelAtlas:create("1", "missing_key.plist"), CCLabelAtlas:create("1", "missing.png", 24, 32, 48),
               CCLabelAtlas:create("1", "digits.png", -24, 32, 48), CCLabelAtlas:create("1", nil))
        label:setString(nil)
        record("[" .. label:getString() .. "]", label:getContentSize().width)
        label:setString("4567890")
        label:updateAtlasValues()
        label:setTexture(image:getTexture())
        record(label:getString(), label:getContentSize().width, rawequal(label:getTexture(), image:getTexture()))
        local empty = CCLabelAtlas:create(nil, "digits.png", 24, 32, 48)
        record("[" .. empty:getString() .. "]", tolua.type(CCLabelAtlas:create("", "digits.png", 24, 32, -1)))
        record(fails(CCLabelAtlas.create, CCLabelAtlas, "1"), fails(CCLabelAtlas.create, CCLabelAtlas, "1", "digits.png", 24))
    )"),
              "");
    // Widths are the number of characters times the cell width of 24: "0123" gives 96, "98" gives
    // 48 and "4567890" gives 168. A nil text becomes the empty text with width 0. A negative first
    // character does not stop an empty label from being made.
    EXPECT_EQ(records(), (std::vector<std::string>{"CCLabelAtlas 0123 96 4", "48 32 64", "nil nil nil nil nil nil",
                                                   "[] 0", "4567890 168 true", "[] CCLabelAtlas",
                                                   "error in function 'create'. error in function 'create'."}));
}

// The character-map label and the bitmap-font label, drawn; the atlas node's quads to draw from -5 draw none.
TEST_F(StreakLabelTest, AtlasAndBitmapFontLabelsDraw)
{
    // Both labels are anchored at their lower left corner, so the regions checked below follow
    // from their positions. The digits are 96 by 32 at full size, 48 by 16 at half scale, and so
    // cover x 4 to 52 and y 4 to 20. The two lines of letters are 10 high each and start at y =
    // 40.
    ASSERT_EQ(run(R"(
        digits = CCLabelAtlas:create("0123", "digits.plist")
        digits:setScale(0.5); digits:setAnchorPoint(ccp(0, 0)); digits:setPosition(ccp(4, 4))
        scene:addChild(digits)
        letters = CCLabelBMFont:create("AB\nVa", "tiny.fnt")
        letters:setAnchorPoint(ccp(0, 0)); letters:setPosition(ccp(8, 40))
        letters:setColor(ccc3(255, 255, 0))
        scene:addChild(letters)
    )"),
              "");
    frame(0);
    const host::RgbaImage image = drawn();
    EXPECT_TRUE(testsupport::matchesGolden(image, "luabinding/labels_atlas_bmfont.png", 3));
    EXPECT_GT(lit(image, 4, 4, 52, 20), 100);
    EXPECT_GT(lit(image, 8, 40, 24, 60), 20);
    // Yellow letters: no blue.
    for (int y = 40; y < 60; ++y) {
        // The text colour has no blue, so blue has to stay low throughout the letters' box. The
        // fatal check stops at the first bad pixel instead of reporting hundreds.
        for (int x = 8; x < 24; ++x) {
            ASSERT_LT(at(image, x, y)[2], 16) << x << "," << y;
        }
    }

    // The count -5 is read as 0 quads. The digits stay in the scene but draw nothing.
    ASSERT_EQ(run("digits:setQuadsToDraw(-5)"), "");
    frame(0);
    const host::RgbaImage without = drawn();
    // The region covers the digits and ends below the letters at y = 40. The letters must keep
    // exactly the same number of lit pixels, which shows that the change touched the digits alone.
    EXPECT_EQ(lit(without, 0, 0, 64, 30), 0);
    EXPECT_EQ(lit(without, 8, 40, 24, 60), lit(image, 8, 40, 24, 60));
    // The fixture's TearDown clears just scene and node, so the test drops its own globals.
    run("digits, letters = nil, nil");
}

TEST_F(StreakLabelTest, BitmapFontLabelVariantsWidthsAndAlignment)
{
    // xs finds a letter by its tag, which is its index in the whole text. The line break at index
    // 2 has no visible letter and shows as "-", and the A on the second line is index 3. Passing
    // -1 as the width sets no limit, which allows an alignment to be given without wrapping the
    // text.
    ASSERT_EQ(run(R"(
        -- x of each visible letter's centre, by its index in the text: left, centred and right lines.
        local function xs(label, count)
            local out = {}
            for i = 0, count - 1 do
                local letter = label:getChildByTag(i)
                out[#out + 1] = letter and letter:isVisible() and n(letter:getPositionX()) or "-"
            end
            return table.concat(out, ",")
        end
        local plain = CCLabelBMFont:create("AB\nA", "tiny.fnt")
        local centred = CCLabelBMFont:create("AB\nA", "tiny.fnt", -1, kCCTextAlignmentCenter)
        local offset = CCLabelBMFont:create("AB\nA", "tiny.fnt", -1, kCCTextAlignmentRight, ccp(0, 0))
        record(xs(plain, 4), xs(centred, 4), xs(offset, 4))
        local digits = CCLabelBMFont:create("12", "tiny.fnt")
        record(tolua.type(digits), digits:getString(), digits:getFntFile(), digits:getContentSize().width)
        local wrapped = CCLabelBMFont:create("AB AB", "tiny.fnt", 20)
        local unwrapped = CCLabelBMFont:create("AB AB", "tiny.fnt")
        record(wrapped:getContentSize().height, unwrapped:getContentSize().height)
        record(failure(CCLabelBMFont.create, CCLabelBMFont, "12", "tiny.fnt", nil))
        record(CCLabelBMFont:create("AB", "missing.fnt"), fails(CCLabelBMFont.create, CCLabelBMFont, "AB", "tiny.fnt", 1, 0, nil),
               "[" .. CCLabelBMFont:create(nil, "tiny.fnt"):getString() .. "]")
        local empty = CCLabelBMFont:create()
        record(tolua.type(empty), "[" .. empty:getString() .. "]", "[" .. empty:getFntFile() .. "]")
        empty:setFntFile("tiny.fnt"); empty:setString("Va")
        record(empty:getFntFile(), xs(empty, 2))
    )"),
              "");
    // Centring moves a letter half as far as right alignment does: the A on the short second line
    // goes from 2.5 to 5 and then to 7.5, the first A from 2.5 to 3 and 3.5. A width of 20 breaks
    // "AB AB" into two lines of 10, hence 20 against 10. An explicit nil width is an error, not
    // the same as leaving the width out, and an unreadable font file answers nil.
    EXPECT_EQ(records(),
              (std::vector<std::string>{
                  "2.5,6.5,-,2.5 3,7,-,5 3.5,7.5,-,7.5", "CCLabelBMFont 12 tiny.fnt 0", "20 10",
                  "error in function 'create'.\n     argument #4 is 'nil'; 'number' expected.\n",
                  "nil error in function 'create'. []", "CCLabelBMFont [] []", "tiny.fnt 2.5,8.5"}));
}

// setString with one argument keeps the text as the label's own, so a later width change wraps it; with false
// only the letters change, and the next layout goes back to the kept text. A nil text is the empty text.
TEST_F(StreakLabelTest, BitmapFontLabelStringsColourViewAndSetters)
{
    // colour is read before setColor but shows 1 2 3 afterwards: this label's getter answers a
    // const view of its colour, unlike the atlas node, which answers a copy. The letter sprite
    // with tag 0 reports blue 3 as well, so the label's colour reaches its letters. Purging the
    // cached font data while a label is in use must not prevent the next label from loading the
    // same font.
    ASSERT_EQ(run(R"(
        local label = CCLabelBMFont:create("AB", "tiny.fnt")
        label:setString("AB AB")
        label:setWidth(20)
        record(label:getString(), label:getContentSize().height)
        label:setWidth(-1)
        label:setString("Va", false)
        local shown = label:getContentSize().width
        label:setAlignment(kCCTextAlignmentLeft)
        record(shown, label:getContentSize().width)
        label:setCString("W"); label:setString(nil, true)
        record("[" .. label:getString() .. "]", label:getContentSize().width)
        label:setString(nil)
        record("[" .. label:getString() .. "]")
        label:setString("AB"); label:setLineBreakWithoutSpace(true); label:setScale(2); label:setScaleX(3); label:setScaleY(4)
        record(label:getScaleX(), label:getScaleY())

        local colour = label:getColor()
        label:setColor(ccc3(1, 2, 3))
        record(tolua.type(colour), colour.r, colour.g, colour.b, tolua.cast(label:getChildByTag(0), "CCSprite"):getDisplayedColor().b)
        label:setOpacity(128); label:setOpacityModifyRGB(true)
        record(label:getOpacity(), label:isOpacityModifyRGB())
        label:setFntFile("missing.fnt"); label:setFntFile(nil)
        record(label:getFntFile())
        CCLabelBMFont:purgeCachedData()
        record(tolua.type(CCLabelBMFont:create("A", "tiny.fnt")))
    )"),
              "");
    // "12 24" is the step that shows the kept text: "Va" set with false measures 12, then
    // setAlignment lays the label out again from "AB AB", which measures 24. setScaleX and
    // setScaleY override the earlier setScale(2), giving 3 and 4. A missing or nil font file
    // leaves "tiny.fnt" in place.
    EXPECT_EQ(records(), (std::vector<std::string>{"AB AB 20", "12 24", "[] 0", "[]", "3 4", "const ccColor3B 1 2 3 3",
                                                   "128 true", "tiny.fnt", "CCLabelBMFont"}));
}

TEST_F(StreakLabelTest, SystemFontLabelVariantsByArgumentCount)
{
    // shape puts horizontal alignment, vertical alignment, box, font and size on one line, so a
    // variant that drops or swaps an argument shows up in the text. The setters are then run on
    // one label and read back together; dims was fetched before them and keeps its own 99, as it
    // is a copy.
    ASSERT_EQ(run(R"(
        local function shape(label)
            local size = label:getDimensions()
            return string.format("%d %d %gx%g %s %g", label:getHorizontalAlignment(), label:getVerticalAlignment(),
                                 size.width, size.height, label:getFontName(), label:getFontSize())
        end
        record(shape(CCLabelTTF:create("ab", "Helvetica", 20)))
        record(shape(CCLabelTTF:create("ab", "Helvetica", 20, CCSize(40, 30), kCCTextAlignmentRight)))
        record(shape(CCLabelTTF:create("ab", "Helvetica", 20, CCSize(40, 30), kCCTextAlignmentLeft, kCCVerticalTextAlignmentBottom)))
        local empty = CCLabelTTF:create()
        record(shape(empty), "[" .. empty:getString() .. "]")
        record(failure(CCLabelTTF.create, CCLabelTTF, "ab", "Helvetica"))
        record(fails(CCLabelTTF.create, CCLabelTTF, "ab", "Helvetica", 20, nil, 1))

        local label = CCLabelTTF:create("ab", "Helvetica", 20)
        local dims = label:getDimensions()
        dims.width = 99
        label:setDimensions(CCSize(50, 40)); label:setHorizontalAlignment(kCCTextAlignmentLeft)
        label:setVerticalAlignment(kCCVerticalTextAlignmentCenter); label:setFontSize(10); label:setFontName("Sans")
        label:setString("xyz")
        record(shape(label), label:getString(), dims.width, label:getContentSize().width)
        label:setString(nil); label:setFontName(nil)
        record("[" .. label:getString() .. "]", "[" .. label:getFontName() .. "]")
        record(fails(label.setDimensions, label, nil))
        -- A nil text is the empty text, a nil font name no name (the default font draws).
        local nameless = CCLabelTTF:create(nil, nil, 12)
        record("[" .. nameless:getString() .. "]", "[" .. nameless:getFontName() .. "]",
               "[" .. CCLabelAtlas:create(nil, "digits.plist"):getString() .. "]")
    )"),
              "");
    // Alignments print as numbers: 0, 1, 2 are left, centre, right and top, centre, bottom. The
    // three-argument form centres its text, while create without arguments leaves it left-aligned
    // with Helvetica 12. Two arguments fail at #4, the missing font size, which is the complaint
    // of the three-argument form. With a box of 50 by 40 set, the content width is 50 whatever the
    // text measures.
    EXPECT_EQ(records(),
              (std::vector<std::string>{"1 0 0x0 Helvetica 20", "2 0 40x30 Helvetica 20", "0 2 40x30 Helvetica 20",
                                        "0 0 0x0 Helvetica 12 []",
                                        "error in function 'create'.\n     argument #4 is '[no object]'; 'number' expected.\n",
                                        "error in function 'create'.", "0 1 50x40 Sans 10 xyz 99 50", "[] []",
                                        "error in function 'setDimensions'.", "[] [] []"}));
}

// The system-font label is measured, not compared with a golden: its size follows the font size, its pixels
// stay inside its box and cover a fair share of it.
TEST_F(StreakLabelTest, SystemFontLabelDrawsInsideItsBox)
{
    // Doubling the font size should about double the height. The factor 1.6 leaves room for
    // rounding and for differences between the system's fonts.
    ASSERT_EQ(run(R"(
        label = CCLabelTTF:create("ab", "Helvetica", 20)
        label:setAnchorPoint(ccp(0, 0)); label:setPosition(ccp(4, 4))
        scene:addChild(label)
        local size = label:getContentSize()
        width, height = size.width, size.height
        record(CCLabelTTF:create("ab", "Helvetica", 40):getContentSize().height > height * 1.6)
    )"),
              "");
    frame(0);
    // The script leaves its measurements in globals, which are read back as text. The bounds are
    // wide because the font that is really used depends on the system.
    const double width = std::stod(global("width")), height = std::stod(global("height"));
    EXPECT_GT(width, 10);
    EXPECT_LT(width, 40);
    EXPECT_GT(height, 15);
    EXPECT_LT(height, 40);
    const host::RgbaImage image = drawn();
    // The box starts at (4, 4), where the label's lower left corner stands, and its far edges are
    // rounded to the nearest pixel by adding 0.5 before the cast, so a width of 21.6 counts as 22.
    const int inside = lit(image, 4, 4, 4 + static_cast<int>(width + 0.5), 4 + static_cast<int>(height + 0.5));
    EXPECT_GT(inside, width * height * 0.08);
    EXPECT_LT(inside, width * height * 0.7);
    // The same count over the 64 by 64 corner means that no lit pixel there lies outside the
    // label's box.
    EXPECT_EQ(lit(image, 0, 0, 64, 64), inside);
    EXPECT_EQ(records(), std::vector<std::string>{"true"});
    run("label = nil");
}

// Labels made by new have no text, font or texture until init: every name can be called on them, and they draw
// nothing; init then makes them ordinary empty labels. delete is refused while a parent holds the label.
TEST_F(StreakLabelTest, LabelsMadeByNewBeforeAndAfterInit)
{
    // callAll walks the functions a class table holds itself, which is why the parent class is
    // passed in a second call. Each function is tried with four argument shapes under pcall: Lua
    // errors are expected and ignored, and what matters is that the process survives. The skipped
    // names would make, destroy or initialise objects. The retain count of 2 is the script's
    // reference plus the scene's.
    ASSERT_EQ(run(R"(
        local function callAll(object, class, skip)
            for name, f in pairs(class) do
                if type(name) == "string" and type(f) == "function" and not name:find("^[_.]") and not skip[name]
                   and name ~= "new" and name ~= "new_local" and name ~= "delete" and name ~= "init" then
                    pcall(f, object); pcall(f, object, "AB"); pcall(f, object, 1); pcall(f, object, "AB", true)
                end
            end
        end
        local texture = CCTextureCache:sharedTextureCache():addImage("streak.png")
        bm = CCLabelBMFont:new()
        callAll(bm, CCLabelBMFont, {create = true, purgeCachedData = true})
        callAll(bm, CCSpriteBatchNode, {create = true, createWithTexture = true})
        bm:setTexture(texture)
        ttf = CCLabelTTF:new()
        callAll(ttf, CCLabelTTF, {create = true})
        callAll(ttf, CCSprite, {create = true, createWithTexture = true, createWithSpriteFrame = true,
                                createWithSpriteFrameName = true})
        scene:addChild(bm); scene:addChild(ttf)
        record(bm:retainCount(), ttf:retainCount())
    )"),
              "");
    // Both labels are in the scene without having been initialised, so this frame has to visit and
    // draw them in that state.
    frame(0);
    // delete is refused while the scene still holds a reference and works once the labels are
    // removed, because the script's reference is then the last one. init comes in between to show
    // that a label already used uninitialised can still become an ordinary one. The labels made by
    // new_local and by calling the class need no delete, since the collector owns them.
    ASSERT_EQ(run(R"(
        record(fails(bm.delete, bm), fails(ttf.delete, ttf))
        bm:removeFromParentAndCleanup(true); ttf:removeFromParentAndCleanup(true)
        record(bm:init(), ttf:init(), ttf:getFontName(), ttf:getFontSize(), "[" .. bm:getString() .. "]")
        bm:delete(); ttf:delete()
        record(fails(bm.getString, bm), fails(ttf.getString, ttf))
        local collected = CCLabelTTF:new_local()
        record(collected:init(), tolua.type(CCLabelBMFont()))
        bm, ttf = nil, nil
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "2 2",
                             "object still held elsewhere, not destroyed in function 'delete' object still held "
                             "elsewhere, not destroyed in function 'delete'",
                             "true true Helvetica 12 []",
                             "invalid 'self' in function 'getString' invalid 'self' in function 'getString'",
                             "true CCLabelBMFont"}));
}

} // namespace

namespace {

TEST_F(StreakLabelTest, CoverageCallsEveryStreakAnimationAtlasCameraAndLabelName)
{
    // The class list comes from the group named "streaks_labels" and the same name is given to the
    // run, so the two strings have to stay in step.
    const std::vector<std::string> &classes = luatest::coverageClasses("streaks_labels");
    const std::vector<std::string> problems = coverageRun(classes, "streaks_labels");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
