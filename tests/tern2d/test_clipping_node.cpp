/*
 * Draws clipping nodes into a small view and reads back single pixels to see what was clipped.
 * Most tests build a node with clipped(), which puts a red rectangle behind a stencil, pass it to
 * render(), which clears the buffers and visits the node, and then compare glPixel() with red for
 * a child that shows or black for the clear colour. Others draw into render textures with and
 * without a stencil buffer, compare the GL stencil state before and after a visit, or follow the
 * stencil node through enter, exit and replacement.
 */
#include "misc_nodes/CCClippingNode.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "CCDirector.h"
#include "draw_nodes/CCDrawNode.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "misc_nodes/CCRenderTexture.h"
#include "platform/CCImage.h"
#include "sprite_nodes/CCSprite.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

namespace {

using Pixel = std::array<uint8_t, 4>;

const Pixel kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255};

// Fills a rectangle of its own space with a colour.
class RectNode : public CCNode
{
public:
    static RectNode *create(const CCRect &rect, const ccColor4F &color = ccc4f(1, 0, 0, 1))
    {
        // The new node is handed to the autorelease pool, so callers own no reference and can pass
        // the result straight to addChild() or to a clipping node.
        RectNode *node = new RectNode();
        node->init();
        node->m_rect = rect;
        node->m_color = color;
        node->autorelease();
        return node;
    }
    void draw() override
    {
        // The far corner is origin plus size, so an origin of 16 and a width of 32 fill pixels 16
        // to 47, and 48 is the first one outside.
        ccDrawSolidRect(m_rect.origin, CCPoint(m_rect.getMaxX(), m_rect.getMaxY()), m_color);
    }

private:
    CCRect m_rect;
    ccColor4F m_color;
};

// A clipping node around a red rectangle covering `content`.
CCClippingNode *clipped(CCNode *stencil, const CCRect &content = CCRect(0, 0, 64, 64))
{
    // The stencil may be null, which one of the tests uses. The red child defaults to the full
    // view, so with that default a black pixel means it was clipped.
    CCClippingNode *clip = CCClippingNode::create(stencil);
    clip->addChild(RectNode::create(content));
    return clip;
}

CCDrawNode *circle(const CCPoint &centre, float radius, const ccColor4F &color = ccc4f(0, 1, 0, 1))
{
    std::vector<CCPoint> points;
    for (int i = 0; i < 64; ++i) {
        // Steps through a full turn of 2 pi in 64 parts, starting on the right: i = 16 gives a
        // quarter turn and the topmost point. For a radius of 12 the flat edges lie less than 0.02
        // pixels inside the true circle.
        const float a = i * 6.2831853f / 64;
        points.push_back(CCPoint(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)));
    }
    CCDrawNode *node = CCDrawNode::create();
    // The border has width 0 and a transparent colour, so the shape of the stencil comes from the
    // filled polygon alone.
    node->drawPolygon(points.data(), static_cast<unsigned int>(points.size()), color, 0, ccc4f(0, 0, 0, 0));
    return node;
}

// A 64 x 64 view (RGBA8, depth 24, stencil 8) given to the director with the 2D projection.
class ClippingNodeTest : public testsupport::HeadlessDirectorTest
{
protected:
    static constexpr int kSide = 64;

    // Clears colour, depth and the whole stencil, visits the node and waits for the pixels.
    void render(CCNode *node)
    {
        glClearColor(0, 0, 0, 1);
        glClearStencil(0);
        // glClear obeys the write masks, so a node that left a stencil or depth mask altered would
        // also spoil the next render() in the same test.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        node->visit();
        glFinish();
    }

    // The tests count y from the bottom as GL does, while pixelAt() counts rows from the top: y =
    // 0 becomes row 63.
    Pixel glPixel(int x, int y) const { return pixelAt(x, kSide - 1 - y); }
};

// ---- Clipping ------------------------------------------------------------------------------------------------

TEST_F(ClippingNodeTest, ChildrenShowOnlyInsideTheStencilAndTheStencilItselfIsNotDrawn)
{
    CCClippingNode *clip = clipped(RectNode::create(CCRect(16, 16, 32, 32), ccc4f(0, 1, 0, 1)));
    EXPECT_FALSE(clip->isInverted());
    // The counter keeps running across draws, so only the difference around render() says how many
    // this node caused.
    const unsigned int draws = g_uNumberOfDraws;
    render(clip);
    EXPECT_EQ(g_uNumberOfDraws - draws, 3u) << "layer reset, stencil, child";
    // The stencil covers 16 to 47 on both axes. Both corner pixels are checked together with the
    // first pixels beyond the edges, 15 and 48, so a shift by one pixel fails.
    EXPECT_EQ(glPixel(16, 16), kRed);
    EXPECT_EQ(glPixel(47, 47), kRed);
    EXPECT_EQ(glPixel(32, 32), kRed);
    EXPECT_EQ(glPixel(15, 32), kBlack);
    EXPECT_EQ(glPixel(48, 32), kBlack);
    EXPECT_EQ(glPixel(32, 15), kBlack);
    EXPECT_EQ(glPixel(2, 2), kBlack);
}

