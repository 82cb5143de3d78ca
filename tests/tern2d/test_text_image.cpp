// Text rasterised into images and textures: box sizes, line positions, alignment, margins, fonts and
// coverage. Exact pixels differ between font versions, so nothing here compares against a golden image.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CCConfiguration.h"
#include "image/PngFile.h"
#include "include/ccTextTypes.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "platform/linux/CCFontRegistry.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/HeadlessGL.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

namespace {

// Tests that compare sizes or pixels name this family so that they do not depend on the fallback
// font. It has to be installed: an unknown name resolves to fonts::kFallbackFamily, and the tests
// that expect the two to differ would then fail.
const char *const kLatin = "DejaVu Sans";
// BundleFontTest copies this file under a new family name, so it must be the same face as kLatin
// for the pixel comparison there to hold.
const char *const kDejaVuFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Bounding box of the pixels that `counts` accepts, and how many there are.
struct Ink
{
    // The edges are inclusive, so the ink is right - left + 1 wide. They stay at -1 when no pixel
    // was accepted; ask any() before relying on them.
    int left = -1, top = -1, right = -1, bottom = -1;
    long pixels = 0;
    bool any() const { return pixels > 0; }
};

// Scans row by row over tightly packed pixels of four bytes. `counts` gets a pointer to the red
// byte, with green, blue and alpha at p[1], p[2] and p[3]. The image must already hold a bitmap.
template <class Pred>
Ink inkOf(CCImage &image, Pred counts)
{
    Ink ink;
    const unsigned char *data = image.getData();
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            // The cast makes the product size_t, so a large image cannot overflow int. In an image
            // 10 wide, the pixel x = 2, y = 1 starts at byte (10 + 2) * 4 = 48.
            const unsigned char *p = data + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
            if (!counts(p))
                continue;
            // The first accepted pixel sets all four edges. Without this, std::min against the
            // initial -1 would leave left and top at -1 for good.
            if (!ink.any()) {
                ink.left = ink.right = x;
                ink.top = ink.bottom = y;
            }
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ++ink.pixels;
        }
    }
    return ink;
}

// Counts whatever has some alpha: fill, stroke, shadow and the faint antialiased edges alike.
Ink anyInk(CCImage &image)
{
    return inkOf(image, [](const unsigned char *p) { return p[3] > 0; });
}

// The fill is white and shadows are black, so red shows where the text itself is.
Ink textInk(CCImage &image)
{
    return inkOf(image, [](const unsigned char *p) { return p[0] > 0; });
}

// Colour bytes must be zero as well as alpha, as premultiplied pixels require. getDataLen() counts
// pixels, hence the factor of 4. An image of no pixels passes, so callers check the size first.
bool fullyTransparent(CCImage &image)
{
    const unsigned char *data = image.getData();
    return std::all_of(data, data + image.getDataLen() * 4, [](unsigned char c) { return c == 0; });
}

// The images tests make are plain objects released at scope end.
struct ImageRef
{
    // Holds the single reference that `new` gives. Don't copy an ImageRef: both copies would
    // release that one reference.
    CCImage *image = new CCImage();
    ~ImageRef() { image->release(); }
    CCImage *operator->() { return image; }
    CCImage &operator*() { return *image; }
};

// Shadow and stroke settings for render(). The tests fill it by position, as in {true, 2, -3, 0,
// false, 0}, so changing the order of the fields changes the meaning of each such list.
struct Effects
{
    bool shadow = false;
    // Positive dx moves the shadow right and positive dy moves it up, so a dy of -3 puts it three
    // rows lower.
    float dx = 0, dy = 0, blur = 0;
    bool stroke = false;
    float strokeSize = 0;
};

// Fill and stroke are both white here, so textInk() measures the two together and leaves out the
// black shadow. A test that must tell the stroke from the fill has to call
// initWithStringShadowStroke itself.
bool render(CCImage &image, const char *text, int width, int height, CCImage::ETextAlign align,
            const char *font, int size, const Effects &fx)
{
    return image.initWithStringShadowStroke(text, width, height, align, font, size, 1, 1, 1, fx.shadow, fx.dx,
                                            fx.dy, 0.5f, fx.blur, fx.stroke, 1, 1, 1, fx.strokeSize);
}

// Returns a copy, which stays valid when the image is initialised again or released. Comparing two
// such vectors compares the number of pixels and their bytes, but not width and height separately.
std::vector<unsigned char> pixelsOf(CCImage &image)
{
    return std::vector<unsigned char>(image.getData(), image.getData() + image.getDataLen() * 4);
}

} // namespace

// ---- measuring ----

