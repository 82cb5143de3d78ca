/*
 * Tests how particles become textured quads, first for systems that draw themselves and then for
 * systems gathered in a batch node. A standalone system writes into its own quad array; a batched
 * one gives that up and writes into a contiguous range of the batch's shared atlas, starting at
 * its atlas index. Adding, reordering and removing children must keep those ranges gapless and in
 * child order, and the quads must move along with them. The batch fixture colours its three
 * systems differently, so the bytes in the atlas reveal which system owns a quad.
 */
#include "particle_nodes/CCParticleSystemQuad.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "particle_nodes/CCParticleBatchNode.h"
#include "platform/CCImage.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

using namespace tern2d;
using testsupport::Ref;

namespace {

// Opaque white pixels with the premultiplied flag the test chooses.
class WhiteImage : public CCImage
{
public:
    bool init(int side, bool premultiplied)
    {
        // Every byte is 0xFF, so colour and alpha are both at full and the texture leaves a
        // particle's own colour unchanged.
        std::vector<unsigned char> rgba(side * side * 4, 0xFF);
        if (!initWithImageData(rgba.data(), static_cast<int>(rgba.size()), kFmtRawData, side, side, 8))
            return false;
        // Set after loading, so that it overrides whatever the loader stored in the flag.
        m_bPreMulti = premultiplied;
        return true;
    }
};

Ref<CCTexture2D> whiteTexture(int side = 8, bool premultiplied = true)
{
    Ref<WhiteImage> image(new WhiteImage());
    // EXPECT is used because ASSERT needs a function that returns void. The image is released on
    // return; the texture outlives it.
    EXPECT_TRUE(image->init(side, premultiplied));
    Ref<CCTexture2D> texture(new CCTexture2D());
    EXPECT_TRUE(texture->initWithImage(image.get()));
    return texture;
}

// An autoreleased quad system of one colour whose particles live long and keep their size.
CCParticleSystemQuad *coloured(unsigned int total, ccColor4F colour, float size = 4)
{
    CCParticleSystemQuad *system = new CCParticleSystemQuad();
    EXPECT_TRUE(system->initWithTotalParticles(total));
    system->autorelease();
    system->setStartColor(colour);
    system->setEndColor(colour);
    // A life of 100 s means the short updates in these tests do not age particles to death. A test
    // that wants deaths shortens the life or resets the system.
    system->setLife(100);
    system->setStartSize(size);
    system->setEndSize(kCCParticleStartSizeEqualToEndSize);
    system->setDuration(kCCParticleDurationInfinity);
    return system;
}

// Each colour fills a single channel, which is what lets quadColour name the system from one
// quad's bytes.
const ccColor4F kRed = {1, 0, 0, 1};
const ccColor4F kGreen = {0, 1, 0, 1};
const ccColor4F kBlue = {0, 0, 1, 1};

class ParticleQuadTest : public testsupport::HeadlessDirectorTest
{
protected:
    // One particle of the system, drawn into its current quad.
    static tCCParticle particle(float size, float rotation, ccColor4F colour)
    {
        // Zero-initialised, so fields that are not set below have a defined value.
        tCCParticle p{};
        p.size = size;
        p.rotation = rotation;
        p.color = colour;
        return p;
    }
};

// ---- Quads ------------------------------------------------------------------------------------------------------

TEST_F(ParticleQuadTest, CornersOfUprightAndRotatedParticles)
{
    CCParticleSystemQuad *system = coloured(1, kRed);
    // A particle of size 10 at (100, 100) reaches 5 points each way. At rotation 90 the
    // bottom-left offset (-5, -5) turns clockwise into (-5, 5), so that corner lands on (95, 105).
    const struct
    {
        float rotation;
        CCPoint bl, br, tr, tl;
    } cases[] = {
        {0, {95, 95}, {105, 95}, {105, 105}, {95, 105}},
        // Positive rotations turn the quad clockwise on screen.
        {90, {95, 105}, {95, 95}, {105, 95}, {105, 105}},
        {180, {105, 105}, {95, 105}, {95, 95}, {105, 95}},
        {-90, {105, 95}, {105, 105}, {95, 105}, {95, 95}},
    };
    for (const auto &c : cases) {
        tCCParticle p = particle(10, c.rotation, kRed);
        // No update has run, so the system's current particle index is still 0 and the result
        // lands in quad 0.
        system->updateQuadWithParticle(&p, CCPoint(100, 100));
        const ccV3F_C4B_T2F_Quad &q = system->getQuads()[0];
        const auto near = [&](const ccVertex3F &v, const CCPoint &expected, const char *corner) {
            EXPECT_NEAR(v.x, expected.x, 1e-4) << corner << " at rotation " << c.rotation;
            EXPECT_NEAR(v.y, expected.y, 1e-4) << corner << " at rotation " << c.rotation;
        };
        near(q.bl.vertices, c.bl, "bottom-left");
        near(q.br.vertices, c.br, "bottom-right");
        near(q.tr.vertices, c.tr, "top-right");
        near(q.tl.vertices, c.tl, "top-left");
    }
}

TEST_F(ParticleQuadTest, ColourBytesAreTruncatedAndPremultipliedOnRequest)
{
    CCParticleSystemQuad *system = coloured(1, kRed);
    // Premultiplying happens before the conversion to bytes: green is 0.5 * 0.5 * 255 = 63.75, cut
    // to 63. Without it, green is 0.5 * 255 = 127.5, cut to 127. In the last row, 0.999 * 255 =
    // 254.7 gives 254, which rounding would have made 255.
    const struct
    {
        bool premultiply;
        ccColor4F colour;
        ccColor4B expected;
    } cases[] = {
        {true, {1, 0.5f, 0, 0.5f}, {127, 63, 0, 127}},
        {false, {1, 0.5f, 0, 0.5f}, {255, 127, 0, 127}},
        // Colours drift a little past their range in a particle's last frame: clamped, never wrapped.
        {false, {1.02f, -0.01f, 0.999f, 1.5f}, {255, 0, 254, 255}},
    };
    for (const auto &c : cases) {
        system->setOpacityModifyRGB(c.premultiply);
        tCCParticle p = particle(2, 0, c.colour);
        system->updateQuadWithParticle(&p, CCPoint(0, 0));
        const ccV3F_C4B_T2F_Quad &q = system->getQuads()[0];
        for (const ccV3F_C4B_T2F *v : {&q.tl, &q.bl, &q.tr, &q.br}) {
            EXPECT_EQ(v->colors.r, c.expected.r);
            EXPECT_EQ(v->colors.g, c.expected.g);
            EXPECT_EQ(v->colors.b, c.expected.b);
            EXPECT_EQ(v->colors.a, c.expected.a);
        }
    }
}

TEST_F(ParticleQuadTest, TextureCoordinatesFollowTheRectangleAndFramesOfTheSameTextureChangeNothing)
{
    Ref<CCTexture2D> texture = whiteTexture(8);
    CCParticleSystemQuad *system = coloured(2, kRed);
    // The rectangle covers x from 2 to 6 of an 8-pixel texture, hence u from 2 / 8 = 0.25 to 6 / 8
    // = 0.75.
    system->setTextureWithRect(texture.get(), CCRect(2, 0, 4, 8));
    for (unsigned int i = 0; i < 2; ++i) {
        const ccV3F_C4B_T2F_Quad &q = system->getQuads()[i];
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0.25f);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.0f);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, 0.75f);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, 1.0f);
        EXPECT_FLOAT_EQ(q.bl.texCoords.v, 1.0f) << "images are stored top row first";
    }

    CCSpriteFrame *frame = CCSpriteFrame::createWithTexture(texture.get(), CCRect(0, 0, 2, 2));
    // The frame has the texture already in use, so its rectangle is ignored; applying it would
    // have moved the left edge to u = 0.
    system->setDisplayFrame(frame);
    EXPECT_FLOAT_EQ(system->getQuads()[0].tl.texCoords.u, 0.25f);

    Ref<CCTexture2D> other = whiteTexture(4);
    // A different texture is taken over whole. The frame covers just half of its width, yet u
    // still runs to 1.
    system->setDisplayFrame(CCSpriteFrame::createWithTexture(other.get(), CCRect(0, 0, 2, 2)));
    EXPECT_EQ(system->getTexture(), other.get());
    EXPECT_FLOAT_EQ(system->getQuads()[0].tl.texCoords.u, 0.0f) << "the whole texture";
    EXPECT_FLOAT_EQ(system->getQuads()[0].br.texCoords.u, 1.0f);
}

