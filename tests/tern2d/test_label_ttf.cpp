// System-font labels: factories and defaults, when the texture is rendered again, the font record in
// pixels, and the label's size following its texture.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "label_nodes/CCLabelTTF.h"
#include "platform/CCImage.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/HeadlessGL.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace {

// Has to name a face whose widths differ from those of the fallback family, because the last test
// here compares the two.
const char *const kLatin = "DejaVu Sans";

// Gives each test its own GL setup and empties the shared caches afterwards, so textures, shader
// programs and GPU facts from one test do not reach the next.
class LabelTTFTest : public testsupport::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // The state cache is shared by the whole process, so bindings remembered from an earlier
        // test have to be dropped before this test's GL setup is used.
        ccGLInvalidateStateCache();
        // Querying the GPU needs a current GL context, so this follows the base class. It is
        // repeated for each test because TearDown purges the configuration.
        CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    }
    void TearDown() override
    {
        // The factor lives in the shared director. Left at 2, it would make a 20 point label in a
        // later test render at 40 pixels.
        CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
        // Labels from create() are autoreleased. Popping the pool lets go of them while the caches
        // and the GL setup still exist; the caches go next and GL goes last.
        CCPoolManager::sharedPoolManager()->pop();
        CCTextureCache::purgeSharedTextureCache();
        CCShaderCache::purgeSharedShaderCache();
        CCConfiguration::purgeConfiguration();
        ccGLInvalidateStateCache();
        HeadlessGLTest::TearDown();
    }

    // Both sizes are in points, so the check also holds at a content scale other than 1. A failed
    // ASSERT leaves only this helper, and the calling test carries on.
    static void expectSizeOfTexture(CCLabelTTF *label)
    {
        ASSERT_NE(label->getTexture(), nullptr);
        const CCSize texture = label->getTexture()->getContentSize();
        EXPECT_FLOAT_EQ(label->getContentSize().width, texture.width);
        EXPECT_FLOAT_EQ(label->getContentSize().height, texture.height);
    }
};

// The pixels of an image rendered directly, for comparing sizes with what a label asked for.
CCSize imageSize(const char *text, int width, int height, CCImage::ETextAlign align, const char *font, int size)
{
    CCImage *image = new CCImage();
    CCSize result;
    // A width and height of 0 let the text choose its own size. When rendering fails, the result
    // keeps its default size.
    if (image->initWithString(text, width, height, align, font, size))
        result = CCSize(image->getWidth(), image->getHeight());
    image->release();
    return result;
}

} // namespace

TEST_F(LabelTTFTest, DefaultsOfTheFactoriesAndInitialisers)
{
    // Without arguments the label is left-aligned and has no text, yet its shader program is
    // already set.
    CCLabelTTF *plain = CCLabelTTF::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->getFontName(), "Helvetica");
    EXPECT_EQ(plain->getFontSize(), 12.0f);
    EXPECT_EQ(plain->getHorizontalAlignment(), kCCTextAlignmentLeft);
    EXPECT_EQ(plain->getVerticalAlignment(), kCCVerticalTextAlignmentTop);
    EXPECT_STREQ(plain->getString(), "");
    // Nothing rendered yet: the sprite shows an empty rectangle.
    EXPECT_EQ(plain->getContentSize().width, 0.0f);
    EXPECT_EQ(plain->getShaderProgram(),
              CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));

    // This factory centres the text, while initWithString below leaves it left-aligned for the
    // same three arguments.
    CCLabelTTF *made = CCLabelTTF::create("Hi", kLatin, 20);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getHorizontalAlignment(), kCCTextAlignmentCenter);
    EXPECT_EQ(made->getVerticalAlignment(), kCCVerticalTextAlignmentTop);

    // Made with new and never autoreleased, so the test has to release it itself.
    CCLabelTTF *fresh = new CCLabelTTF();
    ASSERT_TRUE(fresh->initWithString("Hi", kLatin, 20));
    EXPECT_EQ(fresh->getHorizontalAlignment(), kCCTextAlignmentLeft);
    EXPECT_EQ(fresh->getVerticalAlignment(), kCCVerticalTextAlignmentTop);
    fresh->release();

    CCLabelTTF *boxed = CCLabelTTF::create("Hi", kLatin, 20, CCSize(80, 30), kCCTextAlignmentRight);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->getHorizontalAlignment(), kCCTextAlignmentRight);
    EXPECT_EQ(boxed->getVerticalAlignment(), kCCVerticalTextAlignmentTop);
    // A given box replaces the measured size: the label is 80 by 30 however little room "Hi"
    // takes.
    EXPECT_EQ(boxed->getContentSize().width, 80.0f);
    EXPECT_EQ(boxed->getContentSize().height, 30.0f);
}