TEST(TextImage, TwoLinesAreAsWideAsTheWiderLineAndAsHighAsBoth)
{
    ImageRef a, b, both;
    ASSERT_TRUE(a->initWithString("a", 0, 0, CCImage::kAlignCenter, kLatin, 20));
    ASSERT_TRUE(b->initWithString("bbbb", 0, 0, CCImage::kAlignCenter, kLatin, 20));
    ASSERT_TRUE(both->initWithString("a\nbbbb", 0, 0, CCImage::kAlignCenter, kLatin, 20));

    EXPECT_GT(b->getWidth(), a->getWidth());
    EXPECT_EQ(both->getWidth(), b->getWidth());
    // One line's height is rounded up on its own; two lines round their exact sum.
    EXPECT_GE(both->getHeight(), 2 * a->getHeight() - 1);
    EXPECT_LE(both->getHeight(), 2 * a->getHeight());
    // "b" is taller than "a", yet the heights agree: the height must come from the line, not from
    // the ink of its glyphs.
    EXPECT_EQ(a->getHeight(), b->getHeight());

    // Each line sits in its own half: "a" above, "bbbb" below and wider.
    const int half = both->getHeight() / 2;
    // Ink on both sides of the middle row shows that neither line is missing and that they are not
    // drawn over each other.
    const Ink whole = anyInk(*both);
    EXPECT_LT(whole.top, half);
    EXPECT_GT(whole.bottom, half);
    EXPECT_TRUE(both->hasAlpha());
    EXPECT_TRUE(both->isPremultipliedAlpha());
    EXPECT_EQ(both->getBitsPerComponent(), 8);
}

TEST(TextImage, WidthWrapsWordsAndABoxLargerThanTheTextIsKept)
{
    ImageRef line, wrapped, boxed;
    ASSERT_TRUE(line->initWithString("one two three", 0, 0, CCImage::kAlignTopLeft, kLatin, 16));
    // A height of 0 leaves the height free, so the wrapped text grows downwards. Its width may end
    // up below 60, as lines break between words.
    ASSERT_TRUE(wrapped->initWithString("one two three", 60, 0, CCImage::kAlignTopLeft, kLatin, 16));
    EXPECT_LE(wrapped->getWidth(), 60);
    EXPECT_GE(wrapped->getHeight(), 2 * line->getHeight() - 1);

    ASSERT_TRUE(boxed->initWithString("hi", 200, 90, CCImage::kAlignTopLeft, kLatin, 16));
    EXPECT_EQ(boxed->getWidth(), 200);
    EXPECT_EQ(boxed->getHeight(), 90);
}

// ---- alignment ----

TEST(TextImage, VerticalAlignmentStartsTheTextAtTopCentreOrBottom)
{
    ImageRef natural;
    ASSERT_TRUE(natural->initWithString("Ag", 0, 0, CCImage::kAlignTopLeft, kLatin, 30));
    const int textHeight = natural->getHeight();
    // The glyphs do not touch the top of their line. This gap is part of each expected row below,
    // added to the start of the text box.
    const int firstRow = anyInk(*natural).top;
    // The box must be taller than the text, or the spare height would be zero or negative and the
    // alignments could not be told apart.
    ASSERT_LT(textHeight, 100);

    struct Case
    {
        CCImage::ETextAlign align;
        // Row where the text box begins. For a text 35 high, the centre starts at (100 - 35) / 2 =
        // 32 after integer division, and the bottom at 65.
        int start;
    } cases[] = {
        {CCImage::kAlignTopLeft, 0},
        {CCImage::kAlignTop, 0},
        {CCImage::kAlignLeft, (100 - textHeight) / 2},
        {CCImage::kAlignCenter, (100 - textHeight) / 2},
        {CCImage::kAlignBottomLeft, 100 - textHeight},
        {CCImage::kAlignBottomRight, 100 - textHeight},
    };
    for (const Case &c : cases) {
        ImageRef image;
        ASSERT_TRUE(image->initWithString("Ag", 160, 100, c.align, kLatin, 30));
        EXPECT_EQ(image->getHeight(), 100);
        // The alignment code is printed in hex to identify the failing case.
        EXPECT_EQ(anyInk(*image).top, firstRow + c.start) << std::hex << c.align;
    }
}

TEST(TextImage, HorizontalAlignmentPlacesTheLineLeftCentreOrRight)
{
    ImageRef natural;
    ASSERT_TRUE(natural->initWithString("Ag", 0, 0, CCImage::kAlignTopLeft, kLatin, 30));
    const Ink base = anyInk(*natural);
    // Free width to the left and right together. If the text is 41 wide, 259 columns are spare, so
    // centred text shifts by 129 and right-aligned text by 259.
    const int spare = 300 - natural->getWidth();

    struct Case
    {
        CCImage::ETextAlign align;
        int shift;
    } cases[] = {
        {CCImage::kAlignTopLeft, 0},
        {CCImage::kAlignBottomLeft, 0},
        {CCImage::kAlignTop, spare / 2},
        {CCImage::kAlignCenter, spare / 2},
        {CCImage::kAlignTopRight, spare},
        {CCImage::kAlignRight, spare},
    };
    for (const Case &c : cases) {
        ImageRef image;
        // Only the width is fixed, so the vertical part of the alignment has no spare height to
        // work with.
        ASSERT_TRUE(image->initWithString("Ag", 300, 0, c.align, kLatin, 30));
        const Ink ink = anyInk(*image);
        // The line's exact width is fractional, so centred and right-aligned ink may land a column over.
        EXPECT_NEAR(ink.left, base.left + c.shift, 1) << std::hex << c.align;
        EXPECT_NEAR(ink.right, base.right + c.shift, 1) << std::hex << c.align;
    }
}

// ---- shadow and stroke ----