TEST_F(ParticleQuadTest, ChangingTheParticleCount)
{
    Ref<CCTexture2D> texture = whiteTexture(8);
    CCParticleSystemQuad *system = coloured(10, kRed);
    system->setTexture(texture.get());
    system->setEmissionRate(1000);
    // One second at 1000 per second asks for far more than the 10 slots, so emission stops at the
    // total.
    system->update(1.0f);
    ASSERT_EQ(system->getParticleCount(), 10u);

    // Smaller: the slots stay, and every living particle dies in the next step.
    system->setTotalParticles(4);
    EXPECT_EQ(system->getTotalParticles(), 4u);
    EXPECT_EQ(system->getAllocatedCount(), 10u);
    // A rate of 0 keeps new particles from hiding the deaths. No time passes in the update either,
    // so the lowered total is what ends them, not their age.
    system->setEmissionRate(0);
    system->update(0);
    EXPECT_EQ(system->getParticleCount(), 0u);

    // Larger: everything is reallocated and wiped; the new quads still map the whole texture.
    system->setEmissionRate(1000);
    system->update(1.0f);
    system->setTotalParticles(20);
    EXPECT_EQ(system->getAllocatedCount(), 20u);
    EXPECT_EQ(system->getTotalParticles(), 20u);
    // Slot 3 held one of the four living particles with most of its 100 s left, so a zero here
    // shows that growing wiped it.
    EXPECT_EQ(system->getParticles()[3].lifeLeft, 0.0f);
    EXPECT_FLOAT_EQ(system->getQuads()[19].br.texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(system->getQuads()[19].br.texCoords.v, 1.0f);

    // Growing past the limit leaves the current count in place, and the system stays usable.
    system->setTotalParticles(CCParticleSystemQuad::kMaxStandaloneParticles + 1);
    EXPECT_EQ(system->getTotalParticles(), 20u) << "more than 16-bit indices reach is refused";
    system->unscheduleUpdate();
}

TEST_F(ParticleQuadTest, AStandaloneSystemDrawsItsParticlesOnlyWithATexture)
{
    Ref<CCTexture2D> texture = whiteTexture(8);
    CCScene *scene = CCScene::create();
    CCParticleSystemQuad *system = coloured(1, ccc4f(1, 1, 1, 1), 16);
    system->setEmissionRate(1000);
    system->setPosition(CCPoint(20, 20));
    scene->addChild(system);
    runScene(scene);
    frame();
    ASSERT_EQ(system->getParticleCount(), 1u);
    // Pixel rows count from the top while node positions count from the bottom of the 64-point
    // window, hence 64 - 20.
    EXPECT_EQ(pixelAt(20, 64 - 20)[0], 0) << "no texture: nothing drawn";

    system->setTexture(texture.get());
    frame();
    EXPECT_EQ(pixelAt(20, 64 - 20)[0], 255);
    EXPECT_EQ(pixelAt(20, 64 - 20)[1], 255);
    // The 16-point square around x = 20 spans 12 to 28, so 40 lies well clear of it.
    EXPECT_EQ(pixelAt(40, 64 - 20)[0], 0) << "outside the 16-point square";
}

// ---- Batch node -------------------------------------------------------------------------------------------------

class ParticleBatchTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        texture = whiteTexture(8);
        // A capacity of 1 is too small for any of the three systems, so adding them forces the
        // atlas to grow.
        batch = CCParticleBatchNode::createWithTexture(texture.get(), 1);
        batch->retain();
        a = coloured(3, kRed);
        b = coloured(2, kGreen);
        c = coloured(4, kBlue);
    }

    void TearDown() override
    {
        // Batch and texture go while the director is still up, before the base class tears it
        // down.
        batch->release();
        texture.reset();
        HeadlessDirectorTest::TearDown();
    }

    // The batch's children by colour ("R", "G", "B"), checking the range invariant on the way.
    std::string order()
    {
        std::string names;
        // Running total of the particles seen so far, which is where the next child's range has to
        // begin. For the order B, R, G the ranges start at 0, 4 and 7 and the atlas ends up with 9
        // quads.
        unsigned int next = 0;
        CCArray *children = batch->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i) {
            CCParticleSystem *s = static_cast<CCParticleSystem *>(children->objectAtIndex(i));
            names += s == a ? 'R' : s == b ? 'G' : 'B';
            EXPECT_EQ(s->getAtlasIndex(), next) << names;
            EXPECT_EQ(s->getBatchNode(), batch);
            next += s->getTotalParticles();
        }
        EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), next);
        return names;
    }

    // Each system draws one particle into the first quad of its range.
    void drawOneParticleEach()
    {
        // A system that already has a particle gets no second one, so calling this again only
        // redraws.
        for (CCParticleSystem *s : {a, b, c}) {
            if (s->getParticleCount() == 0)
                s->addParticle();
            // A step of zero writes the quads without ageing the particles.
            s->update(0);
        }
    }

    // The colour of atlas quad `index` as "R", "G", "B" or "-" (zeroed).
    char quadColour(unsigned int index)
    {
        // The bottom-left corner stands for the whole quad, as a particle's four corners share one
        // colour.
        const ccColor4B colour = batch->getTextureAtlas()->getQuads()[index].bl.colors;
        return colour.r ? 'R' : colour.g ? 'G' : colour.b ? 'B' : '-';
    }

    Ref<CCTexture2D> texture;
    CCParticleBatchNode *batch = nullptr;
    // The three systems are autoreleased and not retained by the fixture, so a test that needs one
    // to survive its removal takes its own reference.
    CCParticleSystemQuad *a = nullptr; // red, 3 particles
    CCParticleSystemQuad *b = nullptr; // green, 2
    CCParticleSystemQuad *c = nullptr; // blue, 4
};

