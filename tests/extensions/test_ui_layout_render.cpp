// Panels drawn: solid, gradient, image and nine-slice backgrounds, stencil and scissor clipping alone and
// nested in each other or in the engine's clipping node, a framebuffer without stencil, and the GL state
// a clipped draw leaves behind. Goldens use a tolerance of 2 per channel (llvmpipe is deterministic; the
// margin only absorbs rounding in the gradient).
#include "Studio/GUI/Layouts/Layout.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "draw_nodes/CCDrawNode.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "misc_nodes/CCClippingNode.h"
#include "misc_nodes/CCRenderTexture.h"
#include "platform/CCImage.h"
#include "support/ImageCompare.h"

using namespace tern2d;
using namespace tern2d::ui;

namespace {

using Rgba = std::array<uint8_t, 4>;

const Rgba kBlack = {0, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};
const Rgba kRed = {255, 0, 0, 255};

class LayoutRenderTest : public controltest::ControlSceneTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {96, 48}; }

    // A pixel in GL coordinates (origin bottom-left).
    Rgba glPixel(int x, int y) const { return pixelAt(x, surfaceSize().second - 1 - y); }

    // A panel of `rect` under `parent` (the scene when null).
    Layout *panelAt(CCRect rect, CCNode *parent = nullptr)
    {
        Layout *layout = Layout::create();
        layout->setSize(rect.size);
        layout->setPosition(rect.origin);
        CCNode *holder = parent ? parent : static_cast<CCNode *>(scene);
        holder->addChild(layout);
        return layout;
    }

    // A panel filled with one opaque colour.
    Layout *solidAt(CCRect rect, ccColor3B colour, CCNode *parent = nullptr)
    {
        Layout *layout = panelAt(rect, parent);
        layout->setBackGroundColorType(LAYOUT_COLOR_SOLID);
        layout->setBackGroundColor(colour);
        return layout;
    }

    // A clipping panel of `rect`, clipping as `type`.
    Layout *clipAt(CCRect rect, LayoutClippingType type, CCNode *parent = nullptr)
    {
        Layout *layout = panelAt(rect, parent);
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        return layout;
    }

    controltest::ScratchDir scratch{"ui-layout-render"};
};

TEST_F(LayoutRenderTest, SolidGradientImageAndNineSliceBackgrounds)
{
    const std::string image = uitest::writeQuadrants(scratch, "quadrants.png", 20, 10);
    Layout *solid = panelAt(CCRect(4, 26, 40, 20));
    solid->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    solid->setBackGroundColor(ccc3(30, 160, 90));

    Layout *gradient = panelAt(CCRect(52, 26, 40, 20));
    gradient->setBackGroundColor(ccc3(255, 0, 0), ccc3(0, 0, 255));
    gradient->setBackGroundColorVector(CCPoint(1, 0));
    gradient->setBackGroundColorType(LAYOUT_COLOR_GRADIENT);

    Layout *plain = panelAt(CCRect(4, 2, 40, 20));
    plain->setBackGroundImage(image.c_str());

    Layout *sliced = panelAt(CCRect(52, 2, 40, 20));
    sliced->setBackGroundImageScale9Enabled(true);
    sliced->setBackGroundImage(image.c_str());
    sliced->setBackGroundImageCapInsets(CCRect(4, 2, 12, 6));
    frame();

    EXPECT_EQ(glPixel(20, 36), Rgba({30, 160, 90, 255}));
    EXPECT_GT(glPixel(54, 36)[0], 200);
    EXPECT_GT(glPixel(90, 36)[2], 200);
    // The plain image keeps its size, centred: quadrants over (14..34, 7..17).
    EXPECT_EQ(glPixel(16, 15), kRed);
    EXPECT_EQ(glPixel(32, 8), Rgba({255, 255, 0, 255}));
    EXPECT_EQ(glPixel(12, 12), kBlack);
    // The nine-slice image fills its panel.
    EXPECT_EQ(glPixel(53, 20), kRed);
    EXPECT_EQ(glPixel(90, 3), Rgba({255, 255, 0, 255}));
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/layout_backgrounds.png", 2));
}