TEST(TextImage, ShadowAndStrokeAddMarginsAndPlaceTheText)
{
    ImageRef plain;
    ASSERT_TRUE(plain->initWithString("Hg", 0, 0, CCImage::kAlignTopLeft, kLatin, 24));
    // The size without effects; the margins in the table are added to it.
    const int w0 = plain->getWidth();
    const int h0 = plain->getHeight();

    struct Case
    {
        const char *name;
        Effects fx;
        // On each axis the margin is the larger of the shadow offset, cut to a whole number, and
        // the stroke size, rounded up. They are not summed: an offset of -5 with a stroke of 2
        // widens the image by 5, not 7.
        int extraWidth, extraHeight;
        // The text moves only when the shadow goes left or up, and then by the whole margin of
        // that axis. With dy = 1 and a stroke of 2 the margin is 2, so the text moves down by 2,
        // not 1.
        int textX, textY; // where the text moves relative to the same text without a shadow
    } cases[] = {
        {"shadow right and down", {true, 2, -3, 0, false, 0}, 2, 3, 0, 0},
        {"shadow left and up", {true, -4, 5, 0, false, 0}, 4, 5, 4, 5},
        {"fractional offsets truncate", {true, 3.7f, -0.9f, 0, false, 0}, 3, 0, 0, 0},
        {"stroke rounds up", {false, 0, 0, 0, true, 2.5f}, 3, 3, 0, 0},
        {"stroke wider than the shadow", {true, 1, -1, 0, true, 2}, 2, 2, 0, 0},
        {"shadow wider than the stroke", {true, -5, 1, 0, true, 2}, 5, 2, 5, 2},
        {"negative stroke adds nothing", {false, 0, 0, 0, true, -3}, 0, 0, 0, 0},
        {"shadow switched off ignores its offset", {false, -7, 9, 0, false, 0}, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef image, reference;
        ASSERT_TRUE(render(*image, "Hg", 0, 0, CCImage::kAlignTopLeft, kLatin, 24, c.fx));
        EXPECT_EQ(image->getWidth(), w0 + c.extraWidth);
        EXPECT_EQ(image->getHeight(), h0 + c.extraHeight);

        // The reference keeps the stroke, because the white stroke counts as text ink too. What
        // remains between the two images is the effect of the shadow alone.
        Effects noShadow = c.fx;
        noShadow.shadow = false;
        ASSERT_TRUE(render(*reference, "Hg", 0, 0, CCImage::kAlignTopLeft, kLatin, 24, noShadow));
        const Ink text = textInk(*image);
        const Ink expected = textInk(*reference);
        EXPECT_EQ(text.left, expected.left + c.textX);
        EXPECT_EQ(text.top, expected.top + c.textY);
    }
}

TEST(TextImage, ShadowIsATranslucentBlackCopyAtItsOffset)
{
    ImageRef image;
    ASSERT_TRUE(render(*image, "Hg", 0, 0, CCImage::kAlignTopLeft, kLatin, 24, {true, 2, -3, 0, false, 0}));
    const Ink text = textInk(*image);
    // Covers text and shadow together, so its right and bottom edges belong to the shadow, which
    // reaches past the text by exactly the offset.
    const Ink all = anyInk(*image);
    // The shadow goes right and, for a negative y offset, down.
    EXPECT_EQ(all.right, text.right + 2);
    EXPECT_EQ(all.bottom, text.bottom + 3);
    // Where only the shadow is: black at about a third.
    const Ink shadowOnly = inkOf(*image, [](const unsigned char *p) { return p[3] > 0 && p[0] == 0; });
    ASSERT_TRUE(shadowOnly.any());
    // An alpha of 80 to 90 out of 255 is about 0.31 to 0.35. This is the full strength expected
    // for the opacity of 0.5 that render() passes.
    const Ink solidShadow =
        inkOf(*image, [](const unsigned char *p) { return p[0] == 0 && p[3] >= 80 && p[3] <= 90; });
    EXPECT_TRUE(solidShadow.any());

    // The offset is the same as before and only the blur differs, so the pixel counts can be
    // compared directly.
    ImageRef blurred;
    ASSERT_TRUE(render(*blurred, "Hg", 0, 0, CCImage::kAlignTopLeft, kLatin, 24, {true, 2, -3, 4, false, 0}));
    // A blurred shadow spreads over more pixels, and never more than a third opaque.
    const auto shadowPixels = [](const unsigned char *p) { return p[3] > 0 && p[0] == 0; };
    EXPECT_GT(inkOf(*blurred, shadowPixels).pixels, shadowOnly.pixels);
    // A third of 255 is 85; the limit of 86 leaves one step for rounding.
    EXPECT_TRUE(inkOf(*blurred, [](const unsigned char *p) { return p[0] == 0 && p[3] > 86; }).pixels == 0);
}

TEST(TextImage, StrokeOutlinesTheFillInItsOwnColour)
{
    ImageRef image;
    // The stroke is red and the fill white, so green tells them apart: 0 in the stroke, 255 in the
    // fill.
    ASSERT_TRUE(image->initWithStringShadowStroke("O", 0, 0, CCImage::kAlignTopLeft, kLatin, 40, 1, 1, 1, false, 0,
                                                  0, 0, 0, true, 1, 0, 0, 3));
    // Both tests ask for full alpha and exact colours, so pixels where stroke and fill blend, or
    // where the outer edge fades, count for neither.
    const Ink red = inkOf(*image, [](const unsigned char *p) { return p[3] == 255 && p[0] == 255 && p[1] == 0; });
    const Ink white =
        inkOf(*image, [](const unsigned char *p) { return p[3] == 255 && p[0] == 255 && p[1] == 255; });
    ASSERT_TRUE(red.any());
    ASSERT_TRUE(white.any());
    // The outline surrounds the fill.
    EXPECT_LT(red.left, white.left);
    EXPECT_GT(red.right, white.right);
    EXPECT_LT(red.top, white.top);
    EXPECT_GT(red.bottom, white.bottom);
}

// ---- colour ----

TEST(TextImage, PixelsArePremultipliedRgba)
{
    ImageRef image;
    // The three channels differ on purpose: full, half and zero. Swapped channels or a missing
    // multiplication by alpha then show up in the loop.
    ASSERT_TRUE(image->initWithStringShadowStroke("W#", 0, 0, CCImage::kAlignCenter, kLatin, 32, 1.0f, 0.5f, 0.0f,
                                                  false, 0, 0, 0, 0, false, 1, 1, 1, 1));
    // Counts how often each branch ran. The checks after the loop fail if there were no solid or
    // no partly covered pixels, as the loop would then have proved nothing about them.
    long solid = 0, partial = 0;
    const unsigned char *p = image->getData();
    for (int i = 0; i < image->getDataLen(); ++i, p += 4) {
        // A premultiplied colour cannot exceed its alpha. ASSERT ends the test at the first bad
        // pixel instead of reporting one failure for each.
        ASSERT_LE(p[0], p[3]);
        ASSERT_LE(p[1], p[3]);
        EXPECT_EQ(p[2], 0);
        if (p[3] == 255) {
            ++solid;
            EXPECT_EQ(p[0], 255);
            // Half of 255 is 127.5, so either way of rounding is accepted.
            EXPECT_NEAR(p[1], 128, 1);
        } else if (p[3] > 0) {
            // At alpha 100 green should be about 50. Colours that were not premultiplied would
            // give about 128 here.
            ++partial;
            // Green is half the coverage, not half of full intensity.
            EXPECT_NEAR(p[1], p[3] / 2.0, 1.0);
        }
    }
    EXPECT_GT(solid, 0);
    EXPECT_GT(partial, 0);
}

// ---- fonts ----

TEST(TextImage, ChineseTextIsCovered)
{
    // Null asks for the default font. DejaVu Sans has no Chinese glyphs, so with kLatin they have
    // to come from a font other than the one named.
    for (const char *font : {static_cast<const char *>(nullptr), kLatin}) {
        ImageRef image;
        ASSERT_TRUE(image->initWithString("你好，世界\n中文", 0, 0, CCImage::kAlignCenter, font, 24));
        // Five full-width characters on the widest line.
        EXPECT_GE(image->getWidth(), 5 * 24 - 2);
        const Ink ink = anyInk(*image);
        ASSERT_TRUE(ink.any());
        // Requires more than a tenth of the pixels to be touched, so a bitmap with only a few
        // marks does not pass.
        EXPECT_GT(ink.pixels, image->getDataLen() / 10);
        // Ink below and above the middle means that both lines were drawn.
        EXPECT_GT(ink.bottom, image->getHeight() / 2);
        EXPECT_LT(ink.top, image->getHeight() / 2);
    }
}

// Emoji are drawn from the colour emoji font whatever family the label asks for: in the font's own colours,
// the same whatever the label's colour (a shape tinted as text would follow it), a smiling face holding
// yellow and a heart with its emoji selector red. The font's families are drawn in greys.
TEST(TextImage, EmojiAreDrawnInTheirOwnColours)
{
    // Alpha above 200 leaves out the faint edges, where premultiplied colours are darker than the
    // real ones and would miss these ranges.
    const auto yellow = [](const unsigned char *p) { return p[3] > 200 && p[0] > 200 && p[1] > 150 && p[2] < 90; };
    const auto red = [](const unsigned char *p) { return p[3] > 200 && p[0] > 180 && p[1] < 80 && p[2] < 90; };
    // Accepts nearly solid pixels of whatever colour, for the case with no typical colour to look
    // for.
    const auto any = [](const unsigned char *p) { return p[3] > 200; };
    struct Case
    {
        const char *what;
        const char *text;
        // Each lambda has its own type; std::function lets them share one table.
        std::function<bool(const unsigned char *)> colour;
    };
    const Case cases[] = {
        {"a smiling face", "\xF0\x9F\x98\x80", yellow},
        {"a red heart", "\xE2\x9D\xA4\xEF\xB8\x8F", red},
        {"a flag", "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", red},
        {"a family", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", any},
    };
    for (const char *font : {static_cast<const char *>(nullptr), kLatin}) {
        for (const Case &c : cases) {
            // std::string cannot be built from a null pointer, so the default font gets a name of
            // its own in the message.
            const std::string where = std::string(c.what) + " in " + (font ? font : "the default font");
            ImageRef white, blue;
            ASSERT_TRUE(white->initWithStringShadowStroke(c.text, 0, 0, CCImage::kAlignCenter, font, 32, 1, 1, 1, false, 0, 0, 0, 0, false, 0, 0, 0, 0))
                << where;
            // The same call as for `white` except for the fill colour. Stroke and shadow are off
            // in both, so a difference in pixels can only come from the fill.
            ASSERT_TRUE(blue->initWithStringShadowStroke(c.text, 0, 0, CCImage::kAlignCenter, font, 32, 0, 0, 1, false, 0, 0, 0, 0, false, 0, 0, 0, 0))
                << where;
            // The colour has to cover more than 40 pixels, so a few stray matches are not enough.
            EXPECT_GT(inkOf(*white, c.colour).pixels, 40) << where;
            EXPECT_EQ(pixelsOf(*white), pixelsOf(*blue)) << where << ": the label's colour tinted it";
        }
    }
}

TEST(TextImage, UnknownNamesAndTheDefaultFallBackToTheCjkSans)
{
    EXPECT_EQ(fonts::resolveFamily(nullptr), fonts::kFallbackFamily);
    EXPECT_EQ(fonts::resolveFamily(""), fonts::kFallbackFamily);
    // Fontconfig on its own answers an unknown name with its closest match. Such a substitute must
    // not be taken for the family that was asked for.
    EXPECT_EQ(fonts::resolveFamily("Helvetica"), fonts::kFallbackFamily);
    EXPECT_EQ(fonts::resolveFamily("No Such Face"), fonts::kFallbackFamily);
    EXPECT_EQ(fonts::resolveFamily("fonts/No Such Face.ttf"), fonts::kFallbackFamily);
    // Generic names are not families.
    EXPECT_EQ(fonts::resolveFamily("monospace"), fonts::kFallbackFamily);
    EXPECT_EQ(fonts::resolveFamily("DejaVu Sans"), "DejaVu Sans");
    // Families compare without regard to case and blanks; the path and extension are dropped.
    EXPECT_EQ(fonts::resolveFamily("dejavusans"), "DejaVu Sans");
    EXPECT_EQ(fonts::resolveFamily("some/dir/DejaVu Sans.ttf"), "DejaVu Sans");

    ImageRef unknown, fallback, latin;
    ASSERT_TRUE(unknown->initWithString("Hello", 0, 0, CCImage::kAlignCenter, "No Such Face", 20));
    ASSERT_TRUE(fallback->initWithString("Hello", 0, 0, CCImage::kAlignCenter, nullptr, 20));
    ASSERT_TRUE(latin->initWithString("Hello", 0, 0, CCImage::kAlignCenter, kLatin, 20));
    EXPECT_EQ(unknown->getWidth(), fallback->getWidth());
    EXPECT_EQ(pixelsOf(*unknown), pixelsOf(*fallback));
    // Guards the comparison above: if both fonts gave the same width, equal results for the
    // unknown name and the default would say little about which font was used.
    EXPECT_NE(latin->getWidth(), fallback->getWidth());
}

// Gives each test a new directory on the search path, where it puts files under "fonts/" and names
// them by relative path. Registered faces outlast the test, so each test that installs one needs a
// family name not used elsewhere in the process.
class BundleFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/vantor-fonts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The slash at the end lets file names be appended directly, here and in the tests.
        dir = std::string(pattern) + "/";
        std::filesystem::create_directories(dir + "fonts");
        CCFileUtils::sharedFileUtils()->addSearchPath(dir.c_str());
    }
    void TearDown() override
    {
        // Takes the very string that SetUp added. The path and the remembered lookups go before
        // the files do, so later tests are not led to a deleted file.
        CCFileUtils::sharedFileUtils()->removeSearchPath(dir.c_str());
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        // The registered file stays open in fontconfig for the process; only the copy goes.
        std::filesystem::remove_all(dir);
    }

    // A copy of the installed sans renamed to `family` (same length as "DejaVu Sans"), so the face exists
    // only through the bundle.
    void writeRenamedFont(const std::string &relative, const std::string &family)
    {
        // A failed assertion in this helper returns from the helper only. The test goes on and
        // then fails where it expects the new family.
        std::ifstream in(kDejaVuFile, std::ios::binary);
        ASSERT_TRUE(in) << kDejaVuFile;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A font file finds its tables and names by offset, so the new name must be as long as the
        // old one; both have 11 characters.
        replaceAll(bytes, "DejaVu Sans", family);
        // Font files can store the same name both in single bytes and in big-endian UTF-16, so
        // both forms are replaced.
        replaceAll(bytes, utf16be("DejaVu Sans"), utf16be(family));
        // The stream closes when the helper returns, so the file is complete before the caller
        // looks it up.
        std::ofstream out(dir + relative, std::ios::binary);
        out << bytes;
    }

    // Puts a zero byte before each character: "D" becomes 00 44, and 11 characters become 22
    // bytes. This is right for ASCII only.
    static std::string utf16be(const std::string &ascii)
    {
        std::string out;
        for (char c : ascii) {
            out.push_back('\0');
            out.push_back(c);
        }
        return out;
    }
    // Works on binary data, as std::string searches by length and does not stop at zero bytes. The
    // search goes on behind each replacement, so text just written is not matched again. `from`
    // must not be empty, or the loop would not end.
    static void replaceAll(std::string &bytes, const std::string &from, const std::string &to)
    {
        for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
            bytes.replace(at, from.size(), to);
    }

    // Absolute path of the test's own directory, with a slash at the end.
    std::string dir;
};

