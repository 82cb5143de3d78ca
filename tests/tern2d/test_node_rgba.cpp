// Colour and opacity of nodes: real and displayed values, and their cascade down the tree.
#include <gtest/gtest.h>

#include "CCDirector.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;

namespace {

// Checks how a node turns its real opacity and colour into displayed ones, using small trees built
// by hand. A set stores the real value, works out the displayed one from the parent if the node
// itself cascades, then passes the result down to the children. Whether a value goes down depends
// on the flag of the node above, while the flag of the node being set decides whether it looks up.
// Flags alone recompute nothing, so the order of flag changes, addChild and sets decides each
// expected number. Nodes are autoreleased and stay alive until TearDown pops the pool.
class NodeRGBATest : public ::testing::Test
{
protected:
    void SetUp() override { CCDirector::sharedDirector(); }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }

    // Sets both flags before the test gives the node any value, because a flag changed later has
    // no effect until the next set or a push from above.
    static CCNodeRGBA *makeNode(bool cascadeOpacity, bool cascadeColor)
    {
        CCNodeRGBA *node = CCNodeRGBA::create();
        node->setCascadeOpacityEnabled(cascadeOpacity);
        node->setCascadeColorEnabled(cascadeColor);
        return node;
    }
};

// Compares channel by channel with EXPECT, so one failing call reports each channel that differs
// rather than stopping at the first.
void expectColor(const ccColor3B &expected, const ccColor3B &actual)
{
    EXPECT_EQ(expected.r, actual.r);
    EXPECT_EQ(expected.g, actual.g);
    EXPECT_EQ(expected.b, actual.b);
}

TEST_F(NodeRGBATest, StartsOpaqueWhiteWithoutCascadingAndNeverPremultiplies)
{
    CCNodeRGBA *node = CCNodeRGBA::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getDisplayedOpacity(), 255);
    expectColor(ccWHITE, node->getColor());
    expectColor(ccWHITE, node->getDisplayedColor());
    EXPECT_FALSE(node->isCascadeOpacityEnabled());
    EXPECT_FALSE(node->isCascadeColorEnabled());

    // The request is ignored: the getter still answers false after true was passed in.
    node->setOpacityModifyRGB(true);
    EXPECT_FALSE(node->isOpacityModifyRGB());

    // init() puts every value back.
    node->setOpacity(10);
    node->setColor(ccc3(1, 2, 3));
    node->setCascadeOpacityEnabled(true);
    ASSERT_TRUE(node->init());
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getDisplayedOpacity(), 255);
    expectColor(ccWHITE, node->getDisplayedColor());
    EXPECT_FALSE(node->isCascadeOpacityEnabled());
}

TEST_F(NodeRGBATest, WithoutCascadingValuesStayOnTheNode)
{
    CCNodeRGBA *parent = makeNode(false, false);
    CCNodeRGBA *child = makeNode(true, true);
    parent->addChild(child);

    // The child has both flags on, yet nothing reaches it: passing down is decided by the parent's
    // flags, which are off here.
    parent->setOpacity(128);
    parent->setColor(ccc3(10, 20, 30));
    EXPECT_EQ(parent->getOpacity(), 128);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
    expectColor(ccc3(10, 20, 30), parent->getDisplayedColor());
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    expectColor(ccWHITE, child->getDisplayedColor());

    // A cascading child under a parent that does not cascade takes 255 and white as the parent's values.
    child->setOpacity(100);
    child->setColor(ccc3(40, 50, 60));
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
    expectColor(ccc3(40, 50, 60), child->getDisplayedColor());
}

TEST_F(NodeRGBATest, CascadedOpacityIsTheProductTruncated)
{
    CCNodeRGBA *parent = makeNode(true, false);
    CCNodeRGBA *child = makeNode(true, false);
    parent->addChild(child);

    // The parent goes first, so the child's own set below finds 128 as the parent's displayed
    // value. The result would be the same in the other order, since the parent's set pushes down
    // too.
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64); // 128 x 128 / 255 = 64.25

    // Switching the child's cascading off and setting again restores the plain value...
    child->setCascadeOpacityEnabled(false);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    // ...and so does a parent that stops cascading, at the child's next set.
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    ASSERT_EQ(child->getDisplayedOpacity(), 64);
    // Only the flag changes here. The child keeps the 64 worked out earlier until its next set,
    // which then takes 255 for the parent: 128 x 255 / 255 = 128.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 64) << "a flag alone recomputes nothing";
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

