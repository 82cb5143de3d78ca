/*
 * Exercises CCRenderTexture through GL: creation and its refusals, nested begin and end, clears,
 * read-back, showing on screen, automatic drawing and saving. The tests draw flat rectangles or
 * clear the texture, then check pixels, either in a CCImage taken from the texture or through
 * glPixel from the window's surface. The pattern made by painted() has a different colour in one
 * corner, so a picture that is upside down or mirrored gives the wrong colours. The saving fixture
 * also points the global application paths at a temporary directory, so it has to put them back
 * before the base fixture tears down.
 */
#include "misc_nodes/CCRenderTexture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "fs/AppPaths.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "sprite_nodes/CCSprite.h"
#include "support/HeadlessDirector.h"

using namespace tern2d;

namespace {

using Pixel = std::array<uint8_t, 4>;

// Bytes are in red, green, blue, alpha order. Comparisons with these are exact, which works
// because 0 and 1 convert to 0 and 255 without rounding.
const Pixel kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// Fills a rectangle of its own space with a colour.
class RectNode : public CCNode
{
public:
    // The node is autoreleased: a caller must visit it at once, as painted() does, or give it a
    // parent that keeps it.
    static RectNode *create(const CCRect &rect, const ccColor4F &color)
    {
        RectNode *node = new RectNode();
        node->init();
        node->m_rect = rect;
        node->m_color = color;
        node->autorelease();
        return node;
    }
    void draw() override
    {
        // The call takes two opposite corners, not an origin and a size: a rectangle at (4, 0) of
        // 4 x 8 is passed as (4, 0) and (8, 8).
        ccDrawSolidRect(m_rect.origin, CCPoint(m_rect.getMaxX(), m_rect.getMaxY()), m_color);
    }

private:
    CCRect m_rect;
    ccColor4F m_color = {1, 1, 1, 1};
};

// Needs four bytes per pixel, unpadded rows and coordinates inside the image; nothing is checked.
// Row 0 is the first row in memory, so the flip asked of newCCImage decides whether it is the
// bottom or the top. In a 16-wide image, (8, 1) starts at byte (1 * 16 + 8) * 4 = 96.
Pixel imagePixel(CCImage *image, int x, int row)
{
    const unsigned char *p = image->getData() + (static_cast<size_t>(row) * image->getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

GLint boundFramebuffer()
{
    // If the query fails, -1 stays, which cannot be mistaken for 0, the window's framebuffer.
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return fbo;
}

std::array<GLint, 4> viewport()
{
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

// A 64 x 64 view given to the director with the 2D projection: scene points are surface pixels.
class RenderTextureTest : public testsupport::HeadlessDirectorTest
{
protected:
    static constexpr int kSide = 64;

    // Takes y upwards from the bottom, like scene points, and turns it over for pixelAt: y = 25
    // becomes row 64 - 1 - 25 = 38.
    Pixel glPixel(int x, int y) const { return pixelAt(x, kSide - 1 - y); }

    // 16 x 16: red bottom half, green top half, and a blue square at the bottom-left corner.
    CCRenderTexture *painted()
    {
        CCRenderTexture *rt = CCRenderTexture::create(16, 16);
        EXPECT_NE(rt, nullptr);
        // The clear supplies the green, and only the top half of it survives the red rectangle.
        // Blue has to be drawn last, because red covers the same corner.
        rt->beginWithClear(0, 1, 0, 1);
        RectNode::create(CCRect(0, 0, 16, 8), ccc4f(1, 0, 0, 1))->visit();
        RectNode::create(CCRect(0, 0, 4, 4), ccc4f(0, 0, 1, 1))->visit();
        rt->end();
        return rt;
    }
};

// ---- Creation ------------------------------------------------------------------------------------------------

TEST_F(RenderTextureTest, CreationSizesTheTextureInPixelsAndShowsItThroughAFlippedSprite)
{
    // The factor is 2 only during creation, so 100 x 50 points become 200 x 100 pixels. It is back
    // at 1 before an assertion can leave the test.
    director->setContentScaleFactor(2);
    CCRenderTexture *rt = CCRenderTexture::create(100, 50);
    director->setContentScaleFactor(1);
    ASSERT_NE(rt, nullptr);
    CCSprite *sprite = rt->getSprite();
    ASSERT_NE(sprite, nullptr);
    CCTexture2D *texture = sprite->getTexture();
    EXPECT_TRUE(texture->getContentSizeInPixels().equals(CCSize(200, 100)));
    // Non-power-of-two sizes are supported here.
    EXPECT_EQ(texture->getPixelsWide(), 200u);
    EXPECT_EQ(texture->getPixelsHigh(), 100u);
    EXPECT_EQ(texture->retainCount(), 1u) << "the sprite holds the only reference";

    // The texture's first row is the bottom of the picture, while a sprite shows the first row at
    // its top, so the sprite is turned over vertically.
    EXPECT_FLOAT_EQ(sprite->getScaleY(), -1);
    // A source factor of GL_ONE treats the texture's colours as already multiplied by their alpha.
    EXPECT_EQ(sprite->getBlendFunc().src, GLenum(GL_ONE));
    EXPECT_EQ(sprite->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    ASSERT_EQ(rt->getChildrenCount(), 1u);
    EXPECT_EQ(rt->getChildren()->objectAtIndex(0), sprite);
    EXPECT_FALSE(rt->isAutoDraw());
    EXPECT_EQ(boundFramebuffer(), 0);
}

TEST_F(RenderTextureTest, AFramebufferGLCannotDrawIntoFailsCreation)
{
    struct Case
    {
        const char *what;
        int w, h;
        CCTexture2DPixelFormat format;
        GLuint depthStencil;
    };
    // The first two rows have good sizes but attachments that cannot complete a framebuffer in GL
    // ES 2: alpha-only is not a colour format it can draw into, and GL_RGBA4 holds neither depth
    // nor stencil. The others fail on their size or on a compressed format.
    const Case cases[] = {
        {"alpha-only colour buffer", 16, 16, kCCTexture2DPixelFormat_A8, 0},
        {"colour format as depth buffer", 16, 16, kCCTexture2DPixelFormat_RGBA8888, GL_RGBA4},
        {"no pixels", 0, 16, kCCTexture2DPixelFormat_RGBA8888, 0},
        {"negative size", 16, -4, kCCTexture2DPixelFormat_RGBA8888, 0},
        {"compressed format", 16, 16, kCCTexture2DPixelFormat_PVRTC4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CCRenderTexture::create(c.w, c.h, c.format, c.depthStencil), nullptr);
        // A refusal has to leave GL as it was: the window's framebuffer bound, and no error
        // waiting for some later glGetError to report.
        EXPECT_EQ(boundFramebuffer(), 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // The counter-example: a colour format without alpha and a packed depth and stencil buffer are
    // both accepted, so the refusals above are not blanket ones.
    EXPECT_NE(CCRenderTexture::create(16, 16, kCCTexture2DPixelFormat_RGB565, GL_DEPTH24_STENCIL8_OES), nullptr);
}

// ---- Begin and end -----------------------------------------------------------------------------------------

TEST_F(RenderTextureTest, EndPutsBackTheFramebufferViewportAndMatricesOfItsBegin)
{
    CCRenderTexture *outer = CCRenderTexture::create(16, 16);
    CCRenderTexture *inner = CCRenderTexture::create(8, 4);
    ASSERT_TRUE(outer && inner);

    // A marker on top of each stack: after end() the marker is on top again, with the base below it.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    // The two markers differ in axis and size, 7 along x here and 9 along y on the modelview
    // stack, so stacks restored in each other's place would be noticed.
    kmGLTranslatef(7, 0, 0);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLTranslatef(0, 9, 0);

    outer->begin();
    EXPECT_NE(boundFramebuffer(), 0);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 16, 16}));
    // GL picks framebuffer names, so the nested steps compare with this saved one instead of a
    // fixed number.
    const GLint outerFBO = boundFramebuffer();
    inner->begin();
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 8, 4}));
    inner->end();
    EXPECT_EQ(boundFramebuffer(), outerFBO);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 16, 16})) << "the outer texture's viewport, not the window's";
    // The same render texture begun twice.
    outer->begin();
    // This closes only the second begin, so the texture's own framebuffer stays bound until the
    // next end(). If the object kept a single saved binding, the second begin would overwrite it
    // and the way back to 0 would be lost.
    outer->end();
    EXPECT_EQ(boundFramebuffer(), outerFBO);
    outer->end();
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, kSide, kSide}));

    // An end() without its begin() changes nothing.
    outer->end();

    kmMat4 top;
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    // Matrices are stored by column, so elements 12 and 13 are the x and y translation.
    EXPECT_FLOAT_EQ(top.mat[13], 9);
    kmGLPopMatrix();
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    EXPECT_FLOAT_EQ(top.mat[13], 0);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLGetMatrix(KM_GL_PROJECTION, &top);
    // The projection maps 0..64 to -1..1, so the marker's shift gives 7 * 2 / 64 - 1 = -0.78125.
    // The base below it has no shift and gives -1.
    EXPECT_FLOAT_EQ(top.mat[12], 7 * 2.0f / kSide - 1);
    kmGLPopMatrix();
    kmGLGetMatrix(KM_GL_PROJECTION, &top);
    EXPECT_FLOAT_EQ(top.mat[12], -1);
    kmGLMatrixMode(KM_GL_MODELVIEW);
}