TEST_F(BundleFontTest, AFontFileInTheBundleIsRegisteredAndUsed)
{
    writeRenamedFont("fonts/Tern Face.ttf", "DejaVu Tern");
    // This has to come before the lookup by file name, since that lookup registers the face.
    EXPECT_EQ(fonts::resolveFamily("DejaVu Tern"), fonts::kFallbackFamily) << "not registered yet";

    // The file's name is not its family, so the family inside the file is used.
    EXPECT_EQ(fonts::resolveFamily("fonts/Tern Face.ttf"), "DejaVu Tern");
    // The family name alone works now, because the lookup by path registered the file.
    EXPECT_EQ(fonts::resolveFamily("DejaVu Tern"), "DejaVu Tern");

    ImageRef bundled, installed, fallback;
    ASSERT_TRUE(bundled->initWithString("Hello", 0, 0, CCImage::kAlignCenter, "fonts/Tern Face.ttf", 20));
    ASSERT_TRUE(installed->initWithString("Hello", 0, 0, CCImage::kAlignCenter, kLatin, 20));
    ASSERT_TRUE(fallback->initWithString("Hello", 0, 0, CCImage::kAlignCenter, nullptr, 20));
    // The same glyphs as the installed face it was copied from, not the fallback's.
    EXPECT_EQ(bundled->getWidth(), installed->getWidth());
    EXPECT_EQ(pixelsOf(*bundled), pixelsOf(*installed));
    // The fallback must look different, or matching the installed face would not show that the
    // bundled file was used.
    EXPECT_NE(bundled->getWidth(), fallback->getWidth());
}