// Feeds parent values straight into the update methods, so the arithmetic is tested without a
// tree. Each channel is own x parent / 255 with the fraction dropped: 200 x 100 / 255 = 78.4 gives
// 78, and 254 x 1 / 255 gives 0, not 1.
TEST_F(NodeRGBATest, ChannelProductTable)
{
    struct Case
    {
        GLubyte parent;
        GLubyte own;
        GLubyte displayed;
    };
    const Case cases[] = {
        {128, 128, 64}, {255, 77, 77}, {77, 255, 77}, {0, 200, 0}, {200, 0, 0},
        {254, 1, 0},    {1, 255, 1},   {200, 100, 78}, {255, 255, 255},
    };
    for (const Case &c : cases) {
        CCNodeRGBA *node = makeNode(true, true);
        node->setOpacity(c.own);
        node->setColor(ccc3(c.own, c.own, c.own));
        node->updateDisplayedOpacity(c.parent);
        // Each channel gets a different parent value: red repeats the table row, green is
        // multiplied by 255 and must come back unchanged, and blue is multiplied by 0 and must
        // vanish. A mix-up of channels would show in the rows where these results differ.
        node->updateDisplayedColor(ccc3(c.parent, 255, 0));
        EXPECT_EQ(node->getDisplayedOpacity(), c.displayed) << int(c.parent) << " x " << int(c.own);
        EXPECT_EQ(node->getDisplayedColor().r, c.displayed) << int(c.parent) << " x " << int(c.own);
        EXPECT_EQ(node->getDisplayedColor().g, c.own);
        EXPECT_EQ(node->getDisplayedColor().b, 0);
        EXPECT_EQ(node->getOpacity(), c.own) << "the real value is kept";
    }
}

// Builds three branches under one cascading root: a child that cascades, a child with its flags
// off, and a plain CCNode without colour. Each has one grandchild, which shows whether the value
// gets past its parent.
TEST_F(NodeRGBATest, CascadeReachesDescendantsAsFarAsEachNodeCascades)
{
    CCNodeRGBA *root = makeNode(true, true);
    CCNodeRGBA *cascading = makeNode(true, true);
    CCNodeRGBA *plainFlag = makeNode(false, false);
    CCNodeRGBA *underCascading = makeNode(false, false);
    CCNodeRGBA *underPlainFlag = makeNode(false, false);
    CCNode *notColoured = CCNode::create();
    CCNodeRGBA *underNotColoured = makeNode(true, true);
    root->addChild(cascading);
    root->addChild(plainFlag);
    root->addChild(notColoured);
    cascading->addChild(underCascading);
    plainFlag->addChild(underPlainFlag);
    notColoured->addChild(underNotColoured);
    cascading->setOpacity(200);
    // This node's own flag is off, so the set shows a plain 100 and does not look up at the 200
    // above it. Only a later push from the root brings that in.
    underCascading->setOpacity(100);

    root->setOpacity(0);
    EXPECT_EQ(cascading->getDisplayedOpacity(), 0);
    EXPECT_EQ(plainFlag->getDisplayedOpacity(), 0) << "a child's own flag does not stop its parent";
    EXPECT_EQ(underCascading->getDisplayedOpacity(), 0);
    EXPECT_EQ(underPlainFlag->getDisplayedOpacity(), 255) << "its parent does not pass it on";
    EXPECT_EQ(underNotColoured->getDisplayedOpacity(), 255) << "a node without colour breaks the chain";

    // The root has no colour parent: 255 gives every descendant on the way its real value back.
    root->setOpacity(255);
    EXPECT_EQ(cascading->getDisplayedOpacity(), 200);
    EXPECT_EQ(plainFlag->getDisplayedOpacity(), 255);
    // The push works level by level with displayed values: 200 x 255 / 255 = 200 for the middle
    // node, then 100 x 200 / 255 = 78 here. The real values survived the earlier 0, which is why
    // they can come back.
    EXPECT_EQ(underCascading->getDisplayedOpacity(), 100 * 200 / 255);

    // Colour goes the same way.
    root->setColor(ccc3(128, 128, 128));
    // The set looks up at the root's 128 and then pushes down: 255 x 128 / 255 = 128 for red and
    // blue, 0 for green. The white grandchild takes over the same result.
    cascading->setColor(ccc3(255, 0, 255));
    expectColor(ccc3(128, 0, 128), cascading->getDisplayedColor());
    expectColor(ccc3(128, 0, 128), underCascading->getDisplayedColor());
    expectColor(ccc3(128, 128, 128), plainFlag->getDisplayedColor());
    expectColor(ccWHITE, underPlainFlag->getDisplayedColor());
    expectColor(ccWHITE, underNotColoured->getDisplayedColor());
}

TEST_F(NodeRGBATest, ColourCascadeUsesTheParentsDisplayedColour)
{
    CCNodeRGBA *parent = makeNode(false, true);
    CCNodeRGBA *child = makeNode(false, true);
    parent->addChild(child);
    parent->setColor(ccc3(128, 128, 128));

    // The real colour stays pure red, while the displayed red is 255 x 128 / 255 = 128.
    child->setColor(ccRED);
    expectColor(ccRED, child->getColor());
    expectColor(ccc3(128, 0, 0), child->getDisplayedColor());

    // Turning cascading on after the values were set changes nothing until the next set.
    CCNodeRGBA *late = makeNode(false, false);
    parent->addChild(late);
    late->setColor(ccc3(100, 100, 100));
    late->setCascadeColorEnabled(true);
    expectColor(ccc3(100, 100, 100), late->getDisplayedColor());
    // The same colour as before, but now the set looks up at the parent: 100 x 128 / 255 = 50.2,
    // truncated to 50. Setting an equal value must therefore not be skipped as a no-op.
    late->setColor(ccc3(100, 100, 100));
    expectColor(ccc3(50, 50, 50), late->getDisplayedColor());

    // Colour and opacity cascade independently.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    // Both nodes were made with colour cascading only, so even an opacity of 0 stays on the
    // parent.
    parent->setOpacity(0);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
}

} // namespace
