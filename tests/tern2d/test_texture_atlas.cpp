/*
 * Edits an atlas through its public calls and checks the outcome either in its array of quads or
 * in the pixels it draws. Tests of order tag each quad with a letter, so the array reads as a
 * string; tests of drawing give quads plain colours and read the surface. The fixture sets the
 * matrices and a white texture, but a test that draws must first make the shader program current.
 * The dirty flag connects the two halves: it tells a draw whether the quads have to be uploaded to
 * GL again.
 */
#include "textures/CCTextureAtlas.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "kazmath/GL/matrix.h"
#include "kazmath/mat4.h"
#include "platform/CCGLCalls.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/EngineRef.h"
#include "support/HeadlessGL.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace {

using testsupport::Ref;

using Pixel = std::array<uint8_t, 4>;

// A quad that carries a letter in its top-left x, so the order of quads reads as a string.
ccV3F_C4B_T2F_Quad labelled(char label)
{
    // Everything but one coordinate is zero, so a quad without a label can be told apart by x ==
    // 0. The character code fits a float exactly and survives the way back.
    ccV3F_C4B_T2F_Quad quad{};
    quad.tl.vertices.x = static_cast<float>(label);
    return quad;
}

// An axis-aligned quad over pixels [x0, x1) x [y0, y1) (origin bottom-left) in one colour.
ccV3F_C4B_T2F_Quad square(float x0, float y0, float x1, float y1, ccColor4B colour)
{
    ccV3F_C4B_T2F_Quad quad{};
    // The origin is at the bottom, so the top corners take the larger y1.
    quad.tl.vertices = vertex3(x0, y1, 0);
    quad.bl.vertices = vertex3(x0, y0, 0);
    quad.tr.vertices = vertex3(x1, y1, 0);
    quad.br.vertices = vertex3(x1, y0, 0);
    for (ccV3F_C4B_T2F *v : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
        v->colors = colour;
        // All four corners use the same point in the middle of the texture, so the sampled colour
        // does not depend on filtering or on the size of the quad.
        v->texCoords = tex2(0.5f, 0.5f);
    }
    return quad;
}

const ccColor4B kRed = {255, 0, 0, 255};
const ccColor4B kGreen = {0, 255, 0, 255};
const ccColor4B kBlue = {0, 0, 255, 255};

// A 64 x 64 surface with one unit per pixel, origin bottom-left, blending off; atlases sample a white
// texture, so a quad shows its vertex colour.
class TextureAtlasTest : public testsupport::HeadlessGLTest
{
protected:
    static constexpr int kSide = 64;

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        ccGLInvalidateStateCache();
        // Autoreleased atlases hold GL objects of this context: they go before it does.
        CCPoolManager::sharedPoolManager()->push();
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0, kSide, 0, kSide, -1, 1);
        kmGLMultMatrix(&ortho);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        clear();

        // White multiplies a vertex colour by one, so the colour reaches the surface unchanged and
        // can be compared exactly.
        const std::vector<unsigned char> white(2 * 2 * 4, 0xFF);
        white_.reset(new CCTexture2D());
        ASSERT_TRUE(white_->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 2, 2, CCSize(2, 2)));
    }

    void TearDown() override
    {
        // The order runs from users to owners: the fixture's own reference goes first, then
        // popping the pool frees autoreleased atlases, then the caches let go of what they hold.
        // The context comes last, because deleting GL objects needs it.
        white_.reset();
        CCPoolManager::sharedPoolManager()->pop();
        CCTextureCache::purgeSharedTextureCache();
        CCShaderCache::purgeSharedShaderCache();
        ccGLInvalidateStateCache();
        HeadlessGLTest::TearDown();
    }

    static void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    Ref<CCTextureAtlas> atlas(unsigned int capacity)
    {
        Ref<CCTextureAtlas> atlas(new CCTextureAtlas());
        EXPECT_TRUE(atlas->initWithTexture(white_.get(), capacity));
        return atlas;
    }

    // An atlas holding the letters of `labels` in order, with room for `spare` more.
    Ref<CCTextureAtlas> lettered(const std::string &labels, unsigned int spare = 0)
    {
        // A new atlas has room but no quads in use. Updating index i raises the count to i + 1, so
        // filling in order ends with the count at labels.size() and `spare` places left free.
        Ref<CCTextureAtlas> a = atlas(static_cast<unsigned int>(labels.size()) + spare);
        for (unsigned int i = 0; i < labels.size(); ++i) {
            ccV3F_C4B_T2F_Quad quad = labelled(labels[i]);
            a->updateQuad(&quad, i);
        }
        return a;
    }

    // The quads in use as letters ('.' for an all-zero quad); reading marks the atlas dirty.
    static std::string letters(CCTextureAtlas *atlas, unsigned int count)
    {
        // `count` may go past the quads in use, to look at spare places, but must not exceed the
        // capacity, where the array ends.
        std::string out;
        const ccV3F_C4B_T2F_Quad *quads = atlas->getQuads();
        for (unsigned int i = 0; i < count; ++i) {
            const float x = quads[i].tl.vertices.x;
            out += x == 0 ? '.' : static_cast<char>(x);
        }
        return out;
    }
    static std::string letters(CCTextureAtlas *atlas) { return letters(atlas, atlas->getTotalQuads()); }

    // The program that draws atlases, current with the matrices set.
    static void useProgram()
    {
        // The uniforms go to the program in use and are filled from the current matrices, so use()
        // comes first and the matrices must already be set. TearDown() purges the cache, so each
        // test gets a program from its own context.
        CCGLProgram *program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
        program->use();
        program->setUniformsForBuiltins();
        ccGLBlendFunc(GL_ONE, GL_ZERO);
    }

    // Pixel (x, y) with the origin bottom-left.
    Pixel glPixel(int x, int y) const { return pixelAt(x, kSide - 1 - y); }

    Ref<CCTexture2D> white_;
};

