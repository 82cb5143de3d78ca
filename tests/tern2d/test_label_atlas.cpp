/*
 * Checks a label that draws each byte of its text as one fixed-size cell of a character map. Some
 * tests build labels on blank textures and read the atlas quads directly, for the cell arithmetic,
 * the growth of the atlas and the cases without a usable texture. Others load the digits fixture
 * through its description file and check sizes at two content scales, or run a scene and compare
 * pixels of the rendered frame. Text changes rewrite quads at once, while colour and opacity reach
 * the drawing separately, so several checks depend on whether setString or a frame came last.
 */
#include "label_nodes/CCLabelAtlas.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCFileUtils.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace {

using testsupport::Ref;

using Pixel = std::array<uint8_t, 4>;

// A texture of the given size whose pixels do not matter.
Ref<CCTexture2D> blankTexture(unsigned int wide, unsigned int high)
{
    Ref<CCTexture2D> texture(new CCTexture2D());
    // EXPECT and not ASSERT, since gtest's fatal checks cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, wide, high,
                                      CCSize(static_cast<float>(wide), static_cast<float>(high))));
    return texture;
}

::testing::AssertionResult near(const Pixel &actual, const Pixel &expected, int tolerance = 2)
{
    // Each channel is compared on its own, and one channel out of tolerance fails the pixel. The
    // message shows all four.
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ", "
                   << int(actual[3]) << "), expected (" << int(expected[0]) << ", " << int(expected[1]) << ", "
                   << int(expected[2]) << ", " << int(expected[3]) << ")";
    }
    return ::testing::AssertionSuccess();
}

// Widened to int so that a failed comparison prints numbers and not characters.
std::array<int, 4> colourOf(const ccV3F_C4B_T2F &v) { return {v.colors.r, v.colors.g, v.colors.b, v.colors.a}; }

// The description fixture: "digits.png" is 240 x 64 pixels of 24 x 32 cells, 10 a row, each a solid
// colour (cell k is (12k, 255 - 12k, 255 for odd k, 255)); the first character is "0".
const std::string kDigits = testsupport::fixturePath("labelatlas/digits.plist");

// A 64 x 64 view with the 2D projection: scene points are surface pixels, origin bottom-left.
class LabelAtlasTest : public testsupport::HeadlessDirectorTest
{
protected:
    static constexpr int kSide = 64;

    // pixelAt counts rows from the top and scene points count from the bottom: y = 16 is row 64 -
    // 1 - 16 = 47.
    Pixel glPixel(int x, int y) const { return pixelAt(x, kSide - 1 - y); }
};

TEST_F(LabelAtlasTest, CellsRunLeftToRightThenTopToBottomAndLowBytesWrap)
{
    // 40 x 8 pixels of 4 x 4 cells: 10 a row, 2 rows.
    Ref<CCTexture2D> texture = blankTexture(40, 8);
    Ref<CCLabelAtlas> label(new CCLabelAtlas());
    ASSERT_TRUE(label->initWithString("09:/", texture.get(), 4, 4, '0'));
    EXPECT_STREQ(label->getString(), "09:/");
    EXPECT_EQ(label->getItemsPerRow(), 10u);
    EXPECT_EQ(label->getQuadsToDraw(), 4u);
    EXPECT_TRUE(label->getContentSize().equals(CCSize(16, 4)));

    struct Cell
    {
        unsigned int column, row;
    };
    // "/" is below the first character: its code wraps to cell 255.
    const Cell cells[] = {{0, 0}, {9, 0}, {0, 1}, {5, 25}};
    CCTextureAtlas *atlas = label->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 4u);
    const ccV3F_C4B_T2F_Quad *quads = atlas->getQuads();
    for (unsigned int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "byte " << i);
        const ccV3F_C4B_T2F_Quad &q = quads[i];
        // A cell is 4/40 = 0.1 wide and 4/8 = 0.5 high in texture coordinates, with v growing
        // downwards. For "/" the top is 4 * 25 / 8 = 12.5, far outside the texture: the row is not
        // clamped.
        const float left = 4.0f * cells[i].column / 40, top = 4.0f * cells[i].row / 8;
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, left);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, top);
        EXPECT_FLOAT_EQ(q.bl.texCoords.u, left);
        EXPECT_FLOAT_EQ(q.bl.texCoords.v, top + 0.5f);
        EXPECT_FLOAT_EQ(q.tr.texCoords.u, left + 0.1f);
        EXPECT_FLOAT_EQ(q.tr.texCoords.v, top);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, left + 0.1f);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, top + 0.5f);

        // The position depends only on the index of the byte, not on the cell it shows.
        EXPECT_EQ(q.bl.vertices.x, 4.0f * i);
        EXPECT_EQ(q.bl.vertices.y, 0.0f);
        EXPECT_EQ(q.tr.vertices.x, 4.0f * i + 4);
        EXPECT_EQ(q.tr.vertices.y, 4.0f);
        EXPECT_EQ(q.tl.vertices.z, 0.0f);
        for (const ccV3F_C4B_T2F *v : {&q.tl, &q.bl, &q.tr, &q.br})
            EXPECT_EQ(colourOf(*v), (std::array<int, 4>{255, 255, 255, 255}));
    }
}