TEST_F(RenderTextureTest, ClearsLeaveTheGLClearValuesAsTheyWere)
{
    CCRenderTexture *rt = CCRenderTexture::create(8, 8, kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(rt, nullptr);
    // The colour, depth and stencil values set here differ from GL's defaults and from those
    // passed to the clears before the check, so a clear that left its own value behind would show.
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glClearDepthf(0.125f);
    glClearStencil(6);

    rt->beginWithClear(1, 0, 0, 1, 0.5f, 3);
    // The stencil now holds 3 everywhere: only a test for 3 lets the blue square through.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 3, 0xFF);
    RectNode::create(CCRect(0, 0, 4, 8), ccc4f(0, 0, 1, 1))->visit();
    // 6 is the clear value set outside the texture. Had begin cleared with it instead of 3, this
    // green rectangle would be drawn and the red check at column 6 would fail.
    glStencilFunc(GL_EQUAL, 6, 0xFF);
    RectNode::create(CCRect(4, 0, 4, 8), ccc4f(0, 1, 0, 1))->visit();
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    // Called between begin and end, while clearDepth comes after end(), so both situations are
    // covered by the checks that follow.
    rt->clearStencil(1);
    rt->end();
    rt->clearDepth(0.75f);

    GLfloat colour[4], depth;
    GLint stencil;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_FLOAT_EQ(depth, 0.125f);
    EXPECT_EQ(stencil, 6);

    CCImage *image = rt->newCCImage(false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(imagePixel(image, 1, 1), kBlue);
    EXPECT_EQ(imagePixel(image, 6, 1), kRed);
    // The caller owns the image that newCCImage returns, so each one is released before the
    // variable is used again.
    image->release();

    // Needs no begin() around it. The colour is stored as given, not multiplied by alpha, so blue
    // stays 255. Alpha is 0.5 * 255 = 127.5, which may become 127 or 128, hence the tolerance.
    rt->clear(0, 0, 1, 0.5f);
    image = rt->newCCImage(false);
    const Pixel half = imagePixel(image, 3, 3);
    EXPECT_EQ(half[0], 0);
    EXPECT_EQ(half[2], 255);
    EXPECT_NEAR(half[3], 128, 1);
    image->release();
}

// ---- Reading back and showing ------------------------------------------------------------------------------

TEST_F(RenderTextureTest, ImagesComeBottomRowFirstOrFlippedTopRowFirst)
{
    CCRenderTexture *rt = painted();
    CCImage *asRead = rt->newCCImage(false);
    CCImage *flipped = rt->newCCImage(true);
    ASSERT_TRUE(asRead && flipped);
    EXPECT_EQ(asRead->getWidth(), 16);
    EXPECT_EQ(asRead->getHeight(), 16);
    EXPECT_EQ(imagePixel(asRead, 1, 1), kBlue);
    EXPECT_EQ(imagePixel(asRead, 8, 1), kRed);
    EXPECT_EQ(imagePixel(asRead, 8, 14), kGreen);
    // Row r of one image is row 15 - r of the other: the blue at row 1 moves to row 14, and the
    // green of row 14 arrives at row 1.
    EXPECT_EQ(imagePixel(flipped, 1, 14), kBlue);
    EXPECT_EQ(imagePixel(flipped, 8, 1), kGreen);
    // Each row is 16 * 4 = 64 bytes. Comparing whole rows also catches a flip that mirrors left
    // and right.
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(std::memcmp(asRead->getData() + row * 64, flipped->getData() + (15 - row) * 64, 64), 0) << row;
    asRead->release();
    flipped->release();
    EXPECT_EQ(boundFramebuffer(), 0);
}

TEST_F(RenderTextureTest, VisitShowsTheTextureUprightAndDrawsNoOtherChild)
{
    CCRenderTexture *rt = painted();
    rt->setPosition(CCPoint(32, 32));
    // From the node's position this white child would cover the window from (0, 0) to (64, 64), so
    // the black pixel at (10, 10) proves it was not drawn.
    rt->addChild(RectNode::create(CCRect(-32, -32, 64, 64), ccc4f(1, 1, 1, 1)));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    rt->visit();
    glFinish();
    // The sprite is centred on the node's position: the texture covers 24..40.
    EXPECT_EQ(glPixel(25, 25), kBlue);
    // Subtracting 24 gives the place in the texture: (35, 27) is (11, 3) in the red half, and (35,
    // 37) is (11, 13) in the green half.
    EXPECT_EQ(glPixel(35, 27), kRed);
    EXPECT_EQ(glPixel(35, 37), kGreen);
    EXPECT_EQ(glPixel(10, 10), kBlack);
}

TEST_F(RenderTextureTest, AutomaticDrawingClearsAndDrawsTheChildrenIntoTheTexture)
{
    CCRenderTexture *rt = CCRenderTexture::create(16, 16);
    ASSERT_NE(rt, nullptr);
    rt->addChild(RectNode::create(CCRect(0, 0, 8, 16), ccc4f(1, 0, 0, 1)));
    rt->setClearColor(ccc4f(0, 0, 1, 1));
    rt->setClearFlags(GL_COLOR_BUFFER_BIT);

    // Off: draw() changes nothing.
    rt->draw();
    CCImage *image = rt->newCCImage(false);
    // A new texture holds transparent black. Had draw() worked while switched off, this pixel
    // would be the child's red.
    EXPECT_EQ(imagePixel(image, 4, 4), (Pixel{0, 0, 0, 0}));
    image->release();

    rt->setAutoDraw(true);
    rt->visit();
    image = rt->newCCImage(false);
    EXPECT_EQ(imagePixel(image, 4, 4), kRed);
    // The child covers columns 0 to 7, so column 12 shows what the clear left.
    EXPECT_EQ(imagePixel(image, 12, 4), kBlue);
    image->release();
    EXPECT_EQ(boundFramebuffer(), 0);
}

// ---- Saving ------------------------------------------------------------------------------------------------

class RenderTextureSaveTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        char pattern[] = "/tmp/vantor-rt-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and is copied to root only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        oldBundle = host::AppPaths::bundleDir();
        oldHome = host::AppPaths::homeDir();
        host::AppPaths::set(root + "/bundle/", root + "/home/");
        // Drops the shared object, so the next use creates one after the paths have changed.
        // TearDown does the same before the old paths return.
        CCFileUtils::purgeFileUtils();
    }

    void TearDown() override
    {
        CCFileUtils::purgeFileUtils();
        host::AppPaths::set(oldBundle, oldHome);
        std::filesystem::remove_all(root);
        RenderTextureTest::TearDown();
    }

    // A file that cannot be opened gives an empty string, so a missing file shows up in the
    // caller's comparison.
    static std::string readFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string root, oldBundle, oldHome;
};