TEST_F(ClippingNodeTest, AnInvertedCircleLeavesAHole)
{
    CCClippingNode *clip = clipped(circle(CCPoint(32, 32), 12));
    clip->setInverted(true);
    render(clip);
    // Distances from the centre (32, 32) decide the colours: (40, 36) is about 9 away and (32, 22)
    // is 10, both within the radius of 12 and so in the hole, while (32, 46) is 14 away and keeps
    // its red.
    EXPECT_EQ(glPixel(32, 32), kBlack);
    EXPECT_EQ(glPixel(40, 36), kBlack);
    EXPECT_EQ(glPixel(32, 22), kBlack);
    EXPECT_EQ(glPixel(32, 46), kRed);
    EXPECT_EQ(glPixel(45, 45), kRed);
    EXPECT_EQ(glPixel(0, 0), kRed);
    EXPECT_EQ(glPixel(63, 63), kRed);
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "clipping/inverted_circle.png", 0));
}

TEST_F(ClippingNodeTest, TheStencilIsDrawnInTheClippingNodesSpace)
{
    // Moved by (20, 10): the stencil's square lands on 20..36 x 10..26, and so does the clipped child.
    CCClippingNode *clip = clipped(RectNode::create(CCRect(0, 0, 16, 16)), CCRect(-20, -10, 64, 64));
    // The child's rectangle starts at (-20, -10), so after the move it fills the whole view and
    // any black comes from the stencil. A stencil drawn without the node's transform would cover 0
    // to 16 and leave (21, 11) black.
    clip->setPosition(CCPoint(20, 10));
    render(clip);
    EXPECT_EQ(glPixel(21, 11), kRed);
    EXPECT_EQ(glPixel(35, 25), kRed);
    EXPECT_EQ(glPixel(19, 11), kBlack);
    EXPECT_EQ(glPixel(21, 27), kBlack);
}

TEST_F(ClippingNodeTest, AnInvertedNodeUnderAMovedParentStillCoversTheWholeScreen)
{
    // The parent halves and shifts everything: the bit must still be set outside the parent's window.
    CCNode *parent = CCNode::create();
    parent->setPosition(CCPoint(20, 20));
    parent->setScale(0.5f);
    // With the parent's scale and offset the stencil square 0 to 20 lands on 20 to 30, and the
    // child, -200 to 300, spans -80 to 170 and so covers the view. That is why (25, 25) is the
    // hole and (31, 31) is already outside it.
    CCClippingNode *clip = clipped(RectNode::create(CCRect(0, 0, 20, 20)), CCRect(-200, -200, 500, 500));
    clip->setInverted(true);
    parent->addChild(clip);
    render(parent);
    EXPECT_EQ(glPixel(5, 5), kRed);
    EXPECT_EQ(glPixel(60, 60), kRed);
    EXPECT_EQ(glPixel(25, 25), kBlack);
    EXPECT_EQ(glPixel(31, 31), kRed);
}