TEST_F(ParticleBatchTest, ChildrenAreOrderedByZAndOwnContiguousRanges)
{
    // Set before the first addChild, because the batch takes over the blend function of its first
    // child at that moment.
    a->setBlendAdditive(true);
    batch->addChild(a, 0);
    batch->addChild(b, 0);
    // Blue goes in front of systems that already have ranges: it takes 0 to 3 and pushes red to 4
    // to 6 and green to 7 to 8.
    batch->addChild(c, -1);
    EXPECT_EQ(order(), "BRG") << "equal z keeps insertion order";
    EXPECT_EQ(c->getAtlasIndex(), 0u);
    EXPECT_EQ(a->getAtlasIndex(), 4u);
    EXPECT_EQ(b->getAtlasIndex(), 7u);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 9u);
    EXPECT_TRUE(batch->getBlendFunc().src == GLenum(GL_SRC_ALPHA) && batch->getBlendFunc().dst == GLenum(GL_ONE))
        << "the first child's blend function";
    EXPECT_EQ(a->getQuads(), nullptr) << "batched systems keep no quads of their own";

    drawOneParticleEach();
    EXPECT_EQ(quadColour(0), 'B');
    EXPECT_EQ(quadColour(4), 'R');
    EXPECT_EQ(quadColour(7), 'G');
}

