// The push button: loading and fitting its images, the three looks with the zoom and the grey tint,
// nine-slice and content adapt, flips, the title and its colour, refusals, the clone, and goldens of
// the normal, pressed and disabled looks.
#include "Studio/GUI/UIWidgets/Button.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "label_nodes/CCLabelTTF.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/ImageCompare.h"
#include "textures/CCTextureCache.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::ui;
using tern2d::extension::CCScale9Sprite;

namespace {

// The tolerance is tight enough to tell the scales compared here apart, such as 2 from 2.1, while
// allowing for float rounding.
bool near(float a, float b)
{
    return std::fabs(a - b) < 1e-4f;
}

bool near(const CCSize &a, const CCSize &b)
{
    return near(a.width, b.width) && near(a.height, b.height);
}

::testing::AssertionResult scaled(CCNode *node, float sx, float sy)
{
    // A failure reports both scales, which a bare bool would hide; the two axes can differ when an
    // image is fitted.
    if (near(node->getScaleX(), sx) && near(node->getScaleY(), sy)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "scale (" << node->getScaleX() << ", " << node->getScaleY()
                                         << "), expected (" << sx << ", " << sy << ")";
}

// Four bytes a pixel with alpha 255, so a captured pixel shows the image's colour without any
// blending with what lies behind it.
host::RgbaImage filled(int w, int h, std::array<uint8_t, 3> rgb)
{
    host::RgbaImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) {
        image.pixels.insert(image.pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
    }
    return image;
}

// Writes three images whose sizes decide the scales expected below. Normal and pressed are 100 x
// 50 and disabled is 20 x 10, so at the default size of 200 x 100 they are fitted by 2, 2 and 10.
class ButtonTest : public uitest::UiSceneTest
{
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        normal = uitest::writeQuadrants(scratch, "normal.png", 100, 50);
        pressed = scratch.writePng("pressed.png", filled(100, 50, {200, 100, 0}));
        disabled = scratch.writePng("disabled.png", filled(20, 10, {90, 90, 90}));
    }

    // A button of `size` (content adapt off) centred in the window, logging its touches.
    Button *button(CCSize size = CCSize(200, 100))
    {
        Button *made = Button::create();
        // While content adapt is on, the size follows the image, so it goes off before a size is
        // set.
        made->ignoreContentAdaptWithSize(false);
        made->setSize(size);
        // The tests touch this same point, which is the button's centre and so stays inside it at
        // any of the sizes used.
        made->setPosition(CCPoint(60, 40));
        made->addTouchEventListener(&log, toucheventselector(uitest::TouchLog::onTouch));
        group->addWidget(made);
        return made;
    }

    controltest::ScratchDir scratch{"ui-button"};
    std::string normal;
    std::string pressed;
    std::string disabled;
};

TEST_F(ButtonTest, ANewButtonIsTouchEnabledAndShowsNothing)
{
    Button *made = Button::create();
    EXPECT_TRUE(made->isTouchEnabled());
    EXPECT_TRUE(made->isIgnoreContentAdaptWithSize());
    EXPECT_FALSE(made->isScale9Enabled());
    EXPECT_FALSE(made->isPressedActionEnabled());
    EXPECT_EQ(made->getDescription(), "Button");
    EXPECT_EQ(made->getTitleText(), "");
    EXPECT_TRUE(near(made->getContentSize(), CCSizeZero));
    EXPECT_TRUE(near(made->getSize(), CCSizeZero));
    // Both orders are negative, so the image is drawn first, then the title, then widget children
    // at order 0 or above.
    EXPECT_EQ(made->getNormalRenderer()->getZOrder(), -2);
    EXPECT_EQ(made->getTitleRenderer()->getZOrder(), -1);
    EXPECT_EQ(made->getChildrenCount(), 0u) << "the renderers are no widget children";
    // The virtual renderer is the image of the current look; it changes with pressing and
    // disabling.
    EXPECT_EQ(made->getVirtualRenderer(), made->getNormalRenderer());

    // Following the normal image: the size is the image's.
    made->loadTextureNormal(normal.c_str());
    EXPECT_TRUE(near(made->getSize(), CCSize(100, 50)));
    EXPECT_TRUE(scaled(made->getNormalRenderer(), 1, 1));
}

TEST_F(ButtonTest, ImagesAreScaledToTheSizeAndGrowWhilePressed)
{
    Button *made = button();
    made->loadTextureNormal(normal.c_str());
    // 200 / 100 and 100 / 50 both give 2.
    EXPECT_TRUE(scaled(made->getNormalRenderer(), 2, 2));
    // Without a pressed image the normal one grows at once, whatever the pressed-action setting.
    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    EXPECT_TRUE(made->getNormalRenderer()->isVisible());
    // Pressing adds 0.1 to the fitted scale: 2 becomes 2.1, not 2.2.
    EXPECT_TRUE(scaled(made->getNormalRenderer(), 2.1f, 2.1f));
    touch(CCTOUCHENDED, CCPoint(60, 40));
    EXPECT_TRUE(scaled(made->getNormalRenderer(), 2, 2));

    // Resizing after a tap fits from the image again, 50 / 100 = 0.5, with nothing left over from
    // the zoom.
    made->setSize(CCSize(50, 25));
    EXPECT_TRUE(scaled(made->getNormalRenderer(), 0.5f, 0.5f));
}

TEST_F(ButtonTest, WithAPressedImageThePressedActionZoomsOverAFrameOrTwo)
{
    Button *made = button();
    made->loadTextures(normal.c_str(), pressed.c_str(), disabled.c_str());
    made->setPressedActionEnabled(true);
    CCNode *pressedImage = made->getPressedRenderer();
    CCNode *normalImage = made->getNormalRenderer();
    // The smaller disabled image is fitted on its own: 200 / 20 = 10 and 100 / 10 = 10.
    EXPECT_TRUE(scaled(made->getDisabledRenderer(), 10, 10));

    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    EXPECT_FALSE(normalImage->isVisible());
    EXPECT_TRUE(pressedImage->isVisible());
    // The image being hidden jumps straight to its zoomed scale, while the one being shown gets
    // there through an action that needs frames to run. On release the two swap parts, so the
    // normal image shrinks from 2.1 back to 2.
    EXPECT_TRUE(scaled(normalImage, 2.1f, 2.1f)) << "at once";
    EXPECT_TRUE(scaled(pressedImage, 2, 2)) << "not yet";
    EXPECT_EQ(made->getVirtualRenderer(), pressedImage);
    // Long enough for the zoom to finish, so the end value can be checked rather than a point on
    // the way.
    frames(0.1);
    EXPECT_TRUE(scaled(pressedImage, 2.1f, 2.1f));

    touch(CCTOUCHENDED, CCPoint(60, 40));
    EXPECT_TRUE(scaled(pressedImage, 2, 2)) << "at once";
    frames(0.1);
    EXPECT_TRUE(scaled(normalImage, 2, 2));

    // Without the action the pressed image just shows.
    made->setPressedActionEnabled(false);
    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    // Time passes here too, so that a zoom started by mistake would show up.
    frames(0.1);
    EXPECT_TRUE(scaled(pressedImage, 2, 2));
    touch(CCTOUCHENDED, CCPoint(60, 40));
}

TEST_F(ButtonTest, NineSliceTurnsGreyWhilePressedAndRefusesContentAdapt)
{
    Button *made = button();
    // A colour other than white lets the check after the release tell a restored widget colour
    // from a mere reset.
    made->setColor(ccc3(250, 240, 230));
    made->setScale9Enabled(true);
    made->loadTextureNormal(normal.c_str());
    CCScale9Sprite *image = dynamic_cast<CCScale9Sprite *>(made->getNormalRenderer());
    ASSERT_NE(image, nullptr);
    // A nine-slice image is fitted through its content size instead of its scale, so that the
    // corners keep their proportions.
    EXPECT_TRUE(near(image->getContentSize(), CCSize(200, 100)));

    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    // The grey replaces the widget's colour; it is not multiplied with 250, 240, 230.
    EXPECT_TRUE(controltest::sameColor(image->getColor(), ccc3(166, 166, 166)));
    touch(CCTOUCHENDED, CCPoint(60, 40));
    EXPECT_TRUE(controltest::sameColor(image->getColor(), ccc3(250, 240, 230)));

    // The request is ignored while nine-slice is on. It must not touch the remembered setting
    // either, which the check after switching off confirms.
    made->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(made->isIgnoreContentAdaptWithSize());
    // Off again: content adapt comes back as it was before nine-slice (on for a new button).
    Button *adapting = Button::create();
    adapting->setScale9Enabled(true);
    EXPECT_FALSE(adapting->isIgnoreContentAdaptWithSize());
    adapting->setScale9Enabled(false);
    EXPECT_TRUE(adapting->isIgnoreContentAdaptWithSize());
    // This button had content adapt off before nine-slice, so off is what comes back, unlike for
    // `adapting`.
    made->setScale9Enabled(false);
    EXPECT_FALSE(made->isIgnoreContentAdaptWithSize());
    // Switching the mode replaces the renderer, so it is fetched again; `image` no longer stands
    // for what the button shows.
    EXPECT_NE(dynamic_cast<CCSprite *>(made->getNormalRenderer()), nullptr);
    EXPECT_TRUE(scaled(made->getNormalRenderer(), 2, 2)) << "the stored image reloaded";
}

TEST_F(ButtonTest, DisabledShowsTheDisabledImageAndNineSliceFlipsByScale)
{
    Button *made = button();
    made->loadTextures(normal.c_str(), pressed.c_str(), disabled.c_str());
    // The three images share one place, so changing the look means showing one and hiding the
    // other two.
    made->setBright(false);
    EXPECT_TRUE(made->getDisabledRenderer()->isVisible());
    EXPECT_FALSE(made->getNormalRenderer()->isVisible());
    EXPECT_FALSE(made->getPressedRenderer()->isVisible());
    EXPECT_EQ(made->getVirtualRenderer(), made->getDisabledRenderer());
    made->setBright(true);
    EXPECT_EQ(made->getVirtualRenderer(), made->getNormalRenderer());

    made->setFlipX(true);
    EXPECT_TRUE(static_cast<CCSprite *>(made->getNormalRenderer())->isFlipX());
    // The flip set on the plain sprites must survive the change to nine-slice, where it is
    // expressed as a negative scale.
    made->setScale9Enabled(true);
    for (CCNode *image : {made->getNormalRenderer(), made->getPressedRenderer(), made->getDisabledRenderer()}) {
        // The size is carried by the content size in this mode, which leaves the scale free to
        // hold just the sign of the flip.
        EXPECT_FLOAT_EQ(image->getScaleX(), -1);
    }
    made->setFlipX(false);
    made->setFlipY(true);
    for (CCNode *image : {made->getNormalRenderer(), made->getPressedRenderer(), made->getDisabledRenderer()}) {
        EXPECT_FLOAT_EQ(image->getScaleX(), 1);
        EXPECT_FLOAT_EQ(image->getScaleY(), -1);
    }
    // The title is not a nine-slice image, so its flip still shows in the sprite's own flag.
    EXPECT_TRUE(made->getTitleRenderer()->isFlipY());
}

TEST_F(ButtonTest, TheTitleIsTintedAndMovedOnlyByTheAnchor)
{
    Button *made = button(CCSize(40, 20));
    made->setTitleText("OK");
    made->setTitleFontSize(12);
    made->setTitleColor(ccc3(255, 0, 0));
    EXPECT_EQ(made->getTitleText(), "OK");
    EXPECT_FLOAT_EQ(made->getTitleFontSize(), 12);
    EXPECT_TRUE(controltest::sameColor(made->getTitleColor(), ccWHITE)) << "the label's own colour";
    // The tint reaches the title through the displayed colour, which is what gets drawn. Code
    // reading `getTitleColor` does not see it.
    EXPECT_TRUE(controltest::sameColor(made->getTitleRenderer()->getDisplayedColor(), ccc3(255, 0, 0)));

    made->setAnchorPoint(CCPointZero);
    // The title sits at the button's middle seen from the anchor: (0.5 - 0) * 40 = 20 across and
    // 0.5 * 20 = 10 up.
    EXPECT_FLOAT_EQ(made->getTitleRenderer()->getPosition().x, 20);
    EXPECT_FLOAT_EQ(made->getTitleRenderer()->getPosition().y, 10);
    EXPECT_FLOAT_EQ(made->getNormalRenderer()->getAnchorPoint().x, 0);
    made->setSize(CCSize(80, 40));
    EXPECT_FLOAT_EQ(made->getTitleRenderer()->getPosition().x, 20) << "a size change alone";
    // The new size counts from here on: (0.5 - 0) * 80 = 40.
    made->loadTextureNormal(normal.c_str());
    EXPECT_FLOAT_EQ(made->getTitleRenderer()->getPosition().x, 40) << "a load passes through the anchor";

    // The clone's title shows the same tint.
    made->setPressedActionEnabled(true);
    Button *copy = dynamic_cast<Button *>(made->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTitleText(), "OK");
    EXPECT_TRUE(controltest::sameColor(copy->getTitleRenderer()->getDisplayedColor(), ccc3(255, 0, 0)));
    EXPECT_TRUE(copy->isPressedActionEnabled());
    // The content size is the image's 100 x 50 while the size is 80 x 40, hence the scale of 80 /
    // 100 = 0.8 on the next line.
    EXPECT_TRUE(near(copy->getContentSize(), CCSize(100, 50)));
    EXPECT_TRUE(scaled(copy->getNormalRenderer(), 0.8f, 0.8f));
}

TEST_F(ButtonTest, ImagesThatDoNotLoadChangeNothing)
{
    Button *made = button();
    made->loadTextureNormal(normal.c_str());
    // Kept to compare by identity afterwards: a reload, even of an equal image, could give another
    // texture.
    CCTexture2D *texture = static_cast<CCSprite *>(made->getNormalRenderer())->getTexture();
    // The cast gives the list one element type; a bare `nullptr` among string literals would not
    // compile here.
    for (const char *name : {static_cast<const char *>(nullptr), "", "missing.png"}) {
        made->loadTextureNormal(name);
        made->loadTexturePressed(name);
        made->loadTextureDisabled(name);
    }
    made->loadTexturePressed("no-such-frame", UI_TEX_TYPE_PLIST);
    EXPECT_EQ(static_cast<CCSprite *>(made->getNormalRenderer())->getTexture(), texture);
    EXPECT_TRUE(near(made->getContentSize(), CCSize(100, 50)));
    // Still no pressed image: pressing grows the normal one.
    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    // The normal image growing at once is the sign of a button without a pressed image, so the
    // failed loads were not counted as loaded.
    EXPECT_TRUE(scaled(made->getNormalRenderer(), 2.1f, 2.1f));
    touch(CCTOUCHENDED, CCPoint(60, 40));
    // The clone loads only what loaded.
    Button *copy = dynamic_cast<Button *>(made->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(near(copy->getContentSize(), CCSize(100, 50)));

    // An image with a zero side is shown at scale 1.
    CCTexture2D *image = CCTextureCache::sharedTextureCache()->addImage(normal.c_str());
    // Fitting this frame would divide 200 by a width of 0. The height of 10 could be fitted, but
    // one zero side is enough to leave both axes at 1.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        CCSpriteFrame::createWithTexture(image, CCRect(0, 0, 0, 10)), "zero-width-frame");
    made->loadTextureDisabled("zero-width-frame", UI_TEX_TYPE_PLIST);
    EXPECT_TRUE(scaled(made->getDisabledRenderer(), 1, 1));
}

// Adds nothing to the fixture, but gives the drawing test a suite name of its own, so a test
// filter can pick it out.
class ButtonRenderTest : public ButtonTest
{
};

TEST_F(ButtonRenderTest, TheThreeLooks)
{
    Button *made = button(CCSize(60, 30));
    made->loadTextures(normal.c_str(), pressed.c_str(), disabled.c_str());
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/button_normal.png", 2));
    // The 60 x 30 button covers x 30 to 90 and y 25 to 55, so this point lies 5 pixels inside a
    // corner and shows that quadrant's red.
    EXPECT_EQ(pixelAt(35, 30), controltest::Rgba({255, 0, 0, 255}));

    made->setPressedActionEnabled(true);
    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    // The zoom must be over before the capture. The pixel checked at x 28 lies outside the
    // unzoomed button, which starts at x 30, so it has the pressed colour only if the image really
    // grew.
    frames(0.1);
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/button_pressed.png", 2));
    // Zoomed to 1.1: 66 x 33, reaching x 27.
    EXPECT_EQ(pixelAt(28, 40), controltest::Rgba({200, 100, 0, 255}));
    touch(CCTOUCHENDED, CCPoint(60, 40));

    // The touch has ended by now, so the disabled look is taken from a button at rest.
    made->setBright(false);
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/button_disabled.png", 2));
    EXPECT_EQ(pixelAt(60, 40), controltest::Rgba({90, 90, 90, 255}));
}

} // namespace
