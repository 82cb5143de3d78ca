/*
 * Exercises the batch node through its public calls and reads the result back from places that
 * must agree: the descendants array, the sprites' atlas indices and the quads in the texture
 * atlas. The fixture makes a new white texture for each test and marks a sprite with one letter,
 * so an atlas state can be compared as a short string such as "BaAb". Removals are checked
 * straight after the call, while reorders and late additions are checked before and after visit(),
 * which does the sorting. Later tests go on to vertices, colours and whole rendered pictures,
 * comparing batched drawing with stand-alone drawing and with drawing through a grid.
 */
#include "sprite_nodes/CCSpriteBatchNode.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "effects/CCGrid.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCImage.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

using namespace tern2d;

namespace {

using testsupport::Ref;

// Opaque white pixels with the premultiplied flag the test chooses.
class WhiteImage : public CCImage
{
public:
    bool init(int side, bool premultiplied)
    {
        // Four bytes per pixel, all 0xFF, so alpha is opaque and the colour bytes are the same
        // with or without premultiplication. Only the flag distinguishes the two kinds of image.
        std::vector<unsigned char> rgba(side * side * 4, 0xFF);
        if (!initWithImageData(rgba.data(), static_cast<int>(rgba.size()), kFmtRawData, side, side, 8))
            return false;
        // Written after the data is loaded, so the value the test asked for is the one the texture
        // sees.
        m_bPreMulti = premultiplied;
        return true;
    }
};

// Makes an 8 by 8 texture, which is why the tests below express texture coordinates as eighths.
// The checks inside are non-fatal, so a failed load is reported but a texture object is still
// returned.
Ref<CCTexture2D> whiteTexture(bool premultiplied)
{
    Ref<WhiteImage> image(new WhiteImage());
    EXPECT_TRUE(image->init(8, premultiplied));
    Ref<CCTexture2D> texture(new CCTexture2D());
    EXPECT_TRUE(texture->initWithImage(image.get()));
    return texture;
}

class SpriteBatchNodeTest : public testsupport::HeadlessDirectorTest
{
protected:
    // Row length used when the grid test builds its expected picture by hand; it has to equal the
    // side of the captured image.
    static constexpr int kSide = 64;

    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        texture = whiteTexture(true);
    }

    void TearDown() override
    {
        // The fixture gives up its texture reference before the base class tears down, while what
        // the base set up is still in place.
        texture.reset();
        HeadlessDirectorTest::TearDown();
    }

    // A sprite of the test texture, named by its tag, with a colour of its own so that its quad can be
    // recognised in the atlas.
    CCSprite *sprite(char name)
    {
        // The rectangle is 2 by 2 and the sprite is placed by its centre, so the corners lie 1
        // unit either side of the position: at (10, 10) the quad runs from 9 to 11. The expected
        // vertices in this file follow from that.
        CCSprite *s = CCSprite::createWithTexture(texture.get(), CCRect(0, 0, 2, 2));
        s->setTag(name);
        // The letter's character code doubles as the red value: 'A' gives 65. Letters must differ
        // within a test, or two quads could be swapped without being noticed.
        s->setColor(ccc3(static_cast<GLubyte>(name), 0, 0));
        return s;
    }

    // The batch's sprites in atlas order, by name. Checks the invariant on the way: descendant i has atlas
    // index i, and atlas quad i is that sprite's quad.
    std::string atlasOrder(CCSpriteBatchNode *batch)
    {
        std::string names;
        CCArray *descendants = batch->getDescendants();
        CCTextureAtlas *atlas = batch->getTextureAtlas();
        // This check does not stop the function, so the loop below has to cope with an atlas that
        // holds fewer quads than there are descendants.
        EXPECT_EQ(atlas->getTotalQuads(), descendants->count());
        for (unsigned int i = 0; i < descendants->count(); ++i) {
            CCSprite *s = static_cast<CCSprite *>(descendants->objectAtIndex(i));
            // The letter is appended before the checks, so the last letter in a failure message is
            // the sprite at fault.
            names += static_cast<char>(s->getTag());
            EXPECT_EQ(s->getAtlasIndex(), i) << names;
            EXPECT_EQ(s->getBatchNode(), batch);
            // Keeps a count mismatch from turning into a read beyond the quads in use.
            if (i < atlas->getTotalQuads()) {
                EXPECT_EQ(atlas->getQuads()[i].bl.colors.r, s->getTag()) << "quad " << i << " of " << names;
            }
        }
        return names;
    }

    Ref<CCTexture2D> texture;
};

// ---- Capacity and blending ------------------------------------------------------------------------------------