TEST_F(RenderTextureSaveTest, SavingIntoTheWritableDirectoryReadsBackEqual)
{
    CCRenderTexture *rt = painted();
    // The extension and the format argument disagree on purpose, here and for shot.jpg.
    ASSERT_TRUE(rt->saveToFile("shot.png", kCCImageFormatJPEG));
    const std::string path = CCFileUtils::sharedFileUtils()->getWritablePath() + "shot.png";
    EXPECT_EQ(path, root + "/home/Documents/shot.png");
    // A PNG file begins with one non-letter byte followed by these three letters, hence the offset
    // of 1.
    EXPECT_EQ(readFile(path).substr(1, 3), "PNG") << "the name decides the encoding";

    CCImage *saved = new CCImage();
    ASSERT_TRUE(saved->initWithImageFileThreadSafe(path.c_str()));
    // The loaded file has its top row first, so it is compared with the flipped image. Exact
    // equality is possible because PNG is lossless and the pattern is opaque.
    CCImage *shown = rt->newCCImage(true);
    ASSERT_EQ(saved->getWidth(), 16);
    ASSERT_EQ(saved->getHeight(), 16);
    EXPECT_EQ(std::memcmp(saved->getData(), shown->getData(), 16 * 16 * 4), 0);
    saved->release();
    shown->release();

    ASSERT_TRUE(rt->saveToFile("shot.jpg", kCCImageFormatPNG));
    const std::string jpeg = readFile(CCFileUtils::sharedFileUtils()->getWritablePath() + "shot.jpg");
    ASSERT_GE(jpeg.size(), 2u);
    // JPEG data begins with the bytes FF D8.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
}