TEST_F(LabelAtlasTest, TheTextTakesOneQuadPerByteAndGrowsTheAtlasOnlyWhenLonger)
{
    Ref<CCTexture2D> texture = blankTexture(40, 8);
    Ref<CCLabelAtlas> label(new CCLabelAtlas());
    ASSERT_TRUE(label->initWithString("1", texture.get(), 4, 4, '0'));
    // The same atlas is read after each text change below: it grows in place and is not replaced.
    CCTextureAtlas *atlas = label->getTextureAtlas();
    EXPECT_EQ(atlas->getCapacity(), 1u);

    label->setString("12345");
    EXPECT_EQ(atlas->getCapacity(), 5u);
    EXPECT_EQ(atlas->getTotalQuads(), 5u);
    EXPECT_EQ(label->getQuadsToDraw(), 5u);
    EXPECT_TRUE(label->getContentSize().equals(CCSize(20, 4)));

    // The three surplus quads stay in the atlas, so the number of quads to draw is what keeps them
    // off the screen.
    label->setString("12");
    EXPECT_EQ(atlas->getCapacity(), 5u) << "a shorter text keeps the quads";
    EXPECT_EQ(atlas->getTotalQuads(), 5u);
    EXPECT_EQ(label->getQuadsToDraw(), 2u);
    EXPECT_TRUE(label->getContentSize().equals(CCSize(8, 4)));

    // Two bytes of UTF-8, two cells.
    label->setString("\xC3\xA9");
    EXPECT_EQ(label->getQuadsToDraw(), 2u);
    EXPECT_TRUE(label->getContentSize().equals(CCSize(8, 4)));

    // Drawing uploads the quads; an empty text then writes none and leaves the atlas clean.
    label->visit();
    EXPECT_FALSE(atlas->isDirty());
    label->setString("");
    EXPECT_FALSE(atlas->isDirty());
    EXPECT_EQ(label->getQuadsToDraw(), 0u);
    // The width follows the text, but the height stays that of one cell.
    EXPECT_TRUE(label->getContentSize().equals(CCSize(0, 4)));
    label->setString(nullptr);
    EXPECT_STREQ(label->getString(), "");

    Ref<CCLabelAtlas> empty(new CCLabelAtlas());
    ASSERT_TRUE(empty->initWithString("", texture.get(), 4, 4, '0'));
    EXPECT_EQ(empty->getTextureAtlas()->getTotalQuads(), 0u);
    EXPECT_EQ(empty->getQuadsToDraw(), 0u);
}

TEST_F(LabelAtlasTest, TheDescriptionFileGivesPixelsThatBecomePoints)
{
    struct Case
    {
        float scale;
        unsigned int width, height;
    };
    for (const Case &c : {Case{1.0f, 24, 32}, Case{2.0f, 12, 16}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        // Set before the label is made, because creation turns the pixel sizes of the description
        // into points: at scale 2, 24 x 32 pixels become 12 x 16 points.
        director->setContentScaleFactor(c.scale);
        CCLabelAtlas *label = CCLabelAtlas::create("0:", kDigits.c_str());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getItemWidth(), c.width);
        EXPECT_EQ(label->getItemHeight(), c.height);
        EXPECT_EQ(label->getMapStartChar(), unsigned('0'));
        const std::string image = testsupport::fixturePath("labelatlas/digits.png");
        EXPECT_EQ(label->getTexture(), CCTextureCache::sharedTextureCache()->textureForKey(image.c_str()));
        EXPECT_TRUE(label->getContentSize().equals(CCSize(2.0f * c.width, float(c.height))));

        // The texture coordinates step by 24 and 32 pixels whatever the scale.
        const ccV3F_C4B_T2F_Quad *quads = label->getTextureAtlas()->getQuads();
        EXPECT_FLOAT_EQ(quads[0].br.texCoords.u, 24.0f / 240);
        EXPECT_FLOAT_EQ(quads[0].br.texCoords.v, 32.0f / 64);
        // ":" is cell 10, so its quad starts at column 0 of the second row: v runs from 32/64 =
        // 0.5 to 64/64 = 1.
        EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 0.0f);
        EXPECT_FLOAT_EQ(quads[1].tl.texCoords.v, 0.5f);
        EXPECT_FLOAT_EQ(quads[1].br.texCoords.v, 1.0f);
        EXPECT_EQ(quads[1].bl.vertices.x, float(c.width));
    }
    // The scale belongs to the director and not to the label, so it is put back.
    director->setContentScaleFactor(1.0f);
}