TEST_F(ClippingNodeTest, NestedClippingNodesIntersect)
{
    // The outer stencil keeps x below 40 and the inner one x from 24 up, which leaves 24 to 39 for
    // the red child. Of the black pixels, x = 20 fails the inner test and x = 44 the outer one.
    CCClippingNode *outer = CCClippingNode::create(RectNode::create(CCRect(0, 0, 40, 64)));
    CCClippingNode *inner = clipped(RectNode::create(CCRect(24, 0, 40, 64)));
    outer->addChild(inner);
    // A sibling drawn after the inner node is clipped by the outer stencil alone.
    outer->addChild(RectNode::create(CCRect(0, 0, 64, 8), ccc4f(0, 0, 1, 1)));
    render(outer);
    EXPECT_EQ(glPixel(30, 32), kRed);
    EXPECT_EQ(glPixel(20, 32), kBlack);
    EXPECT_EQ(glPixel(44, 32), kBlack);
    // Blue at x = 4 lies outside the inner stencil, so it shows that the inner node's test was
    // undone before the sibling was drawn. The black pixel at x = 50 shows that the outer test was
    // still in force.
    EXPECT_EQ(glPixel(4, 4), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(glPixel(50, 4), kBlack);
}

TEST_F(ClippingNodeTest, TheNinthNestedNodeFindsNoBitLeftAndDrawsUnclipped)
{
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    // The case depends on exactly eight stencil bits, one for each nesting level. With another
    // count the ninth node would not be the first to run out, so the test stops here.
    ASSERT_EQ(bits, 8);

    // Levels 0 to 7: x < 32, six full screens, y < 48. Level 8: a small square that cannot clip.
    std::vector<CCRect> stencils = {CCRect(0, 0, 32, 64)};
    for (int i = 1; i <= 6; ++i)
        stencils.push_back(CCRect(0, 0, 64, 64));
    stencils.push_back(CCRect(0, 0, 64, 48));
    // Were this level able to clip, it would blacken everything beyond 8 x 8, including the pixel
    // (20, 40) checked below.
    stencils.push_back(CCRect(0, 0, 8, 8));

    CCNode *root = CCNode::create();
    CCNode *parent = root;
    for (const CCRect &r : stencils) {
        CCClippingNode *clip = CCClippingNode::create(RectNode::create(r));
        parent->addChild(clip);
        // Each clipping node becomes the parent of the next, so all nine are open at the moment
        // the red rectangle is drawn.
        parent = clip;
    }
    parent->addChild(RectNode::create(CCRect(0, 0, 64, 64)));
    render(root);
    EXPECT_EQ(glPixel(20, 40), kRed) << "outside the ninth stencil";
    EXPECT_EQ(glPixel(4, 4), kRed);
    EXPECT_EQ(glPixel(20, 56), kBlack) << "the eighth clips";
    EXPECT_EQ(glPixel(50, 20), kBlack) << "the first clips";

    // The layer count is back at the start: a lone clipping node clips with bit 0 again.
    render(clipped(RectNode::create(CCRect(0, 0, 8, 8))));
    EXPECT_EQ(glPixel(4, 4), kRed);
    EXPECT_EQ(glPixel(20, 20), kBlack);
}

TEST_F(ClippingNodeTest, WithoutAVisibleStencilNothingOrEverythingShows)
{
    struct Case
    {
        bool hasStencil;
        bool inverted;
        Pixel expected;
    };
    // A missing stencil and an invisible one both mark no pixel. Nothing then counts as inside, so
    // the normal node hides its child everywhere and the inverted one shows it everywhere.
    const Case cases[] = {
        {false, false, kBlack},
        {false, true, kRed},
        {true, false, kBlack},
        {true, true, kRed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "stencil " << c.hasStencil << ", inverted " << c.inverted);
        CCNode *stencil = nullptr;
        if (c.hasStencil) {
            stencil = RectNode::create(CCRect(0, 0, 64, 64));
            stencil->setVisible(false);
        }
        CCClippingNode *clip = clipped(stencil);
        clip->setInverted(c.inverted);
        render(clip);
        EXPECT_EQ(glPixel(32, 32), c.expected);
    }
}

TEST_F(ClippingNodeTest, TransparentStencilPixelsClipLikeOpaqueOnes)
{
    CCTexture2D *texture = new CCTexture2D();
    // Sixteen zero bytes make four fully transparent pixels. The stencil has to take its shape
    // from the area the sprite covers, not from its alpha.
    const std::vector<unsigned char> clear(2 * 2 * 4, 0);
    ASSERT_TRUE(texture->initWithData(clear.data(), kCCTexture2DPixelFormat_RGBA8888, 2, 2, CCSize(2, 2)));
    CCSprite *sprite = CCSprite::createWithTexture(texture);
    texture->release();
    // Scaled by 8, the 2 x 2 sprite becomes 16 x 16 around (32, 32) and covers 24 to 40, so (25,
    // 25) and (38, 38) are inside and (20, 32) is not.
    sprite->setScale(8);
    sprite->setPosition(CCPoint(32, 32));
    render(clipped(sprite));
    EXPECT_EQ(glPixel(25, 25), kRed);
    EXPECT_EQ(glPixel(38, 38), kRed);
    EXPECT_EQ(glPixel(20, 32), kBlack);
}

// ---- Without a stencil buffer, and the GL state ------------------------------------------------------------

TEST_F(ClippingNodeTest, IntoAFramebufferWithoutStencilTheChildrenDrawUnclipped)
{
    CCRenderTexture *rt = CCRenderTexture::create(16, 16);
    ASSERT_NE(rt, nullptr);
    // A green stencil: were it drawn as the stencil test passes everything, green would show.
    CCClippingNode *clip = clipped(RectNode::create(CCRect(0, 0, 4, 4), ccc4f(0, 1, 0, 1)),
                                   CCRect(0, 0, 8, 16));
    rt->beginWithClear(0, 0, 0, 1);
    clip->visit();
    rt->end();
    // newCCImage() gives the caller a reference of its own, which is why each image is released
    // after its pixels are read.
    CCImage *image = rt->newCCImage(false);
    ASSERT_NE(image, nullptr);
    const unsigned char *p = image->getData();
    EXPECT_EQ(Pixel({p[0], p[1], p[2], p[3]}), kRed) << "inside the stencil";
    // Four bytes per pixel and 16 pixels per row put row 10, column 6 at byte (10 * 16 + 6) * 4 =
    // 664. Column 6 lies within the child's width of 8 but beyond the stencil's 4, so this pixel
    // tells clipped from unclipped.
    const unsigned char *q = image->getData() + (10 * 16 + 6) * 4;
    EXPECT_EQ(Pixel({q[0], q[1], q[2], q[3]}), kRed) << "outside the stencil";
    // Column 12 is beyond the child's width of 8, so it stays at the clear colour even when
    // nothing is clipped.
    const unsigned char *r = image->getData() + (10 * 16 + 12) * 4;
    EXPECT_EQ(Pixel({r[0], r[1], r[2], r[3]}), kBlack);
    image->release();

    // With a stencil buffer the same node clips.
    CCRenderTexture *withStencil =
        CCRenderTexture::create(16, 16, kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(withStencil, nullptr);
    withStencil->beginWithClear(0, 0, 0, 1, 0, 0);
    clip->visit();
    withStencil->end();
    image = withStencil->newCCImage(false);
    q = image->getData() + (10 * 16 + 6) * 4;
    EXPECT_EQ(Pixel({q[0], q[1], q[2], q[3]}), kBlack);
    EXPECT_EQ(Pixel({image->getData()[0], image->getData()[1], image->getData()[2], image->getData()[3]}), kRed);
    image->release();
}

TEST_F(ClippingNodeTest, TheStencilAndDepthStateIsPutBackExactly)
{
    glDisable(GL_STENCIL_TEST);
    // None of these values is a GL default, and the three stencil operations differ from each
    // other, so a restore that resets to defaults or swaps two arguments is caught. GL keeps them
    // even while the stencil test is disabled.
    glStencilFunc(GL_LESS, 5, 0x0F);
    glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
    glStencilMask(0xF0);
    glDepthMask(GL_TRUE);

    CCClippingNode *clip = clipped(RectNode::create(CCRect(0, 0, 8, 8)));
    clip->visit();

    GLint value = 0;
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    const std::pair<GLenum, GLint> expected[] = {
        {GL_STENCIL_FUNC, GL_LESS},   {GL_STENCIL_REF, 5},
        {GL_STENCIL_VALUE_MASK, 0x0F}, {GL_STENCIL_FAIL, GL_INCR},
        {GL_STENCIL_PASS_DEPTH_FAIL, GL_DECR}, {GL_STENCIL_PASS_DEPTH_PASS, GL_INVERT},
        {GL_STENCIL_WRITEMASK, 0xF0},
    };
    for (const auto &e : expected) {
        glGetIntegerv(e.first, &value);
        EXPECT_EQ(value, e.second) << std::hex << e.first;
    }
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_TRUE(depthWrite);

    // Enabled before: still enabled after.
    glEnable(GL_STENCIL_TEST);
    // Repeats the visit with the test already enabled, because a node that simply disabled it on
    // the way out would pass the first half.
    clip->visit();
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    glDisable(GL_STENCIL_TEST);
}

TEST_F(ClippingNodeTest, TheStencilFollowsTheNodeIntoAndOutOfTheScene)
{
    CCNode *stencil = CCNode::create();
    CCClippingNode *clip = CCClippingNode::create(stencil);
    EXPECT_EQ(clip->getStencil(), stencil);
    EXPECT_EQ(stencil->getParent(), nullptr) << "not a child";
    // Since the stencil has no parent, the usual walk over children does not reach it. It can only
    // be running because the clipping node passes its own enter and exit calls on.
    clip->onEnter();
    clip->onEnterTransitionDidFinish();
    EXPECT_TRUE(clip->isRunning());
    EXPECT_TRUE(stencil->isRunning());
    clip->onExitTransitionDidStart();
    clip->onExit();
    EXPECT_FALSE(stencil->isRunning());

    // Replacing the stencil lets go of the old one.
    stencil->retain();
    const unsigned int held = stencil->retainCount();
    clip->init(nullptr);
    EXPECT_EQ(stencil->retainCount(), held - 1);
    stencil->release();
    // Enter and exit are run once more with a null stencil. There is nothing to compare: the calls
    // just have to cope with its absence.
    clip->onEnter();
    clip->onExit();
}

} // namespace