TEST_F(SpriteBatchNodeTest, CapacityStartsAt29AndGrowsByAThird)
{
    // A capacity of 0 selects the same default as leaving the argument out; a positive one, such
    // as 5 below, is taken as given.
    CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture.get(), 0);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29u);
    EXPECT_EQ(CCSpriteBatchNode::createWithTexture(texture.get())->getTextureAtlas()->getCapacity(), 29u);
    EXPECT_EQ(CCSpriteBatchNode::createWithTexture(texture.get(), 5)->getTextureAtlas()->getCapacity(), 5u);

    // Growth happens when a sprite arrives at a full atlas, and the new size equals (old + 1) * 4
    // / 3 in whole numbers: 29 gives 40, 40 gives 54 (from 54.67), 54 gives 73. The entries sit on
    // both sides of a step, so growing one sprite early or late would show.
    const std::map<int, unsigned int> capacityAfter = {{29, 29}, {30, 40}, {40, 40}, {41, 54}, {55, 73}};
    for (int n = 1; n <= 55; ++n) {
        batch->addChild(CCSprite::createWithTexture(texture.get()));
        auto expected = capacityAfter.find(n);
        if (expected != capacityAfter.end()) {
            EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), expected->second) << n << " sprites";
        }
    }
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 55u);
    EXPECT_EQ(batch->getDescendants()->count(), 55u);
}

TEST_F(SpriteBatchNodeTest, BlendFunctionFollowsTheTexture)
{
    Ref<CCTexture2D> straight = whiteTexture(false);
    CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture.get());
    EXPECT_EQ(batch->getBlendFunc().src, GLenum(GL_ONE));
    EXPECT_EQ(batch->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));

    CCSpriteBatchNode *straightBatch = CCSpriteBatchNode::createWithTexture(straight.get());
    EXPECT_EQ(straightBatch->getBlendFunc().src, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(straightBatch->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));

    // Changing to a texture without premultiplied alpha moves the source factor to GL_SRC_ALPHA.
    // Going back does not restore GL_ONE, so a caller that needs it has to set the blend function
    // itself.
    batch->setTexture(straight.get());
    EXPECT_EQ(batch->getTexture(), straight.get());
    EXPECT_EQ(batch->getBlendFunc().src, GLenum(GL_SRC_ALPHA));
    batch->setTexture(texture.get());
    EXPECT_EQ(batch->getBlendFunc().src, GLenum(GL_SRC_ALPHA)) << "never switched back";
}

// ---- Atlas order ------------------------------------------------------------------------------------------------

// B (z -1) and A (z 0) under the batch; A1 (z -1) and A2 (z 1) under A. The atlas is in draw order after
// the next visit, whatever changed.
TEST_F(SpriteBatchNodeTest, TheAtlasFollowsTheDrawOrderAfterEachVisit)
{
    struct Tree
    {
        CCSpriteBatchNode *batch;
        std::map<char, CCSprite *> s;
    };
    struct Case
    {
        const char *name;
        std::function<void(Tree &)> change;
        // Differs from the final order only where work is deferred. A reorder leaves the old order
        // standing, and a new sprite is appended at the end until the sort runs.
        std::string before; // after the change, before the visit
        std::string after;
    };
    // Brothers with equal z keep their order of arrival: C joins A with z -1 after a, which also
    // has -1, so the visit turns "BaAbC" into "BaCAb". Removals need no visit, so both strings are
    // the same for them.
    const Case cases[] = {
        {"as built", [](Tree &) {}, "BaAb", "BaAb"},
        {"B moved behind", [](Tree &t) { t.batch->reorderChild(t.s['B'], 5); }, "BaAb", "aAbB"},
        {"a moved in front inside A", [](Tree &t) { t.s['A']->reorderChild(t.s['a'], 2); }, "BaAb", "BAba"},
        {"same z changes nothing", [](Tree &t) { t.batch->reorderChild(t.s['A'], 0); }, "BaAb", "BaAb"},
        {"C added to A between a and A", [](Tree &t) { t.s['A']->addChild(t.s['C'], -1); }, "BaAbC", "BaCAb"},
        {"C added to A with its own child c", [](Tree &t) {
             // c is attached while C is still outside the batch, so adding C has to bring in a
             // whole subtree. It is appended parent first, as "Cc", and the visit then puts c
             // ahead because its z is negative.
             t.s['C']->addChild(t.s['c'], -1);
             t.s['A']->addChild(t.s['C'], 3);
         }, "BaAbCc", "BaAbcC"},
        {"A removed", [](Tree &t) { t.batch->removeChild(t.s['A'], true); }, "B", "B"},
        {"a removed", [](Tree &t) { t.s['A']->removeChild(t.s['a'], true); }, "BAb", "BAb"},
        {"A's children removed", [](Tree &t) { t.s['A']->removeAllChildrenWithCleanup(true); }, "BA", "BA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own batch and sprites, so one change cannot influence the next.
        Tree t;
        t.batch = CCSpriteBatchNode::createWithTexture(texture.get());
        for (char name : std::string("BAabCc"))
            t.s[name] = sprite(name);
        t.batch->addChild(t.s['B'], -1);
        t.batch->addChild(t.s['A'], 0);
        t.s['A']->addChild(t.s['a'], -1);
        t.s['A']->addChild(t.s['b'], 1);
        // The sprites arrived as B, A, a, b. This visit sorts them into "BaAb", so that whatever
        // is unsorted afterwards comes from the change under test.
        t.batch->visit();
        c.change(t);
        EXPECT_EQ(atlasOrder(t.batch), c.before);
        t.batch->visit();
        EXPECT_EQ(atlasOrder(t.batch), c.after);
    }
}

TEST_F(SpriteBatchNodeTest, RemovingASubtreeLowersTheLaterIndices)
{
    CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture.get());
    CCSprite *b = sprite('B'), *a = sprite('A'), *a1 = sprite('a'), *a2 = sprite('b'), *c = sprite('C');
    batch->addChild(b, -1);
    batch->addChild(a, 0);
    a->addChild(a1, -1);
    a->addChild(a2, 1);
    batch->addChild(c, 2);
    batch->visit();
    // Indices are now B 0, a 1, A 2, b 3 and C 4. The rest of the test depends on this start,
    // hence the fatal check.
    ASSERT_EQ(atlasOrder(batch), "BaAbC");

    // Takes out A and its two children, three quads in all, so C drops from 4 to 1. There is no
    // visit in between: the indices must be right as soon as the call returns.
    batch->removeChild(a, true);
    EXPECT_EQ(atlasOrder(batch), "BC");
    EXPECT_EQ(c->getAtlasIndex(), 1u) << "lowered by 3";
    for (CCSprite *gone : {a, a1, a2}) {
        EXPECT_EQ(gone->getBatchNode(), nullptr);
        EXPECT_EQ(gone->getTextureAtlas(), nullptr);
        EXPECT_EQ(gone->getAtlasIndex(), kCCSpriteIndexNotInitialized);
    }
    EXPECT_EQ(a->getChildrenCount(), 2u) << "the subtree stays together, stand-alone";

    // A sprite that is not a child here changes nothing.
    batch->removeChild(a, true);
    batch->removeChild(nullptr, true);
    EXPECT_EQ(atlasOrder(batch), "BC");

    // The index counts the batch's direct children, here B and C, so 0 removes B. Index 7 further
    // down is out of range and is ignored.
    batch->removeChildAtIndex(0, true);
    EXPECT_EQ(atlasOrder(batch), "C");
    batch->removeChildAtIndex(7, true);
    EXPECT_EQ(atlasOrder(batch), "C");
}