TEST_F(ParticleBatchTest, ReorderingMovesTheQuadsWithTheSystem)
{
    batch->addChild(a, 0);
    batch->addChild(b, 0);
    batch->addChild(c, -1);
    drawOneParticleEach();

    // Red moves to the front with its three quads, so blue now starts at 3 and green stays at 7.
    // Nothing is redrawn before the checks, so the atlas contents themselves must have been moved.
    batch->reorderChild(a, -2);
    EXPECT_EQ(order(), "RBG");
    EXPECT_EQ(quadColour(0), 'R');
    EXPECT_EQ(quadColour(3), 'B');
    EXPECT_EQ(quadColour(7), 'G');

    // Through the node's own z order as well.
    b->setZOrder(-5);
    EXPECT_EQ(order(), "GRB");
    EXPECT_EQ(b->getZOrder(), -5);
    EXPECT_EQ(quadColour(0), 'G');
    EXPECT_EQ(quadColour(2), 'R');
    EXPECT_EQ(quadColour(5), 'B');

    // Blue is last already, so its quads stay put and the stored z alone changes.
    batch->reorderChild(c, 7);
    EXPECT_EQ(order(), "GRB") << "already last";
    EXPECT_EQ(c->getZOrder(), 7);
}

TEST_F(ParticleBatchTest, RemovingASystemZeroesTheFreedQuadsAndGivesItItsOwnBuffers)
{
    batch->addChild(a, 0);
    batch->addChild(b, 1);
    batch->addChild(c, 2);
    drawOneParticleEach();
    a->retain();

    // Removing the three red quads shifts the other six down: green starts at 0, blue at 2. Quads
    // 6 to 8 must be zeroed, or they would keep stale copies of blue's old range.
    batch->removeChild(a, true);
    EXPECT_EQ(order(), "GB");
    EXPECT_EQ(quadColour(0), 'G');
    EXPECT_EQ(quadColour(2), 'B');
    for (unsigned int i = 6; i < 9; ++i)
        EXPECT_EQ(quadColour(i), '-') << "freed quad " << i;
    EXPECT_EQ(a->getBatchNode(), nullptr);
    EXPECT_EQ(a->getParent(), nullptr);
    ASSERT_NE(a->getQuads(), nullptr);
    EXPECT_EQ(a->getTexture(), texture.get()) << "the batch node's texture";
    // The last of the three new quads is checked to show that texture coordinates were set up for
    // the whole array and not just the first entry.
    EXPECT_FLOAT_EQ(a->getQuads()[2].br.texCoords.u, 1.0f);
    a->release();

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
    EXPECT_EQ(b->getBatchNode(), nullptr);
}