TEST_F(BundleFontTest, AFileThatIsNoFontFallsBack)
{
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the next line looks for it.
    std::ofstream(dir + "fonts/Broken.ttf") << "not a font";
    EXPECT_EQ(fonts::resolveFamily("fonts/Broken.ttf"), fonts::kFallbackFamily);
    // A directory named like a font is not read as one.
    std::filesystem::create_directories(dir + "fonts/Folder.ttf");
    EXPECT_EQ(fonts::resolveFamily("fonts/Folder.ttf"), fonts::kFallbackFamily);
}

TEST_F(BundleFontTest, AFontFileArrivingLaterIsFound)
{
    // The first lookup misses because the file does not exist yet. The miss must not be kept for
    // the font itself, or the last line would still get the fallback.
    EXPECT_EQ(fonts::resolveFamily("fonts/Late Face.ttf"), fonts::kFallbackFamily);
    writeRenamedFont("fonts/Late Face.ttf", "DejaVu Late");
    // Drops the file lookups remembered so far, so that the new file can be found under the name
    // that just failed.
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    EXPECT_EQ(fonts::resolveFamily("fonts/Late Face.ttf"), "DejaVu Late");
}

// ---- bad input ----

TEST(TextImage, NullEmptyAndInvalidTextFollowTheBox)
{
    ImageRef image;
    // Gives the image a valid bitmap first, so that the failing calls have something they could
    // damage.
    ASSERT_TRUE(image->initWithString("keep", 0, 0, CCImage::kAlignCenter, kLatin, 12));
    const auto kept = pixelsOf(*image);
    const int keptWidth = image->getWidth();

    // Nothing to measure and no box: a bitmap of no pixels cannot be made; the image stays as it was.
    EXPECT_FALSE(image->initWithString(nullptr, 50, 50));
    // Null text fails above even with a box of 50 by 50, while empty text with a box succeeds
    // further down. Here it fails only because there is no box.
    EXPECT_FALSE(image->initWithString(""));
    // The bytes ff and fe never occur in UTF-8. The space after them also ends the hex escape,
    // which would otherwise take in the "ba" of "bad".
    EXPECT_FALSE(image->initWithString("\xff\xfe bad", 0, 0));
    // c3 opens a sequence of two bytes, but the text ends there. The valid "a" before it is not
    // drawn alone: the whole text counts as nothing.
    EXPECT_FALSE(image->initWithString("a\xc3", 0, 0));
    EXPECT_EQ(image->getWidth(), keptWidth);
    EXPECT_EQ(pixelsOf(*image), kept);

    struct Case
    {
        const char *name;
        const char *text;
    } cases[] = {{"empty", ""}, {"invalid lead bytes", "\xff\xfe bad"}, {"truncated sequence", "ok \xe4\xbd"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef boxed;
        // With a box, unusable text still succeeds and gives an empty bitmap of the box's size.
        ASSERT_TRUE(boxed->initWithString(c.text, 40, 12, CCImage::kAlignCenter, kLatin, 12));
        EXPECT_EQ(boxed->getWidth(), 40);
        EXPECT_EQ(boxed->getHeight(), 12);
        EXPECT_TRUE(fullyTransparent(*boxed));
        EXPECT_TRUE(boxed->isPremultipliedAlpha());
    }
}

TEST(TextImage, BitmapsBeyondTheImageLimitAreRefused)
{
    // One more than the longest side allowed. Each call below breaks the limit in one way only:
    // width, height, font size, shadow offset or stroke size.
    const int over = static_cast<int>(CCImage::kMaxImageSide) + 1;
    ImageRef image;
    EXPECT_FALSE(image->initWithString("x", over, 10));
    EXPECT_FALSE(image->initWithString("x", 10, over));
    EXPECT_FALSE(image->initWithString("x", 0, 0, CCImage::kAlignCenter, kLatin, over));
    EXPECT_FALSE(render(*image, "x", 0, 0, CCImage::kAlignCenter, kLatin, 12, {true, 1e9f, 0, 0, false, 0}));
    EXPECT_FALSE(render(*image, "x", 0, 0, CCImage::kAlignCenter, kLatin, 12, {false, 0, 0, 0, true, 1e9f}));
    // The image never had a bitmap, and a refused call must not leave one behind.
    EXPECT_EQ(image->getData(), nullptr);

    // A box right at the limit is fine.
    EXPECT_TRUE(image->initWithString("x", static_cast<int>(CCImage::kMaxImageSide), 4, CCImage::kAlignTopLeft,
                                      kLatin, 2));
    EXPECT_EQ(image->getWidth(), CCImage::kMaxImageSide);
}

TEST(TextImage, NonPositiveSizeUsesTheDefaultSize)
{
    ImageRef zero, twelve, negative;
    // Sizes of 0 and below are replaced by 12, so these images must match the one drawn at 12,
    // byte for byte.
    ASSERT_TRUE(zero->initWithString("Size", 0, 0, CCImage::kAlignCenter, kLatin, 0));
    ASSERT_TRUE(negative->initWithString("Size", 0, 0, CCImage::kAlignCenter, kLatin, -5));
    ASSERT_TRUE(twelve->initWithString("Size", 0, 0, CCImage::kAlignCenter, kLatin, 12));
    EXPECT_EQ(pixelsOf(*zero), pixelsOf(*twelve));
    EXPECT_EQ(pixelsOf(*negative), pixelsOf(*twelve));
}

TEST(TextImage, RendersReadablyForAHumanEye)
{
    // Not a check of pixels: writes one image with every effect for a person to look at.
    ImageRef image;
    ASSERT_TRUE(image->initWithStringShadowStroke("Vantor 文字\nsecond line, right", 260, 90,
                                                  CCImage::kAlignRight, nullptr, 22, 1.0f, 0.9f, 0.3f, true, 3,
                                                  -3, 0.5f, 2, true, 0.1f, 0.2f, 0.8f, 1.5f));
    host::RgbaImage png;
    png.width = image->getWidth();
    png.height = image->getHeight();
    png.pixels.assign(image->getData(), image->getData() + image->getDataLen() * 4);
    // The checks fail only if the file cannot be written or the image is blank; how it looks is
    // left to the viewer.
    EXPECT_TRUE(host::writePng(testsupport::outputDir() + "/text_image_sample.png", png));
    EXPECT_TRUE(anyInk(*image).any());
}

// ---- textures from text ----

namespace {

// A texture's pixels as GL holds them, first uploaded row first.
std::vector<unsigned char> readTexture(CCTexture2D &texture)
{
    const int w = static_cast<int>(texture.getPixelsWide());
    const int h = static_cast<int>(texture.getPixelsHigh());
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    // OpenGL ES 2 cannot read a texture back directly, so it is attached to a temporary
    // framebuffer and read from there. This needs a current context.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.getName(), 0);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Keeps the rows packed. With an alignment of 8, rows of an odd width would be padded and the
    // buffer would be too small.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // No flip is needed: the first row read is the first one uploaded, so the result compares
    // directly with pixelsOf().
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

struct TextureRef
{
    // Owns one reference, as ImageRef does. As a local of the test body it is released before
    // TearDown ends the GL context.
    CCTexture2D *texture = new CCTexture2D();
    ~TextureRef() { texture->release(); }
    CCTexture2D *operator->() { return texture; }
    CCTexture2D &operator*() { return *texture; }
};

class TextTextureTest : public testsupport::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, since the calls after it need its context. Cached GL state
        // from an earlier test would not match the new context, and the configuration reads its
        // limits from the current one.
        HeadlessGLTest::SetUp();
        ccGLInvalidateStateCache();
        CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    }
    void TearDown() override
    {
        // Runs in the opposite order to SetUp: the shader cache is purged while the context still
        // exists, and the base class comes last.
        CCShaderCache::purgeSharedShaderCache();
        CCConfiguration::purgeConfiguration();
        ccGLInvalidateStateCache();
        HeadlessGLTest::TearDown();
    }

    // Takes plain integers and casts them, so that tests can also pass values outside the enums.
    static ccFontDefinition definition(int vertical, int horizontal)
    {
        ccFontDefinition def;
        def.m_fontName = kLatin;
        def.m_fontSize = 14;
        // The fractions show how the size is converted: 120.9 must become 120, where rounding
        // would give 121.
        def.m_dimensions = CCSize(120.9f, 60.2f);
        def.m_vertAlignment = static_cast<CCVerticalTextAlignment>(vertical);
        def.m_alignment = static_cast<CCTextAlignment>(horizontal);
        return def;
    }
};

} // namespace