TEST_F(SpriteBatchNodeTest, RemovingAllChildrenLeavesEverySpriteStandAlone)
{
    CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture.get());
    CCSprite *a = sprite('A'), *a1 = sprite('a'), *b = sprite('B');
    batch->addChild(a);
    a->addChild(a1);
    batch->addChild(b);
    ASSERT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3u);

    // The nested sprite a has to be detached as well as the direct children; if it kept its batch
    // pointer or index it would still refer to a quad that is gone.
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
    EXPECT_EQ(batch->getDescendants()->count(), 0u);
    EXPECT_EQ(batch->getChildrenCount(), 0u);
    for (CCSprite *s : {a, a1, b}) {
        EXPECT_EQ(s->getBatchNode(), nullptr);
        EXPECT_EQ(s->getAtlasIndex(), kCCSpriteIndexNotInitialized);
    }

    // The batch takes sprites again afterwards.
    batch->addChild(b);
    EXPECT_EQ(atlasOrder(batch), "B");
}

// The explicit placement operations that tile layers and labels use.
TEST_F(SpriteBatchNodeTest, InsertionAndIndexQueries)
{
    CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture.get());
    CCSprite *a = sprite('A'), *a1 = sprite('a'), *a2 = sprite('b'), *b = sprite('B');
    batch->addChild(a, 0);
    a->addChild(a1, -1);
    a->addChild(a2, 1);
    batch->visit();
    ASSERT_EQ(atlasOrder(batch), "aAb");
    // Both queries cover the whole subtree and not just the sprite itself: A sits at 1, but its
    // child a at 0 and its child b at 2 set the limits.
    EXPECT_EQ(batch->lowestAtlasIndexInChild(a), 0u);
    EXPECT_EQ(batch->highestAtlasIndexInChild(a), 2u);
    // Numbering starts at the given index and the next free one is returned, so three sprites
    // counted from 0 yield 3.
    EXPECT_EQ(batch->rebuildIndexInOrder(batch, 0), 3u);

    // A sprite placed at the front, with a child that goes after it.
    CCSprite *b1 = sprite('c');
    b->addChild(b1, 1);
    // The child was attached first, so B and c take places 0 and 1 together and push a, A and b up
    // to 2, 3 and 4.
    batch->insertChild(b, 0);
    EXPECT_EQ(atlasOrder(batch), "BcaAb");

    // Where children of A belong: before A for a first child of negative z, right after A for the first
    // of z 0 or more, after the previous brother's subtree when it is on the same side.
    ASSERT_EQ(a->getAtlasIndex(), 3u);
    // With A at 3, a first child of negative z takes A's own place, pushing A back, while one on
    // the other side goes to 3 + 1 = 4.
    EXPECT_EQ(batch->atlasIndexForChild(a1, -1), 3u) << "first child, negative z";
    EXPECT_EQ(batch->atlasIndexForChild(a2, 1), 4u) << "the brother before is on the other side";
    CCSprite *back = sprite('G');
    a->addChild(back, 5); // joins at the end
    // The brother b has z 1 and so lies on the same side of A as z 5. The new sprite therefore
    // goes one past the end of b's subtree, 4 + 1 = 5.
    EXPECT_EQ(batch->atlasIndexForChild(back, 5), batch->highestAtlasIndexInChild(a2) + 1);
    // A is at atlas index 3, yet the answer is 0: insertChild gave B a place in the atlas without
    // putting it among the batch's children, so A still counts as the first child.
    EXPECT_EQ(batch->atlasIndexForChild(a, 0), 0u) << "the batch node's first child";

    // An index beyond the batch is refused.
    CCSprite *late = sprite('L');
    // Refusal has to leave the sprite untouched, without a batch pointer to a node whose atlas
    // does not hold it.
    batch->insertChild(late, 40);
    EXPECT_EQ(late->getBatchNode(), nullptr);
}