TEST_F(RenderTextureSaveTest, APathSaveKeepsAlphaAndAFailedSaveAnswersFalse)
{
    CCRenderTexture *rt = CCRenderTexture::create(4, 4);
    ASSERT_NE(rt, nullptr);
    rt->clear(0.5f, 0, 0, 0.5f);
    const std::string path = root + "/alpha.png";
    ASSERT_TRUE(rt->saveToFile(path.c_str()));
    CCImage *saved = new CCImage();
    ASSERT_TRUE(saved->initWithImageFileThreadSafe(path.c_str()));
    EXPECT_TRUE(saved->hasAlpha());
    // Red and alpha were both cleared to 0.5 and must both return near 128. One multiplication by
    // alpha too many would give red about 64, and one division too many 255.
    const Pixel p = imagePixel(saved, 1, 1);
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_NEAR(p[3], 128, 2);
    saved->release();

    // A directory in the way, a missing directory, and no name: false, and the earlier file stays.
    const std::string before = readFile(path);
    // This also creates the parent Documents directory, so the only obstacle is a directory that
    // already has the target's name.
    std::filesystem::create_directories(root + "/home/Documents/taken.png");
    EXPECT_FALSE(rt->saveToFile("taken.png", kCCImageFormatPNG));
    EXPECT_FALSE(rt->saveToFile("missing/shot.png", kCCImageFormatPNG));
    EXPECT_FALSE(rt->saveToFile((root + "/missing/alpha.png").c_str()));
    EXPECT_FALSE(rt->saveToFile(""));
    EXPECT_FALSE(rt->saveToFile(nullptr, kCCImageFormatPNG));
    // A directory that cannot be written to (root may write anywhere).
    if (geteuid() != 0) {
        std::filesystem::permissions(root, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // The file itself is still writable and could be overwritten in place, so false here means
        // that a save has to create a new entry in the directory.
        EXPECT_FALSE(rt->saveToFile(path.c_str()));
        // TearDown needs write permission again to remove the directory's contents.
        std::filesystem::permissions(root, std::filesystem::perms::owner_all);
    }
    EXPECT_EQ(readFile(path), before);
}

} // namespace