TEST_F(TextTextureTest, AlignmentsMapToTheImageCodes)
{
    struct Case
    {
        // Vertical 0, 1, 2 is top, centre, bottom and horizontal 0, 1, 2 is left, centre, right.
        // Other horizontal values count as right, as the rows with 7 and -1 show; other vertical
        // values are refused, as the next test checks.
        int vertical, horizontal;
        CCImage::ETextAlign code;
    } cases[] = {
        {0, 0, CCImage::kAlignTopLeft},     {0, 1, CCImage::kAlignTop},        {0, 2, CCImage::kAlignTopRight},
        {1, 0, CCImage::kAlignLeft},        {1, 1, CCImage::kAlignCenter},     {1, 2, CCImage::kAlignRight},
        {2, 0, CCImage::kAlignBottomLeft},  {2, 1, CCImage::kAlignBottom},     {2, 2, CCImage::kAlignBottomRight},
        {2, 7, CCImage::kAlignBottomRight}, {0, -1, CCImage::kAlignTopRight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "vertical " << c.vertical << " horizontal " << c.horizontal);
        ccFontDefinition def = definition(c.vertical, c.horizontal);
        TextureRef texture;
        ASSERT_TRUE(texture->initWithString("Tx", &def));
        ImageRef expected;
        // The box is truncated to whole pixels.
        ASSERT_TRUE(expected->initWithString("Tx", 120, 60, c.code, kLatin, 14));
        // The sizes are checked first, since comparing the byte vectors would not tell a different
        // shape with the same number of pixels.
        ASSERT_EQ(texture->getPixelsWide(), 120u);
        ASSERT_EQ(texture->getPixelsHigh(), 60u);
        EXPECT_EQ(readTexture(*texture), pixelsOf(*expected));
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        EXPECT_EQ(texture->getContentSizeInPixels().width, 120.0f);
    }
}