TEST_F(LayoutRenderTest, StencilPanelsCutTheirChildrenToTheIntersection)
{
    // One panel cutting a larger child.
    Layout *single = clipAt(CCRect(4, 8, 30, 30), LAYOUT_CLIPPING_STENCIL);
    solidAt(CCRect(-10, -10, 50, 50), ccc3(0, 255, 0), single);

    // Nested: the inner one's child shows only where both panels are.
    Layout *outer = clipAt(CCRect(44, 4, 40, 30), LAYOUT_CLIPPING_STENCIL);
    Layout *inner = clipAt(CCRect(20, 10, 40, 30), LAYOUT_CLIPPING_STENCIL, outer);
    solidAt(CCRect(-40, -40, 120, 120), ccc3(0, 0, 255), inner);
    frame();

    EXPECT_EQ(glPixel(5, 9), kGreen);
    EXPECT_EQ(glPixel(32, 36), kGreen);
    EXPECT_EQ(glPixel(36, 20), kBlack);
    EXPECT_EQ(glPixel(20, 40), kBlack);
    EXPECT_EQ(glPixel(66, 16), kBlue);
    EXPECT_EQ(glPixel(82, 32), kBlue);
    EXPECT_EQ(glPixel(60, 20), kBlack) << "in the outer panel only";
    EXPECT_EQ(glPixel(88, 20), kBlack) << "in the inner panel only";
    EXPECT_EQ(glPixel(66, 36), kBlack) << "in the inner panel only";
    EXPECT_EQ(CCClippingNode::getStencilLayer(), -1);
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/layout_stencil.png", 2));
}

TEST_F(LayoutRenderTest, ScissorPanelsAreCutToTheEnclosingClippingPanel)
{
    // A scissor panel inside a stencil panel.
    Layout *stencil = clipAt(CCRect(4, 4, 30, 30), LAYOUT_CLIPPING_STENCIL);
    Layout *scissor = clipAt(CCRect(15, 15, 40, 40), LAYOUT_CLIPPING_SCISSOR, stencil);
    solidAt(CCRect(-30, -30, 100, 100), ccc3(0, 255, 0), scissor);

    // A scissor panel inside a scissor panel, and a sibling drawn after it: the sibling is cut to the
    // outer panel, not to the inner one, and the outer one switches the test off at the end.
    Layout *outer = clipAt(CCRect(44, 4, 40, 40), LAYOUT_CLIPPING_SCISSOR);
    Layout *inner = clipAt(CCRect(0, 0, 15, 15), LAYOUT_CLIPPING_SCISSOR, outer);
    solidAt(CCRect(-20, -20, 100, 100), ccc3(255, 0, 0), inner);
    Layout *later = solidAt(CCRect(20, 20, 40, 40), ccc3(0, 0, 255), outer);
    later->setZOrder(1);
    frame();

    EXPECT_EQ(glPixel(20, 20), kGreen);
    EXPECT_EQ(glPixel(32, 32), kGreen);
    EXPECT_EQ(glPixel(17, 20), kBlack) << "left of the scissor panel";
    EXPECT_EQ(glPixel(36, 30), kBlack) << "right of the stencil panel";
    EXPECT_EQ(glPixel(46, 6), kRed);
    EXPECT_EQ(glPixel(60, 10), kBlack) << "outside the inner panel";
    EXPECT_EQ(glPixel(80, 40), kBlue) << "the later sibling inside the outer panel";
    EXPECT_EQ(glPixel(86, 40), kBlack) << "the later sibling outside the outer panel";
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/layout_scissor.png", 2));
}

