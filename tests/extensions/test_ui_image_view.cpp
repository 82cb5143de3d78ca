// The image view: plain and nine-slice images, content adapt while nine-slice, texture rectangles,
// flips, refusals, the clone, and a golden of a texture rectangle.
#include "Studio/GUI/UIWidgets/ImageView.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "sprite_nodes/CCSprite.h"
#include "support/ImageCompare.h"

using namespace tern2d;
using namespace tern2d::ui;
using tern2d::extension::CCScale9Sprite;

namespace {

// Drives an image view through its public setters and reads the result from its renderer node, or
// from pixels for the texture rectangle. SetUp writes one 20 x 10 image that all tests share, and
// the sizes and scales expected below derive from those numbers. The renderer is a CCSprite for a
// plain image and a CCScale9Sprite for a nine-slice one, so a pointer from getVirtualRenderer()
// has to be fetched again after setScale9Enabled.
class ImageViewTest : public uitest::UiSceneTest
{
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        image = uitest::writeQuadrants(scratch, "quadrants.png", 20, 10);
    }

    // The view is added to the group, so it is part of the drawn scene; its position (60, 40) is
    // the point the pixel checks are built around.
    ImageView *view()
    {
        ImageView *made = ImageView::create();
        made->loadTexture(image.c_str());
        made->setPosition(CCPoint(60, 40));
        group->addWidget(made);
        return made;
    }

    controltest::ScratchDir scratch{"ui-image-view"};
    std::string image;
};

TEST_F(ImageViewTest, ANewImageViewFollowsItsImageAndTakesNoTouches)
{
    ImageView *made = ImageView::create();
    EXPECT_FALSE(made->isTouchEnabled());
    EXPECT_TRUE(made->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(made->getDescription(), "ImageView");
    EXPECT_EQ(made->getVirtualRenderer()->getZOrder(), -1);
    made->loadTexture(image.c_str());
    EXPECT_FLOAT_EQ(made->getSize().width, 20);
    EXPECT_FLOAT_EQ(made->getContentSize().height, 10);

    // Content adapt has to be off before setSize, so that the given size counts and the sprite is
    // stretched to it: 60 / 20 = 3 across and 20 / 10 = 2 up.
    made->ignoreContentAdaptWithSize(false);
    made->setSize(CCSize(60, 20));
    EXPECT_FLOAT_EQ(made->getVirtualRenderer()->getScaleX(), 3);
    EXPECT_FLOAT_EQ(made->getVirtualRenderer()->getScaleY(), 2);
    made->setFlipX(true);
    EXPECT_TRUE(static_cast<CCSprite *>(made->getVirtualRenderer())->isFlipX());
}

TEST_F(ImageViewTest, NineSliceRefusesContentAdaptAndOffRestoresItAndTheImage)
{
    ImageView *made = view();
    // Set while the image is still plain; the insets must be stored and handed to the nine-slice
    // sprite once it is switched on.
    made->setCapInsets(CCRect(4, 2, 12, 6));
    made->setScale9Enabled(true);
    CCScale9Sprite *sliced = dynamic_cast<CCScale9Sprite *>(made->getVirtualRenderer());
    ASSERT_NE(sliced, nullptr);
    EXPECT_FALSE(made->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(sliced->getCapInsets().equals(CCRect(4, 2, 12, 6)));
    made->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(made->isIgnoreContentAdaptWithSize());
    made->setSize(CCSize(50, 30));
    EXPECT_FLOAT_EQ(sliced->getContentSize().width, 50);
    made->setFlipY(true);
    // On the nine-slice sprite a flip shows as a negative scale, where the plain sprite has a flip
    // flag.
    EXPECT_FLOAT_EQ(sliced->getScaleY(), -1);

    // setTextureRect changes nothing on a nine-slice image.
    made->setTextureRect(CCRect(0, 0, 5, 5));
    EXPECT_FLOAT_EQ(sliced->getContentSize().width, 50);
    EXPECT_FLOAT_EQ(sliced->getOriginalSize().width, 20);

    made->setScale9Enabled(false);
    // The setting from before nine-slice comes back, and with it the image's own 20 x 10 in place
    // of the 50 x 30 set meanwhile.
    EXPECT_TRUE(made->isIgnoreContentAdaptWithSize());
    CCSprite *plain = dynamic_cast<CCSprite *>(made->getVirtualRenderer());
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->getContentSize().width, 20);
    EXPECT_FLOAT_EQ(made->getSize().width, 20);

    // The clone takes nine-slice, image and insets.
    made->setScale9Enabled(true);
    ImageView *copy = dynamic_cast<ImageView *>(made->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_TRUE(copy->getCapInsets().equals(CCRect(4, 2, 12, 6)));
    EXPECT_FLOAT_EQ(copy->getContentSize().width, 20);
    copy->setScale9Enabled(false);
    EXPECT_TRUE(copy->isIgnoreContentAdaptWithSize()) << "the source's earlier setting";
}

TEST_F(ImageViewTest, ImagesThatDoNotLoadChangeNothing)
{
    ImageView *made = view();
    CCTexture2D *texture = static_cast<CCSprite *>(made->getVirtualRenderer())->getTexture();
    // The cast gives the null entry the same type as the literals; a bare nullptr would keep the
    // compiler from deducing one element type for the list.
    for (const char *name : {static_cast<const char *>(nullptr), "", "missing.png"}) {
        made->loadTexture(name);
    }
    made->loadTexture("no-such-frame", UI_TEX_TYPE_PLIST);
    EXPECT_EQ(static_cast<CCSprite *>(made->getVirtualRenderer())->getTexture(), texture);
    EXPECT_FLOAT_EQ(made->getSize().width, 20);
}

TEST_F(ImageViewTest, ATextureRectangleShowsThatPartOfTheImage)
{
    ImageView *made = view();
    made->setScale(2);
    // The top-right quadrant, in the texture's orientation.
    made->setTextureRect(CCRect(10, 0, 10, 5));
    frame();
    EXPECT_EQ(pixelAt(60, 40), controltest::Rgba({0, 255, 0, 255}));
    // The 10 x 5 rectangle at scale 2 covers 20 x 10 around (60, 40), that is x 50 to 70 and y 35
    // to 45. This point is just inside a corner and the next one, at x 49, just outside the left
    // edge.
    EXPECT_EQ(pixelAt(51, 36), controltest::Rgba({0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(49, 40), controltest::Rgba({0, 0, 0, 255}));
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/image_view_rect.png", 2));
}

} // namespace