TEST_F(ParticleBatchTest, ADyingBatchedParticleCollapsesItsQuadAndSwapsQuadIndices)
{
    // Blue takes quads 0 to 3, so red's particles are drawn into atlas quads 4 and 5.
    batch->addChild(c, 0);
    batch->addChild(a, 1);
    a->setPosition(CCPoint(10, 0));
    // addParticle reads the life at birth, so the first particle gets 0.5 s and the second 5 s.
    // The step of 1 s below kills just the first.
    a->setLife(0.5f);
    a->addParticle();
    a->setLife(5);
    a->addParticle();
    a->update(0);
    const ccV3F_C4B_T2F_Quad &first = batch->getTextureAtlas()->getQuads()[4];
    EXPECT_NE(first.tr.vertices.x, 0.0f);

    a->update(1.0f);
    EXPECT_EQ(a->getParticleCount(), 1u);
    // The range keeps its full length after a death, so the dead particle's quad is shrunk to zero
    // area instead of being left out.
    EXPECT_EQ(first.tr.vertices.x, 0.0f);
    EXPECT_EQ(first.bl.vertices.y, 0.0f);
    EXPECT_EQ(first.bl.colors.r, 255) << "colours stay";
    // The survivor moves to particle slot 0 but goes on drawing into quad 1. Swapping the indices
    // keeps every quad of the range assigned to exactly one slot.
    EXPECT_EQ(a->getParticles()[0].quadIndex, 1u) << "the survivor keeps its quad";
    EXPECT_EQ(a->getParticles()[1].quadIndex, 0u) << "the vacated slot takes the dead one's";
    // Batched particles are drawn without the emitter's transform: its position is added.
    const ccV3F_C4B_T2F_Quad &second = batch->getTextureAtlas()->getQuads()[5];
    EXPECT_FLOAT_EQ((second.bl.vertices.x + second.tr.vertices.x) / 2, 10.0f);
}