// DECISIONS D32, first half: a scissor panel cuts where its stencil twin does, on the panel's own area
// whatever its anchor (an anchor term in the rectangle would move the scissor half a panel to the left
// and down).
TEST_F(LayoutRenderTest, ScissorAndStencilCutThePanelsOwnAreaWhateverTheAnchor)
{
    // 30 x 20 panels anchored at their centres (24, 24) and (72, 24): each covers x -15..+15, y 14..34.
    const LayoutClippingType types[] = {LAYOUT_CLIPPING_SCISSOR, LAYOUT_CLIPPING_STENCIL};
    const int centres[] = {24, 72};
    for (int k = 0; k < 2; ++k) {
        Layout *clip = clipAt(CCRect(centres[k], 24, 30, 20), types[k]);
        clip->setAnchorPoint(CCPoint(0.5f, 0.5f));
        solidAt(CCRect(-20, -20, 70, 60), ccc3(0, 255, 0), clip);
    }
    frame();

    // The stencil's rectangle has a soft edge half a pixel wide, so the probes outside keep two pixels off.
    for (const int x : centres) {
        SCOPED_TRACE(x);
        EXPECT_EQ(glPixel(x - 14, 15), kGreen) << "bottom-left corner";
        EXPECT_EQ(glPixel(x + 13, 32), kGreen) << "top-right corner";
        EXPECT_EQ(glPixel(x - 17, 24), kBlack);
        EXPECT_EQ(glPixel(x + 16, 24), kBlack);
        EXPECT_EQ(glPixel(x, 12), kBlack);
        EXPECT_EQ(glPixel(x, 35), kBlack);
    }
}

// DECISIONS D32, second half: the clipping parent is found afresh at each computation. A scissor panel
// taken out of a clipping panel that lives on is no longer cut to it.
TEST_F(LayoutRenderTest, APanelMovedOutOfItsClippingPanelIsNoLongerCutByIt)
{
    Layout *outer = clipAt(CCRect(4, 4, 20, 20), LAYOUT_CLIPPING_SCISSOR);
    Layout *inner = clipAt(CCRect(10, 10, 30, 30), LAYOUT_CLIPPING_SCISSOR, outer);
    solidAt(CCRect(-10, -10, 60, 60), ccc3(255, 0, 0), inner);
    frame();
    EXPECT_EQ(glPixel(20, 20), kRed);
    EXPECT_EQ(glPixel(30, 30), kBlack) << "cut to the outer panel";

    inner->retain();
    inner->removeFromParent();
    inner->setPosition(CCPoint(50, 10)); // covers 50..80, 10..40, away from the outer panel
    scene->addChild(inner);
    inner->release();
    frame();
    EXPECT_EQ(glPixel(51, 11), kRed);
    EXPECT_EQ(glPixel(78, 38), kRed);
    EXPECT_EQ(glPixel(82, 20), kBlack) << "still cut to its own area";
    EXPECT_EQ(outer->getParent(), scene) << "the old clipping panel lives on";
}

// The engine's clipping node and a stencil panel share the stencil layers: nested either way, the inner
// one takes the next bit and the content shows only in the intersection.
TEST_F(LayoutRenderTest, ClippingNodesAndStencilPanelsNestInEachOther)
{
    auto stencilRect = [](CCRect rect) {
        CCDrawNode *node = CCDrawNode::create();
        const CCPoint corners[4] = {rect.origin, CCPoint(rect.getMaxX(), rect.getMinY()),
                                    CCPoint(rect.getMaxX(), rect.getMaxY()), CCPoint(rect.getMinX(), rect.getMaxY())};
        node->drawPolygon(corners, 4, ccc4f(1, 1, 1, 1), 0, ccc4f(0, 0, 0, 0));
        return node;
    };
    // A clipping node (x 10..40) inside a stencil panel (x 4..30).
    Layout *panelOutside = clipAt(CCRect(4, 4, 26, 30), LAYOUT_CLIPPING_STENCIL);
    CCClippingNode *nodeInside = CCClippingNode::create(stencilRect(CCRect(6, 0, 30, 40)));
    panelOutside->addNode(nodeInside);
    solidAt(CCRect(-20, -20, 100, 100), ccc3(0, 255, 0), nodeInside);

    // A stencil panel (x 60..90) inside a clipping node (x 50..75).
    CCClippingNode *nodeOutside = CCClippingNode::create(stencilRect(CCRect(50, 4, 25, 30)));
    scene->addChild(nodeOutside);
    Layout *panelInside = clipAt(CCRect(60, 4, 30, 30), LAYOUT_CLIPPING_STENCIL, nodeOutside);
    solidAt(CCRect(-60, -20, 200, 100), ccc3(0, 0, 255), panelInside);
    frame();

    EXPECT_EQ(glPixel(20, 20), kGreen);
    EXPECT_EQ(glPixel(7, 20), kBlack) << "in the panel only";
    EXPECT_EQ(glPixel(34, 20), kBlack) << "in the clipping node only";
    EXPECT_EQ(glPixel(66, 20), kBlue);
    EXPECT_EQ(glPixel(55, 20), kBlack) << "in the clipping node only";
    EXPECT_EQ(glPixel(80, 20), kBlack) << "in the panel only";
    EXPECT_EQ(CCClippingNode::getStencilLayer(), -1);
}