TEST_F(SpriteBatchNodeTest, TileOperationsPlaceQuadsWithoutTheOtherBookkeeping)
{
    // A capacity of 2 makes the third insertion hit a full atlas. It grows to (2 + 1) * 4 / 3 = 4,
    // and the first two quads have to survive that.
    CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture.get(), 2);
    CCSprite *tile = sprite('T');
    tile->setPosition(CCPoint(10, 20));
    // Writes the quad immediately, without a visit, and links the sprite to the batch, but adds it
    // to neither the descendants nor the children. The counts of 0 below pin that down.
    batch->insertQuadFromSprite(tile, 0);
    CCSprite *second = sprite('U');
    batch->insertQuadFromSprite(second, 1);
    CCSprite *third = sprite('V');
    batch->insertQuadFromSprite(third, 2); // the atlas is full: it grows first
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 4u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3u);
    EXPECT_EQ(batch->getDescendants()->count(), 0u);
    EXPECT_EQ(batch->getChildrenCount(), 0u);
    EXPECT_EQ(tile->getBatchNode(), batch);
    // Copied by value: a centre of (10, 20) gives a left edge of 9 and a top edge of 21.
    const ccV3F_C4B_T2F_Quad quad = batch->getTextureAtlas()->getQuads()[0];
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 9) << "the quad is placed relative to the batch at once";
    EXPECT_FLOAT_EQ(quad.tr.vertices.y, 21);

    // Descendants sorted by atlas index, no deferred sort.
    CCSprite *s5 = sprite('5'), *s2 = sprite('2'), *s9 = sprite('9');
    // Here the sprite does become a child and a descendant, but no quad is written. Arrival order
    // is 5, 9, 2, so "259" proves sorting on insertion. Descendant positions no longer equal atlas
    // indices, which is why atlasOrder cannot be used here.
    batch->addSpriteWithoutQuad(s5, 5, '5');
    batch->addSpriteWithoutQuad(s9, 9, '9');
    batch->addSpriteWithoutQuad(s2, 2, '2');
    std::string order;
    for (CCObject *object : *batch->getDescendants())
        order += static_cast<char>(static_cast<CCSprite *>(object)->getTag());
    EXPECT_EQ(order, "259");
    EXPECT_EQ(s9->getAtlasIndex(), 9u);
    EXPECT_EQ(batch->getChildrenCount(), 3u);
}

// ---- Refusals and missing textures --------------------------------------------------------------------------

TEST_F(SpriteBatchNodeTest, OnlySpritesOfTheBatchTextureJoin)
{
    Ref<CCTexture2D> other = whiteTexture(true);
    CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture.get());
    CCSprite *member = sprite('A');
    batch->addChild(member);

    // Refusals are reported on standard output and the call returns normally, so the log is the
    // way to tell which rule applied.
    testing::internal::CaptureStdout();
    batch->addChild(CCNode::create());
    batch->addChild(CCSprite::createWithTexture(other.get()));
    CCSprite *withNode = sprite('N');
    // Allowed at this point, since the sprite is not in a batch yet. Adding it to the batch must
    // then fail as a whole, because its subtree contains a node that is not a sprite.
    withNode->addChild(CCNode::create());
    batch->addChild(withNode);
    // A sprite already in the batch enforces the same rules on its own children; otherwise foreign
    // nodes could enter one level down.
    member->addChild(CCSprite::createWithTexture(other.get()));
    member->addChild(CCNode::create());
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_NE(log.find("Tern2d: CCSpriteBatchNode::addChild: only sprites can join a batch node"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Tern2d: CCSpriteBatchNode::addChild: the sprite does not use the batch node's texture"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Tern2d: CCSprite::addChild: the sprite does not use the batch node's texture"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Tern2d: CCSprite::addChild: only sprites can join a batch node"), std::string::npos) << log;
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_EQ(member->getChildrenCount(), 0u);
    EXPECT_EQ(atlasOrder(batch), "A");

    // A sprite that already has a parent is refused by the node without joining the atlas.
    CCNode *holder = CCNode::create();
    CCSprite *held = sprite('H');
    holder->addChild(held);
    testing::internal::CaptureStdout();
    batch->addChild(held);
    // The text is not examined, but the capture still has to be ended before another can begin.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(held->getBatchNode(), nullptr);
    EXPECT_EQ(atlasOrder(batch), "A");
}