TEST_F(LabelTTFTest, ContentSizeFollowsTheRenderedTexture)
{
    CCLabelTTF *label = CCLabelTTF::create("Hello", kLatin, 24);
    ASSERT_NE(label, nullptr);
    expectSizeOfTexture(label);
    // At a content scale of 1 points equal pixels, so a label at 24 points can be compared
    // directly with an image rendered at 24.
    const CCSize expected = imageSize("Hello", 0, 0, CCImage::kAlignTop, kLatin, 24);
    EXPECT_EQ(label->getContentSize().width, expected.width);
    EXPECT_EQ(label->getContentSize().height, expected.height);
    EXPECT_TRUE(label->getTexture()->hasPremultipliedAlpha());

    label->setString("Hello\nworld, longer");
    expectSizeOfTexture(label);
    // Two lines should be about twice as high as the one measured above; 1.9 leaves room for
    // rounding and line spacing.
    EXPECT_GT(label->getContentSize().height, expected.height * 1.9f);

    label->setDimensions(CCSize(300, 120));
    expectSizeOfTexture(label);
    EXPECT_EQ(label->getContentSize().width, 300.0f);
    EXPECT_EQ(label->getContentSize().height, 120.0f);

    // No text left: the texture is empty and so is the label.
    label->setDimensions(CCSize(0, 0));
    // A null string is stored as an empty one, so getString() still returns a usable pointer.
    label->setString(nullptr);
    EXPECT_STREQ(label->getString(), "");
    EXPECT_EQ(label->getContentSize().width, 0.0f);
    EXPECT_EQ(label->getContentSize().height, 0.0f);
}

TEST_F(LabelTTFTest, EqualValuesDoNotRenderAgain)
{
    CCLabelTTF *label = CCLabelTTF::create("Same", kLatin, 18, CCSize(100, 40), kCCTextAlignmentLeft);
    ASSERT_NE(label, nullptr);
    // The texture's identity shows whether the label rendered again, since a render creates a new
    // texture object.
    CCTexture2D *first = label->getTexture();

    // Each setter gets the value the label already has. The vertical alignment was not passed to
    // create(), so top is its default.
    label->setString("Same");
    label->setFontSize(18);
    label->setDimensions(CCSize(100, 40));
    label->setFontName(kLatin);
    label->setHorizontalAlignment(kCCTextAlignmentLeft);
    label->setVerticalAlignment(kCCVerticalTextAlignmentTop);
    EXPECT_EQ(label->getTexture(), first);

    // Each changed value renders a new texture.
    struct Change
    {
        const char *name;
        // Lambdas without captures convert to a plain function pointer, so rows cannot refer to
        // local variables of the test.
        void (*apply)(CCLabelTTF *);
    } changes[] = {
        {"string", [](CCLabelTTF *l) { l->setString("Other"); }},
        {"font size", [](CCLabelTTF *l) { l->setFontSize(20); }},
        {"dimensions", [](CCLabelTTF *l) { l->setDimensions(CCSize(100, 41)); }},
        {"font name", [](CCLabelTTF *l) { l->setFontName("Helvetica"); }},
        {"horizontal alignment", [](CCLabelTTF *l) { l->setHorizontalAlignment(kCCTextAlignmentRight); }},
        {"vertical alignment", [](CCLabelTTF *l) { l->setVerticalAlignment(kCCVerticalTextAlignmentBottom); }},
    };
    // The changes add up on one label, so a row must differ from what the earlier rows left
    // behind. The size goes from 18 to 20, for example, and the box height from 40 to 41.
    for (const Change &change : changes) {
        CCTexture2D *before = label->getTexture();
        before->retain(); // kept alive so that the new texture cannot take its address
        change.apply(label);
        EXPECT_NE(label->getTexture(), before) << change.name;
        before->release();
    }
}

TEST_F(LabelTTFTest, SettingsOfAnEmptyLabelWaitForText)
{
    CCLabelTTF *label = CCLabelTTF::create("", kLatin, 12);
    ASSERT_NE(label, nullptr);
    CCTexture2D *before = label->getTexture();
    before->retain(); // kept alive so that a new texture cannot take its address
    // With no text the setters only store their values, and the getters report them at once. An
    // unknown font name is kept as given and not replaced by the fallback's name.
    label->setFontSize(30);
    label->setFontName("No Such Face");
    label->setDimensions(CCSize(200, 90));
    label->setHorizontalAlignment(kCCTextAlignmentRight);
    label->setVerticalAlignment(kCCVerticalTextAlignmentCenter);
    EXPECT_EQ(label->getTexture(), before);
    EXPECT_EQ(label->getFontSize(), 30.0f);
    EXPECT_STREQ(label->getFontName(), "No Such Face");

    // The first text triggers the render, which picks up all the settings stored above.
    label->setString("Now");
    EXPECT_NE(label->getTexture(), before);
    before->release();
    EXPECT_EQ(label->getContentSize().width, 200.0f);
    EXPECT_EQ(label->getContentSize().height, 90.0f);

    // Rendered as one text image with all of them: right, centred, 30 points, the fallback font.
    CCLabelTTF *direct = CCLabelTTF::create("Now", nullptr, 30, CCSize(200, 90), kCCTextAlignmentRight,
                                            kCCVerticalTextAlignmentCenter);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(label->getTexture()->getPixelsWide(), direct->getTexture()->getPixelsWide());
    EXPECT_EQ(label->getTexture()->getPixelsHigh(), direct->getTexture()->getPixelsHigh());
}