TEST_F(TextTextureTest, UnknownVerticalAlignmentOrMissingInputFails)
{
    for (int vertical : {3, -1, 100}) {
        ccFontDefinition def = definition(vertical, 0);
        TextureRef texture;
        EXPECT_FALSE(texture->initWithString("Tx", &def));
        // Name 0 means that no GL texture was created for the refused definition.
        EXPECT_EQ(texture->getName(), 0u);
    }
    ccFontDefinition def = definition(0, 0);
    TextureRef texture;
    EXPECT_FALSE(texture->initWithString(nullptr, &def));
    EXPECT_FALSE(texture->initWithString("Tx", nullptr));
    // Empty text with no box has nothing to show.
    def.m_dimensions = CCSize(0, 0);
    EXPECT_FALSE(texture->initWithString("", &def));
    // The same object went through all three failed calls and still owns no GL texture.
    EXPECT_EQ(texture->getName(), 0u);
}

TEST_F(TextTextureTest, ShadowStrokeAndFillReachTheRasteriser)
{
    ccFontDefinition def = definition(0, 0);
    // No box, so the size comes from the text and its margins, and a lost shadow or stroke could
    // already change the dimensions.
    def.m_dimensions = CCSize(0, 0);
    def.m_fontFillColor = ccc3(255, 128, 0);
    def.m_shadow.m_shadowEnabled = true;
    // Left and up, the direction in which the text itself has to move to make room.
    def.m_shadow.m_shadowOffset = CCSize(-3, 2);
    def.m_shadow.m_shadowBlur = 1.5f;
    def.m_shadow.m_shadowOpacity = 0.7f;
    def.m_stroke.m_strokeEnabled = true;
    def.m_stroke.m_strokeColor = ccc3(0, 0, 255);
    def.m_stroke.m_strokeSize = 1.5f;
    TextureRef texture;
    ASSERT_TRUE(texture->initWithString("Fx", &def));

    ImageRef expected;
    // The colour bytes are expected divided by 255, so green 128 becomes 128 / 255, about 0.502,
    // and not exactly 0.5.
    ASSERT_TRUE(expected->initWithStringShadowStroke("Fx", 0, 0, CCImage::kAlignTopLeft, kLatin, 14, 1.0f,
                                                     128 / 255.0f, 0, true, -3, 2, 0.7f, 1.5f, true, 0, 0, 1,
                                                     1.5f));
    ASSERT_EQ(texture->getPixelsWide(), expected->getWidth());
    ASSERT_EQ(texture->getPixelsHigh(), expected->getHeight());
    EXPECT_EQ(readTexture(*texture), pixelsOf(*expected));

    // Switched off, shadow and stroke settings are not passed on.
    def.m_shadow.m_shadowEnabled = false;
    // Only the two switches change; offset, blur, colour and sizes stay set in the definition,
    // while the expected image is made with zeros for them.
    def.m_stroke.m_strokeEnabled = false;
    TextureRef plainTexture;
    ASSERT_TRUE(plainTexture->initWithString("Fx", &def));
    ImageRef plain;
    ASSERT_TRUE(plain->initWithStringShadowStroke("Fx", 0, 0, CCImage::kAlignTopLeft, kLatin, 14, 1.0f,
                                                  128 / 255.0f, 0, false, 0, 0, 0, 0, false, 0, 0, 0, 0));
    EXPECT_EQ(readTexture(*plainTexture), pixelsOf(*plain));
}