TEST_F(SpriteBatchNodeTest, ABatchWithoutQuadsOrTextureDrawsNothing)
{
    CCSpriteBatchNode *empty = CCSpriteBatchNode::createWithTexture(texture.get());
    // The draw counter is global, so it is cleared once here. The empty, textureless and plain
    // batches must leave it at 0, which makes the later value of 1 the work of the one batch that
    // has a quad and a texture.
    g_uNumberOfDraws = 0;
    empty->visit();
    EXPECT_EQ(g_uNumberOfDraws, 0u);

    CCSpriteBatchNode *textureless = CCSpriteBatchNode::createWithTexture(nullptr);
    ASSERT_NE(textureless, nullptr);
    EXPECT_EQ(textureless->getTexture(), nullptr);
    testing::internal::CaptureStdout();
    textureless->addChild(sprite('A'));
    testing::internal::GetCapturedStdout();
    textureless->visit();

    // Made with new, so the test owns the reference and gives it up below. init() without a
    // texture still provides an atlas of the default capacity.
    CCSpriteBatchNode *plain = new CCSpriteBatchNode();
    EXPECT_TRUE(plain->init());
    EXPECT_EQ(plain->getTextureAtlas()->getCapacity(), 29u);
    plain->visit();
    plain->release();

    // A texture taken away after sprites joined.
    CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture.get());
    batch->addChild(sprite('A'));
    batch->visit();
    EXPECT_EQ(g_uNumberOfDraws, 1u);
    // The quad stays in the atlas, but without a texture the next visit must not draw, so the
    // counter remains at 1.
    batch->setTexture(nullptr);
    batch->visit();
    EXPECT_EQ(g_uNumberOfDraws, 1u);

    testing::internal::CaptureStdout();
    // A missing image yields a null batch and a log message. The fixture image at the end shows
    // that the same call succeeds when the file exists.
    CCSpriteBatchNode *missing = CCSpriteBatchNode::create((testsupport::outputDir() + "/no_such_batch.png").c_str());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(log.find("CCSpriteBatchNode::create: cannot load the image"), std::string::npos) << log;
    EXPECT_NE(CCSpriteBatchNode::create(testsupport::fixturePath("sheets/sheet.png").c_str()), nullptr);
}

// A sprite kept alive elsewhere must not write into the atlas of a batch node that is gone.
TEST_F(SpriteBatchNodeTest, SpritesOutlivingTheirBatchNodeBecomeStandAlone)
{
    // Created with new and not through a factory call, so that the release below drops the last
    // reference and destroys the batch at that moment.
    CCSpriteBatchNode *batch = new CCSpriteBatchNode();
    batch->initWithTexture(texture.get(), 0);
    CCSprite *kept = sprite('K');
    // Must come before the batch is released: this reference keeps the sprite alive when the batch
    // lets go of its children.
    kept->retain();
    batch->addChild(kept);
    batch->release();

    EXPECT_EQ(kept->getBatchNode(), nullptr);
    EXPECT_EQ(kept->getTextureAtlas(), nullptr);
    EXPECT_EQ(kept->getParent(), nullptr);
    // These setters would reach into the atlas if the sprite still believed it was batched.
    // Stand-alone, the colour goes to the sprite's own quad, which is read back below.
    kept->setColor(ccc3(1, 2, 3));
    kept->setPosition(CCPoint(5, 5));
    EXPECT_EQ(kept->getQuad().tl.colors.g, 2);
    kept->release();
}

// ---- Drawing --------------------------------------------------------------------------------------------------