TEST_F(LabelTTFTest, TheFontRecordIsInPixels)
{
    CCLabelTTF *label = CCLabelTTF::create("", kLatin, 24, CCSize(100, 40), kCCTextAlignmentRight,
                                           kCCVerticalTextAlignmentBottom);
    ASSERT_NE(label, nullptr);

    // The record is built from the label's current fields on each call. True asks for pixels,
    // which at a scale of 1 leaves 24 as it is.
    ccFontDefinition points = label->_prepareTextDefinition(true);
    EXPECT_EQ(points.m_fontSize, 24);
    EXPECT_EQ(points.m_fontName, kLatin);
    EXPECT_EQ(points.m_alignment, kCCTextAlignmentRight);
    EXPECT_EQ(points.m_vertAlignment, kCCVerticalTextAlignmentBottom);
    EXPECT_FALSE(points.m_shadow.m_shadowEnabled);
    EXPECT_FALSE(points.m_stroke.m_strokeEnabled);
    // White is neutral when the shader multiplies the texture by the sprite's colour.
    EXPECT_EQ(points.m_fontFillColor.r, 255);
    EXPECT_EQ(points.m_fontFillColor.g, 255);
    EXPECT_EQ(points.m_fontFillColor.b, 255);

    CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
    ccFontDefinition pixels = label->_prepareTextDefinition(true);
    // 24 points x 2 = 48 pixels, and the 100 by 40 box becomes 200 by 80. Passing false below
    // keeps the values in points.
    EXPECT_EQ(pixels.m_fontSize, 48);
    EXPECT_EQ(pixels.m_dimensions.width, 200.0f);
    EXPECT_EQ(pixels.m_dimensions.height, 80.0f);
    ccFontDefinition unadjusted = label->_prepareTextDefinition(false);
    EXPECT_EQ(unadjusted.m_fontSize, 24);
    EXPECT_EQ(unadjusted.m_dimensions.width, 100.0f);

    label->setFontSize(12.7f);
    // 12.7 x 2 = 25.4, truncated to 25. Truncating before scaling would give 12 x 2 = 24, so the
    // order matters.
    EXPECT_EQ(label->_prepareTextDefinition(true).m_fontSize, 25);
}

TEST_F(LabelTTFTest, DoubleContentScaleRendersTwiceTheFontInTheSamePoints)
{
    CCLabelTTF *single = CCLabelTTF::create("Scale 文字", kLatin, 20);
    ASSERT_NE(single, nullptr);
    // Measured at a scale of 1 and copied before the factor changes, as the reference for the
    // doubled label.
    const CCSize singleSize = single->getContentSize();
    const unsigned int singleHigh = single->getTexture()->getPixelsHigh();

    // Has to come before create(), which renders the text at once with the current factor.
    CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
    CCLabelTTF *doubled = CCLabelTTF::create("Scale 文字", kLatin, 20);
    ASSERT_NE(doubled, nullptr);
    expectSizeOfTexture(doubled);
    // The texture holds the text at 40 pixels; the label stays as big in points, up to rounding.
    EXPECT_EQ(doubled->getTexture()->getPixelsHigh(),
              static_cast<unsigned int>(imageSize("Scale 文字", 0, 0, CCImage::kAlignTop, kLatin, 40).height));
    // The height at 20 pixels is rounded before it is doubled here, while the height at 40 is
    // rounded once, so the two may differ slightly.
    EXPECT_NEAR(doubled->getTexture()->getPixelsHigh(), 2.0 * singleHigh, 2.0);
    EXPECT_NEAR(doubled->getContentSize().width, singleSize.width, 1.0);
    EXPECT_NEAR(doubled->getContentSize().height, singleSize.height, 1.0);
}

TEST_F(LabelTTFTest, UnknownFontsRenderWithTheDefaultFamily)
{
    CCLabelTTF *unknown = CCLabelTTF::create("Fallback", "fonts/Missing Face.ttf", 22);
    CCLabelTTF *helvetica = CCLabelTTF::create("Fallback", "Helvetica", 22);
    CCLabelTTF *latin = CCLabelTTF::create("Fallback", kLatin, 22);
    ASSERT_TRUE(unknown && helvetica && latin);
    EXPECT_EQ(unknown->getContentSize().width, helvetica->getContentSize().width);
    EXPECT_EQ(unknown->getContentSize().height, helvetica->getContentSize().height);
    // Gives the equalities above their meaning: if both families had the same widths, matching
    // Helvetica would not show which font was used.
    EXPECT_NE(unknown->getContentSize().width, latin->getContentSize().width);
}