Pixel rgba(const ccColor4B &c) { return {c.r, c.g, c.b, c.a}; }
const Pixel kBlack = {0, 0, 0, 255};

// ---- Quad order -----------------------------------------------------------------------------------------

TEST_F(TextureAtlasTest, EditsGiveTheQuadOrderAndDirtyState)
{
    struct Case
    {
        const char *name;
        // Without spare places the capacity equals the number of letters.
        std::string start;
        unsigned int spare;
        std::function<void(CCTextureAtlas *)> edit;
        std::string expected; // the quads in use afterwards
        // False also stands for calls that alter quads or the count yet leave the flag alone, such
        // as filling with empty quads. A caller cannot count on those to cause an upload.
        bool dirty;
    };
    // A target index counts places in the finished order: moving two quads from 1 to 4 in ABCDEFG
    // takes out BC, closes the gap and puts BC at index 4, giving ADEFBCG. The form with two
    // arguments copies the tail instead: from 1 to 3 in ABCD it writes BCD to places 3 to 5 while
    // the count stays 4, so ABCB is what shows.
    const Case cases[] = {
        {"insertQuadFromIndex forward", "ABCDEF", 0, [](CCTextureAtlas *a) { a->insertQuadFromIndex(2, 5); },
         "ABDEFC", true},
        {"insertQuadFromIndex backward", "ABCDEF", 0, [](CCTextureAtlas *a) { a->insertQuadFromIndex(5, 2); },
         "ABFCDE", true},
        {"insertQuadFromIndex in place", "ABC", 0, [](CCTextureAtlas *a) { a->insertQuadFromIndex(1, 1); }, "ABC",
         false},
        {"move a block back", "ABCDEFG", 0, [](CCTextureAtlas *a) { a->moveQuadsFromIndex(4, 2, 1); }, "AEFBCDG",
         true},
        {"move a block forward", "ABCDEFG", 0, [](CCTextureAtlas *a) { a->moveQuadsFromIndex(1, 2, 4); },
         "ADEFBCG", true},
        {"move the tail up (overlapping)", "ABCD", 2, [](CCTextureAtlas *a) { a->moveQuadsFromIndex(1, 3); },
         "ABCB", false},
        {"insertQuad in the middle", "ABC", 1,
         [](CCTextureAtlas *a) {
             ccV3F_C4B_T2F_Quad x = labelled('X');
             a->insertQuad(&x, 1);
         },
         "AXBC", true},
        {"insertQuad at the end appends", "ABC", 1,
         [](CCTextureAtlas *a) {
             // Index 3 equals the number of quads in use, the highest index that insertQuad()
             // accepts.
             ccV3F_C4B_T2F_Quad x = labelled('X');
             a->insertQuad(&x, 3);
         },
         "ABCX", true},
        {"removeQuadAtIndex", "ABCD", 0, [](CCTextureAtlas *a) { a->removeQuadAtIndex(1); }, "ACD", true},
        {"removeQuadsAtIndex", "ABCDEF", 0, [](CCTextureAtlas *a) { a->removeQuadsAtIndex(1, 3); }, "AEF", true},
        {"updateQuad past the end", "AB", 3,
         [](CCTextureAtlas *a) {
             // Skips places 2 and 3. The count jumps from 2 to 5, and the gap counts as quads in
             // use that are all zero.
             ccV3F_C4B_T2F_Quad x = labelled('X');
             a->updateQuad(&x, 4);
         },
         "AB..X", true},
        {"updateQuad below the end", "ABC", 0,
         [](CCTextureAtlas *a) {
             ccV3F_C4B_T2F_Quad x = labelled('X');
             a->updateQuad(&x, 0);
         },
         "XBC", true},
        {"increaseTotalQuadsWith", "AB", 2, [](CCTextureAtlas *a) { a->increaseTotalQuadsWith(2); }, "AB..", false},
        {"fillWithEmptyQuadsFromIndex", "ABCD", 0, [](CCTextureAtlas *a) { a->fillWithEmptyQuadsFromIndex(1, 2); },
         "A..D", false},
        {"removeAllQuads", "ABC", 0, [](CCTextureAtlas *a) { a->removeAllQuads(); }, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CCTextureAtlas> a = lettered(c.start, c.spare);
        useProgram();
        a->drawQuads(); // uploads, so the atlas is clean before the edit
        ASSERT_FALSE(a->isDirty());
        c.edit(a.get());
        // Has to come before letters(), whose getQuads() call would mark the atlas dirty whatever
        // the edit did.
        EXPECT_EQ(a->isDirty(), c.dirty);
        EXPECT_EQ(letters(a.get()), c.expected);
    }
}

TEST_F(TextureAtlasTest, OutOfRangeEditsAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(CCTextureAtlas *)> edit;
    };
    ccV3F_C4B_T2F_Quad x = labelled('X');
    // Each atlas holds ABC with a capacity of 3, so the calls break a bound by little. The
    // wrapping case matters most: 2 + 0xFFFFFFFF is 1 in 32 bits, so a plain test of index +
    // amount against the count would let it through. Moving the tail from 0 to 1 would need a
    // fourth place.
    const Case cases[] = {
        {"insertQuad past the quads in use", [&](CCTextureAtlas *a) { a->insertQuad(&x, 4); }},
        {"insertQuad into a full atlas", [&](CCTextureAtlas *a) { a->insertQuad(&x, 0); }},
        {"insertQuad of null", [&](CCTextureAtlas *a) { a->insertQuad(nullptr, 0); }},
        {"updateQuad at the capacity", [&](CCTextureAtlas *a) { a->updateQuad(&x, 3); }},
        {"insertQuadFromIndex past the end", [](CCTextureAtlas *a) { a->insertQuadFromIndex(0, 3); }},
        {"removeQuadAtIndex past the end", [](CCTextureAtlas *a) { a->removeQuadAtIndex(3); }},
        {"removeQuadsAtIndex overrunning", [](CCTextureAtlas *a) { a->removeQuadsAtIndex(1, 3); }},
        {"removeQuadsAtIndex wrapping", [](CCTextureAtlas *a) { a->removeQuadsAtIndex(2, 0xFFFFFFFFu); }},
        {"moveQuadsFromIndex overrunning", [](CCTextureAtlas *a) { a->moveQuadsFromIndex(0, 2, 2); }},
        {"moveQuadsFromIndex tail past the capacity", [](CCTextureAtlas *a) { a->moveQuadsFromIndex(0, 1); }},
        {"fillWithEmptyQuadsFromIndex overrunning", [](CCTextureAtlas *a) { a->fillWithEmptyQuadsFromIndex(2, 2); }},
        {"increaseTotalQuadsWith past the capacity", [](CCTextureAtlas *a) { a->increaseTotalQuadsWith(1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CCTextureAtlas> a = lettered("ABC");
        c.edit(a.get());
        EXPECT_EQ(a->getTotalQuads(), 3u);
        EXPECT_EQ(a->getCapacity(), 3u);
        EXPECT_EQ(letters(a.get()), "ABC");
    }
}

// ---- Capacity -------------------------------------------------------------------------------------------

TEST_F(TextureAtlasTest, ResizingKeepsLowerQuadsZeroFillsNewOnesAndClampsTheCount)
{
    Ref<CCTextureAtlas> a = lettered("ABCDE");
    ASSERT_TRUE(a->resizeCapacity(8));
    EXPECT_EQ(a->getCapacity(), 8u);
    EXPECT_EQ(a->getTotalQuads(), 5u);
    EXPECT_TRUE(a->isDirty());
    // Reads all eight places although five are in use, to see that the added ones are zero and not
    // leftover memory.
    EXPECT_EQ(letters(a.get(), 8), "ABCDE...");

    // Shrinking below the count cuts the count down to the new capacity.
    ASSERT_TRUE(a->resizeCapacity(2));
    EXPECT_EQ(a->getTotalQuads(), 2u);
    EXPECT_EQ(letters(a.get()), "AB");

    ASSERT_TRUE(a->resizeCapacity(0));
    EXPECT_EQ(a->getTotalQuads(), 0u);
    // Going through a capacity of 0 must drop the old quads, so AB does not come back. The count
    // is still 0, which is why three places are asked for explicitly.
    ASSERT_TRUE(a->resizeCapacity(3));
    EXPECT_EQ(letters(a.get(), 3), "...");
}

TEST_F(TextureAtlasTest, AnEmptyAtlasIsValidAndDrawsNothing)
{
    Ref<CCTextureAtlas> a = atlas(0);
    EXPECT_EQ(a->getCapacity(), 0u);
    EXPECT_TRUE(a->isDirty());

    useProgram();
    // Makes the cache forget which texture is bound. Otherwise a bind of the white texture could
    // be skipped as redundant, and a count of 0 would prove nothing. The counters are reset after
    // the program is set up, so they see just the two draws.
    ccGLInvalidateStateCache();
    gl::resetCallCounts();
    // The counter runs on for the whole process, so tests compare with a value taken just before
    // the draw.
    const unsigned int draws = g_uNumberOfDraws;
    a->drawQuads();
    a->drawNumberOfQuads(0, 0);
    EXPECT_EQ(g_uNumberOfDraws, draws);
    EXPECT_EQ(gl::callCount(gl::Call::BindTexture), 0u) << "drawing no quads binds nothing";
}

// ---- Drawing ----------------------------------------------------------------------------------------------

TEST_F(TextureAtlasTest, ADrawShowsTheQuadsAndCountsOneDraw)
{
    Ref<CCTextureAtlas> a = atlas(3);
    const ccColor4B colours[] = {kRed, kGreen, kBlue};
    for (unsigned int i = 0; i < 3; ++i) {
        // The squares cover x from 8 to 16, 24 to 32 and 40 to 48, with gaps between them; the
        // pixels read at 12, 28 and 44 lie in their middles.
        ccV3F_C4B_T2F_Quad q = square(8.0f + 16 * i, 8, 16.0f + 16 * i, 16, colours[i]);
        a->updateQuad(&q, i);
    }
    useProgram();
    const unsigned int draws = g_uNumberOfDraws;
    a->drawQuads();
    EXPECT_EQ(g_uNumberOfDraws, draws + 1);
    EXPECT_FALSE(a->isDirty());
    EXPECT_EQ(glPixel(12, 12), rgba(kRed));
    EXPECT_EQ(glPixel(28, 12), rgba(kGreen));
    EXPECT_EQ(glPixel(44, 12), rgba(kBlue));
    EXPECT_EQ(glPixel(12, 30), kBlack);
}

TEST_F(TextureAtlasTest, GetQuadsMakesTheNextDrawUploadAndSetQuadsDoesNot)
{
    Ref<CCTextureAtlas> a = atlas(1);
    ccV3F_C4B_T2F_Quad q = square(0, 0, 16, 16, kRed);
    a->updateQuad(&q, 0);
    useProgram();
    a->drawQuads();
    ASSERT_EQ(glPixel(8, 8), rgba(kRed));

    // Asking for the pointer marks the atlas dirty at once, before anything is written. The write
    // below is uploaded for that reason, as the atlas does not see it happen.
    ccV3F_C4B_T2F_Quad *quads = a->getQuads();
    quads[0] = square(0, 0, 16, 16, kGreen);
    clear();
    a->drawQuads();
    EXPECT_EQ(glPixel(8, 8), rgba(kGreen));

    // Writing through the pointer kept from before, then handing it back, is not a change the atlas sees.
    quads[0] = square(0, 0, 16, 16, kBlue);
    a->setQuads(quads);
    EXPECT_FALSE(a->isDirty());
    clear();
    a->drawQuads();
    // The array now holds blue while the GL buffer still holds green, and with the flag clear the
    // draw uses the buffer.
    EXPECT_EQ(glPixel(8, 8), rgba(kGreen));
}

TEST_F(TextureAtlasTest, EveryQuadALaterDrawCoversIsUploaded)
{
    Ref<CCTextureAtlas> a = atlas(3);
    const ccColor4B colours[] = {kRed, kGreen, kBlue};
    for (unsigned int i = 0; i < 3; ++i) {
        ccV3F_C4B_T2F_Quad q = square(16.0f * i, 0, 16.0f * i + 16, 16, colours[i]);
        a->updateQuad(&q, i);
    }
    useProgram();

    // The first draw covers one quad; the next covers all three with nothing changed in between.
    a->drawNumberOfQuads(1);
    // The first draw uploaded and left the atlas clean. Had it sent only the one quad it drew,
    // green and blue would be missing from the next draw.
    clear();
    a->drawNumberOfQuads(3);
    EXPECT_EQ(glPixel(8, 8), rgba(kRed));
    EXPECT_EQ(glPixel(24, 8), rgba(kGreen));
    EXPECT_EQ(glPixel(40, 8), rgba(kBlue));

    // A draw that starts past quad 0 after a change shows the changed quad, not what the buffer held.
    ccV3F_C4B_T2F_Quad changed = square(32, 0, 48, 16, kRed);
    a->updateQuad(&changed, 2);
    clear();
    // The first argument is the number of quads and the second the quad to start at. The upload
    // must reach quad 2, although quads 0 and 1 are not drawn.
    a->drawNumberOfQuads(1, 2);
    EXPECT_EQ(glPixel(40, 8), rgba(kRed));
    EXPECT_EQ(glPixel(8, 8), kBlack) << "only quad 2 is drawn";
}

TEST_F(TextureAtlasTest, ADrawPastTheCapacityDrawsOnlyTheQuadsThatExist)
{
    Ref<CCTextureAtlas> a = atlas(2);
    ccV3F_C4B_T2F_Quad q = square(0, 0, 16, 16, kGreen);
    // Raises the count to 2 and leaves quad 0 all zero, so anything visible comes from quad 1.
    a->updateQuad(&q, 1);
    useProgram();
    const unsigned int draws = g_uNumberOfDraws;
    // Asks for five quads from index 1, but one exists there, so the draw is cut down to it. The
    // next call starts at 2, which equals the capacity, and has nothing left to draw.
    a->drawNumberOfQuads(5, 1);
    EXPECT_EQ(glPixel(8, 8), rgba(kGreen));
    a->drawNumberOfQuads(1, 2);
    EXPECT_EQ(g_uNumberOfDraws, draws + 1) << "a draw starting past the capacity is refused";
}

TEST_F(TextureAtlasTest, AtlasWithoutATextureDrawsNothing)
{
    Ref<CCTextureAtlas> a(new CCTextureAtlas());
    // A null texture is accepted at init; the quads can be filled as usual, and it is the draw
    // that is skipped.
    ASSERT_TRUE(a->initWithTexture(nullptr, 1));
    ccV3F_C4B_T2F_Quad q = square(0, 0, 16, 16, kRed);
    a->updateQuad(&q, 0);
    useProgram();
    const unsigned int draws = g_uNumberOfDraws;
    a->drawQuads();
    EXPECT_EQ(g_uNumberOfDraws, draws);
    EXPECT_EQ(glPixel(8, 8), kBlack);
}

// More quads than 16-bit indices can address: the quads past 16,384 must draw themselves, not wrap
// around onto the first vertices. The first 16,384 quads are empty, so only the later ones show.
TEST_F(TextureAtlasTest, MoreThan16384QuadsDrawWith32BitIndices)
{
    // Each quad has four vertices, so 16,384 quads use 65,536 of them, numbered 0 to 65535,
    // exactly the range of a 16-bit index. The next quad would begin at 65536, which wraps to 0.
    constexpr unsigned int kLimit = CCTextureAtlas::kMaxQuadsWith16BitIndices;
    const ccColor4B colours[] = {kRed, kGreen, kBlue, kRed};

    auto fillTail = [&](CCTextureAtlas *a) {
        for (unsigned int i = 0; i < 4; ++i) {
            ccV3F_C4B_T2F_Quad q = square(16.0f * i, 0, 16.0f * i + 16, 16, colours[i]);
            a->updateQuad(&q, kLimit + i);
        }
    };

    {
        SCOPED_TRACE("created large");
        Ref<CCTextureAtlas> a = atlas(kLimit + 4);
        // The size is in bytes for one index: 2 up to the limit and 4 above it.
        EXPECT_EQ(a->getIndexSize(), 4u);
        fillTail(a.get());
        ASSERT_EQ(a->getTotalQuads(), kLimit + 4);
        clear();
        useProgram();
        a->drawQuads();
        for (unsigned int i = 0; i < 4; ++i)
            EXPECT_EQ(glPixel(16 * i + 8, 8), rgba(colours[i])) << "quad " << kLimit + i;
    }
    {
        SCOPED_TRACE("grown past the limit, then shrunk back");
        Ref<CCTextureAtlas> a = atlas(4);
        EXPECT_EQ(a->getIndexSize(), 2u);
        // Crossing the limit must replace the indices with wider ones, not just lengthen the list.
        ASSERT_TRUE(a->resizeCapacity(kLimit + 4));
        EXPECT_EQ(a->getIndexSize(), 4u);
        fillTail(a.get());
        clear();
        useProgram();
        a->drawQuads();
        for (unsigned int i = 0; i < 4; ++i)
            EXPECT_EQ(glPixel(16 * i + 8, 8), rgba(colours[i])) << "quad " << kLimit + i;

        ASSERT_TRUE(a->resizeCapacity(kLimit));
        EXPECT_EQ(a->getIndexSize(), 2u) << "16,384 quads still fit 16-bit indices";
        ccV3F_C4B_T2F_Quad last = square(0, 32, 16, 48, kGreen);
        // Uses vertices 65532 to 65535, so it shows that the narrow indices are right up to their
        // last value. The square sits higher up, where the earlier draws put nothing.
        a->updateQuad(&last, kLimit - 1);
        clear();
        a->drawQuads();
        EXPECT_EQ(glPixel(8, 40), rgba(kGreen)) << "the last quad 16-bit indices reach";
    }
}

TEST_F(TextureAtlasTest, AnImageTheCacheCannotLoadGivesNoAtlas)
{
    EXPECT_EQ(CCTextureAtlas::create("no/such/image.png", 4), nullptr);
    EXPECT_EQ(CCTextureAtlas::create(nullptr, 4), nullptr);
    // The atlas comes back autoreleased, so the test does not release it; the pool pushed in
    // SetUp() frees it when TearDown() pops it, while the context still exists.
    CCTextureAtlas *made = CCTextureAtlas::createWithTexture(white_.get(), 4);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getTexture(), white_.get());
    EXPECT_EQ(made->getCapacity(), 4u);
}

} // namespace