// A batched subtree whose sprite is hidden collapses all its quads at the next draw; shown again they
// come back.
TEST_F(SpriteBatchNodeTest, HidingABatchedSpriteCollapsesItsSubtree)
{
    CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture.get());
    CCSprite *parent = sprite('P'), *child = sprite('C'), *other = sprite('O');
    parent->setPosition(CCPoint(10, 10));
    child->setPosition(CCPoint(3, 3));
    batch->addChild(parent);
    parent->addChild(child);
    batch->addChild(other);
    batch->visit();
    // Looks the index up on each call and returns a copy, so results taken before and after a
    // visit are independent.
    auto quadOf = [&](CCSprite *s) { return batch->getTextureAtlas()->getQuads()[s->getAtlasIndex()]; };
    // The parent's lower left corner is at 10 - 1 = 9, the child's centre at 9 + 3 = 12 and its
    // left edge at 12 - 1 = 11.
    EXPECT_FLOAT_EQ(quadOf(child).bl.vertices.x, 11) << "the child's quad is relative to the batch";

    parent->setVisible(false);
    batch->visit();
    // The child's own visible flag was never changed; its quad collapses because its parent is
    // hidden.
    for (CCSprite *s : {parent, child}) {
        const ccV3F_C4B_T2F_Quad q = quadOf(s);
        EXPECT_EQ(q.tr.vertices.x, 0);
        EXPECT_EQ(q.tr.vertices.y, 0);
    }
    // The third sprite sits at the origin, so its right edge is at 1. A zero here would mean the
    // collapse had spread beyond the hidden subtree.
    EXPECT_NE(quadOf(other).tr.vertices.x, 0);

    parent->setVisible(true);
    batch->visit();
    EXPECT_FLOAT_EQ(quadOf(child).bl.vertices.x, 11);
    EXPECT_FLOAT_EQ(quadOf(parent).tr.vertices.x, 11);
}

// A sprite left clean by one visit must not keep a stale quad in the atlas: whatever changes it (or its
// parent) afterwards reaches the atlas by the next visit, and a sprite whose children are gone still moves.
TEST_F(SpriteBatchNodeTest, ChangesAfterAVisitReachTheAtlas)
{
    struct Case
    {
        const char *name;
        std::function<void(CCSprite *parent, CCSprite *child)> change;
        std::function<void(const ccV3F_C4B_T2F_Quad &parent, const ccV3F_C4B_T2F_Quad &child)> check;
    };
    const Case cases[] = {
        {"parent moved: the child follows",
         [](CCSprite *p, CCSprite *) { p->setPosition(CCPoint(30, 10)); },
         [](const ccV3F_C4B_T2F_Quad &p, const ccV3F_C4B_T2F_Quad &c) {
             // Moving the parent to x 30 puts its left edge at 29 and the child's at 29 + 3 - 1 =
             // 31, although nothing was called on the child.
             EXPECT_FLOAT_EQ(p.bl.vertices.x, 29);
             EXPECT_FLOAT_EQ(c.bl.vertices.x, 31);
         }},
        {"child recoloured",
         [](CCSprite *, CCSprite *c) { c->setColor(ccc3(7, 8, 9)); },
         [](const ccV3F_C4B_T2F_Quad &p, const ccV3F_C4B_T2F_Quad &c) {
             EXPECT_EQ(c.tr.colors.g, 8);
             EXPECT_EQ(p.tr.colors.r, 'P');
         }},
        {"parent's rectangle changed",
         [](CCSprite *p, CCSprite *) { p->setTextureRect(CCRect(2, 2, 4, 4)); },
         [](const ccV3F_C4B_T2F_Quad &p, const ccV3F_C4B_T2F_Quad &) {
             // The rectangle grows to 4 by 4 around the same centre, so the right edge moves to 10
             // + 2 = 12, and the left texture coordinate starts 2 texels into the 8 wide texture.
             EXPECT_FLOAT_EQ(p.tr.vertices.x, 12);
             EXPECT_FLOAT_EQ(p.bl.texCoords.u, 2.0f / 8);
         }},
        {"parent flipped",
         [](CCSprite *p, CCSprite *) { p->setFlipX(true); },
         [](const ccV3F_C4B_T2F_Quad &p, const ccV3F_C4B_T2F_Quad &) {
             // Flipping swaps the horizontal texture coordinates, 0 and 2/8, and leaves the
             // vertices where they are.
             EXPECT_FLOAT_EQ(p.bl.texCoords.u, 2.0f / 8);
             EXPECT_FLOAT_EQ(p.br.texCoords.u, 0);
         }},
        {"parent without children moved",
         [](CCSprite *p, CCSprite *) {
             // The children go first, so the move happens on a sprite that no longer has any and
             // must still be picked up by the visit.
             p->removeAllChildrenWithCleanup(true);
             p->setPosition(CCPoint(20, 20));
         },
         [](const ccV3F_C4B_T2F_Quad &p, const ccV3F_C4B_T2F_Quad &) { EXPECT_FLOAT_EQ(p.tr.vertices.y, 21); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture.get());
        CCSprite *parent = sprite('P'), *child = sprite('C');
        parent->setPosition(CCPoint(10, 10));
        child->setPosition(CCPoint(3, 3));
        batch->addChild(parent);
        parent->addChild(child);
        batch->visit();
        c.change(parent, child);
        batch->visit();
        const ccV3F_C4B_T2F_Quad *quads = batch->getTextureAtlas()->getQuads();
        // The child's z is 0, so it follows its parent: quad 0 is the parent and the last quad the
        // child. When the child was removed, both arguments are the same quad, and that case looks
        // only at the first.
        c.check(quads[0], quads[batch->getTextureAtlas()->getTotalQuads() - 1]);
        EXPECT_FALSE(parent->isDirty());
    }
}

// A visit writes each changed sprite's quad and its atlas place together: afterwards both hold the same bytes,
// whether the sprite moved, was recoloured in the same frame, turned, or was hidden.
TEST_F(SpriteBatchNodeTest, AVisitLeavesEachSpritesQuadAndItsAtlasPlaceEqual)
{
    CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture.get());
    CCSprite *moved = sprite('M'), *turned = sprite('T'), *hidden = sprite('H'), *still = sprite('S');
    batch->addChild(moved);
    batch->addChild(turned);
    // This sprite is left alone between the visits, so it covers a quad that the second visit has
    // no reason to rewrite.
    batch->addChild(still);
    turned->addChild(hidden);
    batch->visit();

    moved->setPosition(CCPoint(12.5f, -3));
    moved->setColor(ccc3(1, 2, 3));
    turned->setRotation(30);
    turned->setScale(1.5f);
    hidden->setPosition(CCPoint(4, 4));
    hidden->setVisible(false);
    batch->visit();

    const ccV3F_C4B_T2F_Quad *quads = batch->getTextureAtlas()->getQuads();
    for (CCSprite *s : {moved, turned, hidden, still}) {
        SCOPED_TRACE(static_cast<char>(s->getTag()));
        const ccV3F_C4B_T2F_Quad own = s->getQuad();
        // Compares bytes and not rounded values, so even a tiny difference between two separate
        // calculations of the same corner would fail.
        EXPECT_EQ(std::memcmp(&own, &quads[s->getAtlasIndex()], sizeof own), 0);
    }
    EXPECT_EQ(quads[moved->getAtlasIndex()].tl.colors.g, 2);
    EXPECT_FLOAT_EQ(quads[moved->getAtlasIndex()].bl.vertices.x, 11.5f);
    EXPECT_EQ(quads[hidden->getAtlasIndex()].tr.vertices.x, 0);
    // A turn of 30 degrees tilts the bottom edge, so its two ends must differ in height. This
    // shows that the rotation really reached the atlas and that the equality above was not between
    // two outdated quads.
    EXPECT_NE(quads[turned->getAtlasIndex()].bl.vertices.y, quads[turned->getAtlasIndex()].br.vertices.y);
}