TEST_F(LabelAtlasTest, AMissingCharacterMapOrDescriptionMakesNoLabel)
{
    EXPECT_EQ(CCLabelAtlas::create("12", "no/such/map.png", 4, 4, '0'), nullptr);
    EXPECT_EQ(CCLabelAtlas::create("12", nullptr, 4, 4, '0'), nullptr);
    // The image exists here; the cell width of 0 alone is the reason for the refusal.
    EXPECT_EQ(CCLabelAtlas::create("12", testsupport::fixturePath("labelatlas/digits.png").c_str(), 0, 4, '0'),
              nullptr);
    const char *descriptions[] = {"labelatlas/no_such.plist", "labelatlas/missing_image.plist",
                                  "labelatlas/missing_key.plist"};
    for (const char *description : descriptions) {
        SCOPED_TRACE(description);
        EXPECT_EQ(CCLabelAtlas::create("12", testsupport::fixturePath(description).c_str()), nullptr);
    }
    EXPECT_EQ(CCLabelAtlas::create("12", nullptr), nullptr);
}

TEST_F(LabelAtlasTest, DrawsEachCharactersCellAndTakesColourAtOnce)
{
    CCScene *scene = CCScene::create();
    CCLabelAtlas *label = CCLabelAtlas::create("0:", kDigits.c_str());
    ASSERT_NE(label, nullptr);
    scene->addChild(label);
    director->runWithScene(scene);
    frame();

    // Cells are 24 x 32 points from the origin, so x = 12 and x = 36 are the centres of the two
    // letters at y = 16. Cell 10 has the colour (12 * 10, 255 - 120, 0) = (120, 135, 0). The
    // points (56, 16) and (12, 40) lie right of and above the 48 x 32 label and show the
    // background.
    EXPECT_TRUE(near(glPixel(12, 16), {0, 255, 0, 255})) << "cell 0";
    EXPECT_TRUE(near(glPixel(36, 16), {120, 135, 0, 255})) << "\":\" is cell 10, the second row";
    EXPECT_TRUE(near(glPixel(56, 16), {0, 0, 0, 255}));
    EXPECT_TRUE(near(glPixel(12, 40), {0, 0, 0, 255}));

    // The colour reaches the drawing at once through the uniform; the quads follow at the next text.
    label->setColor(ccc3(255, 0, 0));
    const ccV3F_C4B_T2F_Quad *quads = label->getTextureAtlas()->getQuads();
    EXPECT_EQ(colourOf(quads[1].tl), (std::array<int, 4>{255, 255, 255, 255}));
    // Red multiplies each texel: (0, 255, 0) turns black and (120, 135, 0) becomes (120, 0, 0),
    // though the quads still hold white.
    frame();
    EXPECT_TRUE(near(glPixel(12, 16), {0, 0, 0, 255}));
    EXPECT_TRUE(near(glPixel(36, 16), {120, 0, 0, 255}));
    // The text is the same, yet the quads are written again, and that is when they take the new
    // colour.
    label->setString("0:");
    EXPECT_EQ(colourOf(quads[1].tl), (std::array<int, 4>{255, 0, 0, 255}));

    label->setColor(ccc3(255, 255, 255));
    label->setOpacity(128);
    // The quads still hold red from the last setString. The green in the result shows that drawing
    // uses the uniform and not the vertex colours: 120 * 128 / 255 is about 60, and 135 * 128 /
    // 255 about 68.
    frame();
    EXPECT_TRUE(near(glPixel(36, 16), {60, 68, 0, 255})) << "half opacity over black";
}

TEST_F(LabelAtlasTest, ALabelWithoutUsableTextureDrawsNothing)
{
    // A texture narrower than a cell has no column: the cells stay empty.
    Ref<CCTexture2D> narrow = blankTexture(2, 2);
    Ref<CCLabelAtlas> label(new CCLabelAtlas());
    ASSERT_TRUE(label->initWithString("12", narrow.get(), 4, 4, '0'));
    EXPECT_EQ(label->getItemsPerRow(), 0u);
    const ccV3F_C4B_T2F_Quad *quads = label->getTextureAtlas()->getQuads();
    EXPECT_EQ(quads[1].tr.vertices.x, 0.0f);
    EXPECT_EQ(quads[1].tr.texCoords.u, 0.0f);

    // Without a texture the text still changes, and nothing is drawn.
    label->setTexture(nullptr);
    label->setString("1234");
    EXPECT_STREQ(label->getString(), "1234");
    // The count follows the length of the text even without a texture, so it does not tell whether
    // anything will be drawn.
    EXPECT_EQ(label->getQuadsToDraw(), 4u);
    // The draw counter is global, so only its change across visit() says something about this
    // label.
    const unsigned int before = g_uNumberOfDraws;
    label->visit();
    EXPECT_EQ(g_uNumberOfDraws, before);
}

} // namespace