// Into a render texture made without a stencil buffer the panel draws its content unclipped, instead of
// painting its stencil rectangle over it.
TEST_F(LayoutRenderTest, IntoAFramebufferWithoutStencilAPanelDrawsUnclipped)
{
    Layout *clip = Layout::create();
    clip->setSize(CCSize(8, 8));
    clip->setClippingEnabled(true);
    Layout *content = Layout::create();
    content->setSize(CCSize(12, 12));
    content->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    content->setBackGroundColor(ccc3(255, 0, 0));
    clip->addChild(content);

    struct Case
    {
        GLuint depthStencil;
        Rgba outside;
    } cases[] = {{0, kRed}, {GL_DEPTH24_STENCIL8_OES, kBlack}};
    for (const Case &c : cases) {
        CCRenderTexture *texture = CCRenderTexture::create(16, 16, kCCTexture2DPixelFormat_RGBA8888, c.depthStencil);
        ASSERT_NE(texture, nullptr);
        texture->beginWithClear(0, 0, 0, 1, 0, 0);
        clip->visit();
        texture->end();
        CCImage *image = texture->newCCImage(false);
        ASSERT_NE(image, nullptr);
        const unsigned char *inside = image->getData() + (2 * 16 + 2) * 4;
        const unsigned char *outside = image->getData() + (10 * 16 + 10) * 4;
        EXPECT_EQ(Rgba({inside[0], inside[1], inside[2], inside[3]}), kRed);
        EXPECT_EQ(Rgba({outside[0], outside[1], outside[2], outside[3]}), c.outside) << c.depthStencil;
        image->release();
    }
}

TEST_F(LayoutRenderTest, TheStencilAndDepthStateIsPutBackExactly)
{
    Layout *clip = clipAt(CCRect(0, 0, 8, 8), LAYOUT_CLIPPING_STENCIL);
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_LESS, 5, 0x0F);
    glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
    glStencilMask(0xF0);
    glDepthMask(GL_TRUE);
    clip->visit();

    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    const std::pair<GLenum, GLint> expected[] = {
        {GL_STENCIL_FUNC, GL_LESS},          {GL_STENCIL_REF, 5},
        {GL_STENCIL_VALUE_MASK, 0x0F},       {GL_STENCIL_FAIL, GL_INCR},
        {GL_STENCIL_PASS_DEPTH_FAIL, GL_DECR}, {GL_STENCIL_PASS_DEPTH_PASS, GL_INVERT},
        {GL_STENCIL_WRITEMASK, 0xF0},
    };
    for (const auto &e : expected) {
        GLint value = 0;
        glGetIntegerv(e.first, &value);
        EXPECT_EQ(value, e.second) << std::hex << e.first;
    }
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_TRUE(depthWrite);
    EXPECT_EQ(CCClippingNode::getStencilLayer(), -1);

    glEnable(GL_STENCIL_TEST);
    clip->visit();
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0xFF);
}

} // namespace