// A sprite class with a transform of its own keeps it inside a batch; plain sprites beside it keep theirs.
TEST_F(SpriteBatchNodeTest, ASpriteClassWithItsOwnTransformKeepsItInTheBatch)
{
    // Raises the sprite by 100 in its parent's space by changing the finished matrix. The batch
    // can only show this if it asks the sprite for its transform instead of working it out from
    // position, scale and rotation.
    struct RaisedSprite : CCSprite
    {
        CCAffineTransform nodeToParentTransform() override
        {
            CCAffineTransform t = CCSprite::nodeToParentTransform();
            t.ty += 100;
            return t;
        }
    };
    CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture.get());
    RaisedSprite *raised = new RaisedSprite();
    raised->initWithTexture(texture.get(), CCRect(0, 0, 2, 2));
    raised->autorelease();
    CCSprite *plain = sprite('P');
    for (CCSprite *s : {static_cast<CCSprite *>(raised), plain}) {
        s->setPosition(CCPoint(10, 10));
        batch->addChild(s);
    }
    batch->visit();
    // The pointer is used again after the second visit. That works because no sprite is added in
    // between, so the atlas has no cause to grow.
    const ccV3F_C4B_T2F_Quad *quads = batch->getTextureAtlas()->getQuads();
    EXPECT_FLOAT_EQ(quads[raised->getAtlasIndex()].bl.vertices.y, 109);
    EXPECT_FLOAT_EQ(quads[plain->getAtlasIndex()].bl.vertices.y, 9);

    // And after a move, through the per-frame path.
    raised->setPosition(CCPoint(20, 20));
    plain->setPosition(CCPoint(20, 20));
    batch->visit();
    // Top edge at 20 + 1 = 21, plus the 100 from the override. The plain sprite beside it stays at
    // 21, so the offset must not leak from one sprite to the next.
    EXPECT_FLOAT_EQ(quads[raised->getAtlasIndex()].tr.vertices.y, 121);
    EXPECT_FLOAT_EQ(quads[plain->getAtlasIndex()].tr.vertices.y, 21);
}