TEST_F(ParticleBatchTest, AFinishedBatchedSystemLeavesTheBatchAndItsRange)
{
    batch->addChild(a, 0);
    batch->addChild(b, 1);
    batch->addChild(c, 2);
    drawOneParticleEach();
    b->setAutoRemoveOnFinish(true);
    b->retain();
    // The reset ends the living particle, whose 100 s would outlast the 0.1 s step. Stopping
    // afterwards prevents a replacement, so the update finds the system empty and removes it.
    b->resetSystem();
    b->stopSystem();
    b->update(0.1f);

    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(b->getBatchNode(), nullptr);
    EXPECT_EQ(order(), "RB");
    EXPECT_EQ(quadColour(0), 'R');
    EXPECT_EQ(quadColour(3), 'B');
    // Red keeps 0 to 2 and blue moves down to 3 to 6, which leaves the two quads green gave up at
    // the end.
    for (unsigned int i = 7; i < 9; ++i)
        EXPECT_EQ(quadColour(i), '-') << "freed quad " << i;
    b->release();
}

TEST_F(ParticleBatchTest, ASystemThatOutlivesItsBatchNodeDrawsOnItsOwn)
{
    // Created with a single reference, so the release below destroys the batch while red, retained
    // separately, lives on.
    CCParticleBatchNode *own = new CCParticleBatchNode();
    ASSERT_TRUE(own->initWithTexture(texture.get(), 4));
    own->addChild(a);
    a->retain();
    a->addParticle();
    own->release();

    EXPECT_EQ(a->getBatchNode(), nullptr);
    EXPECT_EQ(a->getParent(), nullptr);
    ASSERT_NE(a->getQuads(), nullptr);
    // With no life and a reset, the next update must go through a particle's death, the step that
    // writes to the batch's atlas when a system is batched.
    a->setLife(0);
    a->resetSystem();
    a->update(1.0f); // the dying particle no longer reaches the freed batch node
    EXPECT_EQ(a->getParticleCount(), 0u);
    a->release();
}

// Tries a plain node, a particle system without quads, a system that already has a parent and a
// null pointer. The batch must turn them all away without reserving any atlas quads.
TEST_F(ParticleBatchTest, OnlyParentlessQuadSystemsAreTaken)
{
    batch->addChild(CCNode::create());
    CCParticleSystem *plain = new CCParticleSystem();
    plain->initWithTotalParticles(1);
    plain->unscheduleUpdate();
    batch->addChild(plain);
    plain->release();
    CCNode *other = CCNode::create();
    other->addChild(a);
    batch->addChild(a);
    batch->addChild(nullptr);
    EXPECT_EQ(batch->getChildrenCount(), 0u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
    // Reordering or removing a system that is not a child must leave the batch alone, even though
    // green is of an acceptable type.
    batch->reorderChild(b, 3); // not a child: refused
    batch->removeChild(b, true);
}

TEST_F(ParticleBatchTest, TheBatchDrawsEverySystemInOneCall)
{
    CCScene *scene = CCScene::create();
    scene->addChild(batch);
    a->setStartSize(8);
    c->setStartSize(8);
    a->setPosition(CCPoint(10, 10));
    c->setPosition(CCPoint(50, 50));
    batch->addChild(a);
    batch->addChild(c);
    a->addParticle();
    c->addParticle();
    runScene(scene);

    // Counts the draws of one direct visit, apart from any frame: two systems, yet the counter
    // rises by one.
    const unsigned int before = g_uNumberOfDraws;
    batch->visit();
    EXPECT_EQ(g_uNumberOfDraws, before + 1);
    frame();
    const auto red = pixelAt(10, 64 - 10);
    const auto blue = pixelAt(50, 64 - 50);
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[2], 0);
    EXPECT_EQ(blue[2], 255);
    EXPECT_EQ(blue[0], 0);
    // The 8-point squares span 6 to 14 and 46 to 54, so a point between them must stay black.
    EXPECT_EQ(pixelAt(30, 32)[0], 0);
}

} // namespace
