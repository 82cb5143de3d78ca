// The parallax node: children placed at their offset plus the node's displacement times their ratio, lazily
// on the visit that sees a new absolute position.
#include "tilemap_parallax_nodes/CCParallaxNode.h"

#include <gtest/gtest.h>

#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;

namespace {

// Holds the node under test with a reference of its own, because create() hands out an
// autoreleased object. No main loop runs here to drain the pool, so TearDown pops it after the
// release, which also lets go of the children the tests created.
class ParallaxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCDirector::sharedDirector();
        parallax = CCParallaxNode::create();
        parallax->retain();
    }
    void TearDown() override
    {
        parallax->release();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // Adds a node through the overload that takes a ratio and an offset, the one that makes a
    // parallax record. The returned pointer is not retained; it stays usable because the pool is
    // not popped before TearDown.
    CCNode *child(const CCPoint &ratio, const CCPoint &offset, unsigned int z = 0)
    {
        CCNode *node = CCNode::create();
        parallax->addChild(node, z, ratio, offset);
        return node;
    }

    CCParallaxNode *parallax = nullptr;
};

::testing::AssertionResult at(CCNode *node, float x, float y)
{
    const CCPoint &p = node->getPosition();
    if (p.equals(CCPoint(x, y)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << p.x << ", " << p.y << "), expected (" << x << ", " << y << ")";
}

} // namespace

TEST_F(ParallaxTest, ChildrenMoveByTheirRatioOfTheNodesDisplacement)
{
    CCNode *half = child(CCPoint(0.5f, 0), CCPoint(10, 20));
    CCNode *with = child(CCPoint(1, 1), CCPoint(5, 5));
    CCNode *still = child(CCPoint(0, 0), CCPoint(7, 9));
    EXPECT_TRUE(at(half, 10, 20)) << "placed at once from the node's own position";

    parallax->setPosition(CCPoint(100, 50));
    EXPECT_TRUE(at(half, 10, 20)) << "nothing moves before the next visit";
    parallax->visit();
    // A visit places a child at offset + position * ratio - position: x = 10 + 100 * 0.5 - 100 =
    // -40 and y = 20 + 50 * 0 - 50 = -30.
    EXPECT_TRUE(at(half, -40, -30));
    // On screen: half as far in x, not at all in y.
    const CCPoint screen = parallax->convertToWorldSpace(half->getPosition());
    EXPECT_TRUE(screen.equals(CCPoint(60, 20))) << screen.x << ", " << screen.y;
    EXPECT_TRUE(at(with, 5, 5)) << "ratio 1 moves with the node";
    EXPECT_TRUE(at(still, -93, -41)) << "ratio 0 stays still on screen";
    EXPECT_EQ(parallax->getParallaxArray()->count, 3u);
}

TEST_F(ParallaxTest, OnlyANewAbsolutePositionPlacesTheChildren)
{
    CCNode *node = child(CCPoint(0.5f, 0.5f), CCPointZero);
    parallax->visit(); // first visit: (0, 0) differs from the initial (-100, -100)
    node->setPosition(CCPoint(3, 4));
    parallax->visit();
    EXPECT_TRUE(at(node, 3, 4)) << "a hand-set position stays while the node does not move";

    // The position that counts is the sum over the ancestors.
    CCNode *root = CCNode::create();
    root->setPosition(CCPoint(20, 0));
    root->addChild(parallax);
    parallax->visit();
    // The absolute position is now (20, 0), so the visit overwrites the hand-set (3, 4): x = 0 +
    // 20 * 0.5 - 20 = -10.
    EXPECT_TRUE(at(node, -10, 0));
    root->removeChild(parallax, true);
}

TEST_F(ParallaxTest, ANodeStartingAtTheInitialLastPositionDoesNotPlaceItsChildren)
{
    parallax->setPosition(CCPoint(-100, -100));
    CCNode *node = child(CCPoint(0.5f, 0.5f), CCPoint(1, 1));
    // Adding computes position * ratio + offset without subtracting the node's own position: -100
    // * 0.5 + 1 = -49. A visit that placed the child would give 51 instead.
    EXPECT_TRUE(at(node, -49, -49)) << "placed on adding";
    node->setPosition(CCPoint(8, 8));
    // The position equals the last one remembered, so this first visit takes the node as unmoved
    // and leaves (8, 8) alone.
    parallax->visit();
    EXPECT_TRUE(at(node, 8, 8));
}

TEST_F(ParallaxTest, OnlyChildrenWithRatioAndOffsetTakePart)
{
    CCNode *plain = CCNode::create();
    // The type of the z literal picks the overload: 1u reaches the refusing one here, while the
    // plain 1 further down reaches the ordinary one.
    parallax->addChild(plain, 1u, 5); // unsigned z without ratio: refused
    EXPECT_EQ(parallax->getChildrenCount(), 0u);
    parallax->addChild(nullptr, 0u, CCPoint(1, 1), CCPointZero);
    EXPECT_EQ(parallax->getParallaxArray()->count, 0u);

    // The node tree's own addChild gives an ordinary child that does not scroll.
    parallax->addChild(plain, 1, 5);
    EXPECT_EQ(parallax->getChildByTag(5), plain);
    plain->setPosition(CCPoint(2, 2));
    parallax->setPosition(CCPoint(50, 50));
    parallax->visit();
    EXPECT_TRUE(at(plain, 2, 2));

    CCNode *tagged = CCNode::create();
    tagged->setTag(42);
    parallax->addChild(tagged, 3u, CCPoint(1, 1), CCPointZero);
    EXPECT_EQ(parallax->getChildByTag(42), tagged) << "keeps its own tag";
    EXPECT_EQ(tagged->getZOrder(), 3);
}

TEST_F(ParallaxTest, RemovingChildrenRemovesTheirRecords)
{
    CCNode *a = child(CCPoint(1, 1), CCPointZero);
    CCNode *b = child(CCPoint(2, 2), CCPointZero);
    child(CCPoint(3, 3), CCPointZero);
    parallax->removeChild(a, true);
    ASSERT_EQ(parallax->getParallaxArray()->count, 2u);
    // The records keep their order: b slides down to index 0 instead of the last record filling
    // the gap.
    EXPECT_EQ(static_cast<CCPointObject *>(parallax->getParallaxArray()->items[0])->getChild(), b);
    // Removal that starts from the child must reach the parallax records just as removeChild does.
    b->removeFromParentAndCleanup(true);
    EXPECT_EQ(parallax->getParallaxArray()->count, 1u);

    // A removed child is never touched again by the visit.
    parallax->setPosition(CCPoint(10, 10));
    parallax->visit();

    parallax->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(parallax->getParallaxArray()->count, 0u);
    EXPECT_EQ(parallax->getChildrenCount(), 0u);
}