// The same sprites of one sheet, drawn by a batch node and drawn stand-alone, give the same picture.
TEST_F(SpriteBatchNodeTest, ABatchDrawsWhatStandAloneSpritesDraw)
{
    CCSpriteFrameCache *frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    frames->addSpriteFramesWithFile(testsupport::fixturePath("sheets/format2.plist").c_str());
    frames->addSpriteFramesWithFile(testsupport::fixturePath("sheets/format3.plist").c_str());
    // The batch takes sprites of one texture only, so the frames from both lists have to come from
    // this same sheet. The count of 6 further down confirms that none was refused.
    CCTexture2D *sheet = frames->spriteFrameByName("f2_rotated")->getTexture();
    ASSERT_NE(sheet, nullptr);
    sheet->setAliasTexParameters();

    // Rotated and upright frames, a trimmed frame, a child behind and one in front, a tinted sprite.
    auto build = [](CCNode *root) {
        CCSprite *rotated = CCSprite::createWithSpriteFrameName("f2_rotated");
        rotated->setScale(4);
        rotated->setPosition(CCPoint(18, 48));
        root->addChild(rotated);

        CCSprite *upright = CCSprite::createWithSpriteFrameName("f2_upright");
        upright->setScale(3);
        upright->setPosition(CCPoint(48, 44));
        root->addChild(upright, 1);
        CCSprite *behind = CCSprite::createWithSpriteFrameName("f3_cell");
        behind->setPosition(CCPoint(4, 0));
        upright->addChild(behind, -1);
        CCSprite *front = CCSprite::createWithSpriteFrameName("shared");
        front->setPosition(CCPoint(0, 8));
        front->setRotation(45);
        upright->addChild(front, 1);

        CCSprite *trimmed = CCSprite::createWithSpriteFrameName("f3_alias");
        trimmed->setPosition(CCPoint(18, 16));
        trimmed->setFlipX(true);
        // Added after the first two but with z -1, so draw order and order of arrival differ and
        // the batch has to sort.
        root->addChild(trimmed, -1);

        CCSprite *tinted = CCSprite::createWithSpriteFrameName("f3_cell");
        tinted->setScale(5);
        tinted->setPosition(CCPoint(46, 14));
        tinted->setColor(ccc3(255, 128, 0));
        tinted->setOpacity(200);
        root->addChild(tinted);
    };

    CCScene *scene = CCScene::create();
    CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(sheet);
    build(batch);
    scene->addChild(batch);
    director->runWithScene(scene);
    g_uNumberOfDraws = 0;
    frame();
    const host::RgbaImage batched = capture();
    // Four sprites directly under the root plus the two children of the upright one.
    EXPECT_EQ(batch->getDescendants()->count(), 6u);
    EXPECT_TRUE(testsupport::matchesGolden(batched, "batch/batched_sprites.png", 2));

    CCScene *plainScene = CCScene::create();
    CCNode *root = CCNode::create();
    build(root);
    plainScene->addChild(root);
    director->replaceScene(plainScene);
    frame();
    EXPECT_TRUE(testsupport::imagesMatch(capture(), batched, 2, "batch_vs_stand_alone"));

    // An active grid captures the batch and draws it back through its mesh: with every vertex moved 8
    // pixels right, the picture moves with it.
    CCScene *gridScene = CCScene::create();
    CCSpriteBatchNode *gridBatch = CCSpriteBatchNode::createWithTexture(sheet);
    build(gridBatch);
    CCGrid3D *grid = CCGrid3D::create(CCSize(4, 4));
    ASSERT_NE(grid, nullptr);
    // Four cells per side have five vertices per side, so both loops include 4.
    for (int x = 0; x <= 4; ++x) {
        for (int y = 0; y <= 4; ++y) {
            // Starts from the original vertex, so the shift is exactly 8 however often the loop
            // runs.
            ccVertex3F v = grid->originalVertex(CCPoint(x, y));
            v.x += 8;
            grid->setVertex(CCPoint(x, y), v);
        }
    }
    gridBatch->setGrid(grid);
    grid->setActive(true);
    gridScene->addChild(gridBatch);
    director->replaceScene(gridScene);
    frame();
    // The expected picture is computed from the batched one and not drawn. It starts as a copy for
    // its size, and the loops then overwrite all its pixels.
    host::RgbaImage shifted = batched;
    for (int y = 0; y < kSide; ++y) {
        for (int x = kSide - 1; x >= 0; --x) {
            for (int c = 0; c < 4; ++c) {
                const size_t at = (static_cast<size_t>(y) * kSide + x) * 4 + c;
                // Eight pixels of four bytes each: the pixel at x 10 takes its value from x 2 of
                // the same row. The eight columns uncovered on the left are opaque black.
                shifted.pixels[at] = x >= 8 ? batched.pixels[at - 8 * 4] : (c == 3 ? 255 : 0);
            }
        }
    }
    EXPECT_TRUE(testsupport::imagesMatch(capture(), shifted, 2, "batch_through_grid"));
}

} // namespace
