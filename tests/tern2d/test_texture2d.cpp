/*
 * Makes textures from images and raw memory, then checks what they stored by drawing them into a
 * headless surface and reading pixels, GL parameters or names back. The plain tests look at format
 * tables and the director's setting without a surface; the others run in a fixture that first
 * brings up a context, gathers the GPU limits and sets the matrices. The default alpha format,
 * configuration, director, shader cache and GL state cache are shared by the whole process, so
 * guards, tear-down and explicit purges keep one test from colouring the next. Failure tests
 * capture the log from stdout and compare the GL texture names alive before and after.
 */
#include "textures/CCTexture2D.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "cocoa/CCString.h"
#include "kazmath/GL/matrix.h"
#include "kazmath/mat4.h"
#include "platform/CCGLCalls.h"
#include "platform/CCImage.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/EngineRef.h"
#include "support/HeadlessGL.h"
#include "support/ImageCompare.h"

using namespace tern2d;

namespace {

using testsupport::Ref;

using Pixel = std::array<uint8_t, 4>;
using Bytes = std::vector<unsigned char>;

// An image whose fields the test sets directly: pixels without alpha (three bytes a pixel), a size that
// decoding would not produce, or the premultiplied flag.
class TestImage : public CCImage
{
public:
    // The image gets its own copy of the bytes, so the vector may go away first. The caller must
    // pass enough of them for the size and alpha flag: a 2 x 1 image needs 2 x 3 = 6 bytes without
    // alpha and 2 x 4 = 8 with it.
    TestImage(unsigned short width, unsigned short height, const Bytes &pixels, bool hasAlpha,
              int bitsPerComponent = 8, bool preMulti = false)
    {
        m_pData = new unsigned char[pixels.size()];
        std::memcpy(m_pData, pixels.data(), pixels.size());
        m_nWidth = width;
        m_nHeight = height;
        m_nBitsPerComponent = bitsPerComponent;
        m_bHasAlpha = hasAlpha;
        m_bPreMulti = preMulti;
    }
};

// A texture whose format field the test forces, to ask for the names of formats no upload makes.
class FormatProbe : public CCTexture2D
{
public:
    // Writes the field alone and makes no GL texture, so it also takes values outside the enum,
    // such as 10 and -1, to reach the answers for unknown formats.
    void force(int format) { m_ePixelFormat = static_cast<CCTexture2DPixelFormat>(format); }
};

// Purges the director so the next sharedDirector() builds a new one from the configuration.
void endDirector()
{
    // The order matters: end() asks for the shutdown, and the one turn of mainLoop() after it
    // carries the shutdown out. If there is no director yet, one is built here just to be ended.
    CCDirector *director = CCDirector::sharedDirector();
    director->end();
    director->mainLoop();
}

// A channel of `bits` bits widened to 8, as GL reads it.
uint8_t widen(unsigned int value, unsigned int bits)
{
    // Adding max / 2 before the division rounds to the nearest value instead of down. The 6-bit
    // value 0x20 gives (32 * 255 + 31) / 63 = 130, where plain division would give 129. A single
    // bit gives 0 or 255. `bits` must be at least 1, or the divisor is zero.
    const unsigned int max = (1u << bits) - 1;
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

// Default pixel formats are process-wide: every test that changes one puts it back.
class DefaultFormatGuard
{
public:
    // Create the guard before the first change, since it remembers the format in force at that
    // moment. Its destructor also runs when an ASSERT leaves the test early.
    DefaultFormatGuard() : saved(CCTexture2D::defaultAlphaPixelFormat()) {}
    ~DefaultFormatGuard() { CCTexture2D::setDefaultAlphaPixelFormat(saved); }

private:
    CCTexture2DPixelFormat saved;
};

// A 64 x 64 surface with a projection of one unit per pixel, origin bottom-left, and blending off, so
// drawn texels land in the colour buffer as they are.
class TextureTest : public testsupport::HeadlessGLTest
{
protected:
    // Must equal the side of the surface the base fixture makes: both the projection and the row
    // flip in glPixel() rely on it.
    static constexpr int kSide = 64;
    // Four different values, with an alpha that is neither 0 nor 255, so an untouched pixel is not
    // mistaken for a drawn one and swapped channels would show.
    static constexpr Pixel kBackground{10, 20, 30, 40};

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // The cache still describes the context of an earlier test. Left as it was, it could skip
        // a bind or blend call as already done, although the new context has never seen it.
        ccGLInvalidateStateCache();
        // What the director does when it gets its GL view.
        CCConfiguration::sharedConfiguration()->gatherGPUInfo();

        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 ortho;
        // Maps x and y from 0 to 64 onto the whole surface, so pixel (x, y) covers the unit square
        // starting at (x, y). The matrix is multiplied onto the top of the stack, which is why the
        // identity is loaded first.
        kmMat4OrthographicProjection(&ortho, 0, kSide, 0, kSide, -1, 1);
        kmGLMultMatrix(&ortho);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();

        // Source times one plus destination times zero: a texel with alpha 0x7F is written with
        // its own four bytes and is not mixed with the background.
        ccGLBlendFunc(GL_ONE, GL_ZERO);
        clear();
    }

    void TearDown() override
    {
        // The programs belong to this test's context, which dies with the surface.
        CCShaderCache::purgeSharedShaderCache();
        // Dropping the configuration makes the next SetUp() gather the limits from its own
        // context. Textures held in a test body are gone by now, because its local references are
        // destroyed before tear-down begins.
        CCConfiguration::purgeConfiguration();
        ccGLInvalidateStateCache();
        HeadlessGLTest::TearDown();
    }

    static void clear()
    {
        // Dividing by 255 gives the fraction that an 8-bit buffer rounds back to the same byte, so
        // later comparisons with the background can use a tolerance of 0.
        glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f,
                     kBackground[3] / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The pixel at (x, y) with the origin bottom-left, as the projection places drawings.
    Pixel glPixel(int x, int y) const { return pixelAt(x, kSide - 1 - y); }

    static ::testing::AssertionResult near(const Pixel &actual, const Pixel &expected, int tolerance)
    {
        // Stops at the first channel that is off by more than `tolerance` (a difference equal to
        // it passes) but reports all four. The casts to int make the message print numbers, since
        // a uint8_t would be streamed as a character.
        for (int i = 0; i < 4; ++i) {
            if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
                return ::testing::AssertionFailure()
                       << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ", "
                       << int(actual[3]) << "), expected (" << int(expected[0]) << ", " << int(expected[1]) << ", "
                       << int(expected[2]) << ", " << int(expected[3]) << ") within " << tolerance;
        }
        return ::testing::AssertionSuccess();
    }

    // The names among the first few hundred that are GL textures now.
    static std::set<GLuint> liveTextures()
    {
        // glIsTexture() is true for a name once it has been bound and until it is deleted, so
        // comparing this set before and after a call shows both a leaked upload and a lost
        // texture. Name 0 is never a texture and is skipped; names from 512 up are not seen.
        std::set<GLuint> names;
        for (GLuint name = 1; name < 512; ++name) {
            if (glIsTexture(name))
                names.insert(name);
        }
        return names;
    }

    static GLint texParameter(GLuint name, GLenum parameter)
    {
        // The cached bind may be skipped when unit 0 already holds the name, which would leave
        // another unit active. Selecting unit 0 afterwards makes the query read the texture
        // recorded there. This changes the active unit, so a test that depends on that unit must
        // act before it calls this.
        ccGLBindTexture2D(name);
        glActiveTexture(GL_TEXTURE0);
        GLint value = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        return value;
    }

    static Ref<CCTexture2D> fromImage(CCImage *image)
    {
        Ref<CCTexture2D> texture(new CCTexture2D());
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns one. After a failed init the caller still gets the texture and the test
        // goes on.
        EXPECT_TRUE(texture->initWithImage(image));
        return texture;
    }

    static Ref<CCImage> rawImage(int width, int height, const Bytes &rgba)
    {
        Ref<CCImage> image(new CCImage());
        // The length passed is that of the vector, so `rgba` must hold width x height x 4 bytes.
        // The cast is there because the parameter is not const.
        EXPECT_TRUE(image->initWithImageData(const_cast<unsigned char *>(rgba.data()), static_cast<int>(rgba.size()),
                                             CCImage::kFmtRawData, width, height, 8));
        return image;
    }
};

// ---- Formats ----------------------------------------------------------------------------------------------

TEST(Texture2DFormat, BitsAndNamesOfEveryFormat)
{
    struct Row
    {
        // An int rather than the enum type, so the table can also hold values that no enumerator
        // has.
        int format;
        unsigned int bits;
        const char *name;
    };
    // RGB888 counts 32 bits here although its data has three bytes a pixel; the row alignment test
    // further down shows that uploads count 24. The two rows outside the enum expect all bits set
    // and a null name instead of a crash or a neighbour's answer.
    const Row rows[] = {
        {0, 32, "RGBA8888"}, {1, 32, "RGB888"},   {2, 16, "RGB565"}, {3, 8, "A8"},     {4, 8, "I8"},
        {5, 16, "AI88"},     {6, 16, "RGBA4444"}, {7, 16, "RGB5A1"}, {8, 4, "PVRTC4"}, {9, 2, "PVRTC2"},
        {10, 0xFFFFFFFFu, nullptr}, {-1, 0xFFFFFFFFu, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.format);
        const CCTexture2DPixelFormat format = static_cast<CCTexture2DPixelFormat>(row.format);
        // The static function takes the format as an argument, while the member of the same name
        // used below reads the texture's own field; both have to agree with the table.
        EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(format), row.bits);
        Ref<FormatProbe> probe(new FormatProbe());
        probe->force(row.format);
        EXPECT_EQ(probe->bitsPerPixelForFormat(), row.bits);
        if (row.name)
            EXPECT_STREQ(probe->stringForFormat(), row.name);
        else
            EXPECT_EQ(probe->stringForFormat(), nullptr);
    }
}

TEST(Texture2DFormat, DefaultAlphaFormatRefusesUnknownFormats)
{
    DefaultFormatGuard guard;
    // Holds only if each earlier test in the process has put the default back.
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA4444);

    testing::internal::CaptureStdout();
    // RGBA4444 was set first so that a refusal can be told from a fall back to the initial
    // RGBA8888: the value has to stay what it was.
    CCTexture2D::setDefaultAlphaPixelFormat(static_cast<CCTexture2DPixelFormat>(10));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA4444);
    EXPECT_NE(log.find("unknown pixel format 10"), std::string::npos) << log;
}

TEST(Texture2DFormat, DirectorAppliesThePngPixelFormatSetting)
{
    DefaultFormatGuard guard;
    struct Case
    {
        const char *text;
        CCTexture2DPixelFormat expected;
    };
    // An unknown text keeps what was set before (A8 here).
    const Case cases[] = {{"rgba4444", kCCTexture2DPixelFormat_RGBA4444},
                          {"rgba5551", kCCTexture2DPixelFormat_RGB5A1},
                          {"rgba8888", kCCTexture2DPixelFormat_RGBA8888},
                          {"RGBA4444", kCCTexture2DPixelFormat_A8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        endDirector(); // the configuration goes with it
        // None of the known texts stands for A8, so finding it afterwards means the setting was
        // ignored. It has to be set again on each pass, because the pass before may have changed
        // it.
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_A8);
        CCConfiguration::sharedConfiguration()->setObject("tern2d.x.texture.pixel_format_for_png",
                                                          CCString::create(c.text));
        // Building the director is what reads the setting, so the key has to be in the
        // configuration before this call. The upper-case text is not recognised, which shows that
        // the comparison minds the case.
        CCDirector::sharedDirector();
        EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), c.expected);
    }
    // The last case left A8 as the default and no key is set this time. Getting RGBA8888 therefore
    // shows that a missing key applies a default of its own, unlike an unknown text, which changes
    // nothing.
    endDirector();
    CCDirector::sharedDirector();
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA8888) << "the absent key's default";
    endDirector();
}

// ---- Repacking --------------------------------------------------------------------------------------------

// Two pixels, P = (FF, 80, 10, 7F) and Q = (08, FC, 84, FF), through every default alpha format. The
// stored words are checked by drawing the texture and reading back what GL widened them to.
TEST_F(TextureTest, ImagesWithAlphaAreRepackedIntoTheDefaultFormat)
{
    DefaultFormatGuard guard;
    struct Case
    {
        CCTexture2DPixelFormat format;
        Pixel p, q;
        int tolerance; // packed channels are widened in floating point
    };
    // Five bits of red on top, six of green, five of blue. P packs to 0x1F << 11 | 0x20 << 5 |
    // 0x02 = 0xFC02. The format stores no alpha, so GL reads 255.
    auto rgb565 = [](unsigned int w) {
        return Pixel{widen(w >> 11, 5), widen((w >> 5) & 0x3F, 6), widen(w & 0x1F, 5), 255};
    };
    // Each channel keeps its upper four bits, so P becomes F, 8, 1, 7. Its alpha 0x7F therefore
    // comes back as 7 * 17 = 119, not 127.
    auto rgba4444 = [](unsigned int w) {
        return Pixel{widen(w >> 12, 4), widen((w >> 8) & 0xF, 4), widen((w >> 4) & 0xF, 4), widen(w & 0xF, 4)};
    };
    // Alpha keeps just its top bit: P's 0x7F turns into 0 and Q's 0xFF into 1. P packs to 0x1F <<
    // 11 | 0x10 << 6 | 0x02 << 1 = 0xFC04.
    auto rgb5a1 = [](unsigned int w) {
        return Pixel{widen(w >> 11, 5), widen((w >> 6) & 0x1F, 5), widen((w >> 1) & 0x1F, 5), widen(w & 1, 1)};
    };
    // The intensity formats take the red byte, not an average: P gives FF, where the mean of FF,
    // 80 and 10 would be 85 in hex. GL reads intensity back as equal red, green and blue, and an
    // A8 texel as black with its alpha.
    const Case cases[] = {
        {kCCTexture2DPixelFormat_RGBA8888, {0xFF, 0x80, 0x10, 0x7F}, {0x08, 0xFC, 0x84, 0xFF}, 0},
        {kCCTexture2DPixelFormat_RGB888, {0xFF, 0x80, 0x10, 0xFF}, {0x08, 0xFC, 0x84, 0xFF}, 0},
        {kCCTexture2DPixelFormat_RGB565, rgb565(0xFC02), rgb565(0x0FF0), 1},
        {kCCTexture2DPixelFormat_RGBA4444, rgba4444(0xF817), rgba4444(0x0F8F), 1},
        {kCCTexture2DPixelFormat_RGB5A1, rgb5a1(0xFC04), rgb5a1(0x0FE1), 1},
        {kCCTexture2DPixelFormat_A8, {0, 0, 0, 0x7F}, {0, 0, 0, 0xFF}, 0},
        {kCCTexture2DPixelFormat_I8, {0xFF, 0xFF, 0xFF, 0xFF}, {0x08, 0x08, 0x08, 0xFF}, 0},
        {kCCTexture2DPixelFormat_AI88, {0xFF, 0xFF, 0xFF, 0x7F}, {0x08, 0x08, 0x08, 0xFF}, 0},
    };
    // One image serves all the passes, so repacking has to leave its bytes as they are; a
    // conversion in place would spoil the next format.
    Ref<CCImage> image = rawImage(2, 1, {0xFF, 0x80, 0x10, 0x7F, 0x08, 0xFC, 0x84, 0xFF});
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        CCTexture2D::setDefaultAlphaPixelFormat(c.format);
        Ref<CCTexture2D> texture = fromImage(image.get());
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        EXPECT_FALSE(texture->hasPremultipliedAlpha());

        clear();
        // Each texel covers 16 pixels, so P ends at x = 16 and Q at 32. The centre of pixel 8 lies
        // at 8.5 / 16 = 0.53 of P, where linear filtering would already mix in about 3 percent of
        // Q; nearest filtering returns P alone.
        texture->setAliasTexParameters();
        texture->drawInRect(CCRect(0, 0, 32, 16));
        EXPECT_TRUE(near(glPixel(8, 8), c.p, c.tolerance)) << "P";
        EXPECT_TRUE(near(glPixel(24, 8), c.q, c.tolerance)) << "Q";
        EXPECT_TRUE(near(glPixel(40, 8), kBackground, 0)) << "nothing drawn beside the rectangle";
    }
}

// Images without alpha hold three bytes a pixel; 8-bit components give RGB888, fewer give RGB565.
TEST_F(TextureTest, ImagesWithoutAlphaBecomeRgb888OrRgb565)
{
    DefaultFormatGuard guard;
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_A8); // not consulted
    const Bytes rgb = {0xFF, 0x80, 0x10, 0x08, 0xFC, 0x84};
    struct Case
    {
        int bitsPerComponent;
        CCTexture2DPixelFormat format;
        Pixel p, q;
        int tolerance;
    };
    // RGB565 words: P 0xFC02, Q 0x0FF0.
    const Case cases[] = {
        {8, kCCTexture2DPixelFormat_RGB888, {0xFF, 0x80, 0x10, 0xFF}, {0x08, 0xFC, 0x84, 0xFF}, 0},
        {5, kCCTexture2DPixelFormat_RGB565, {widen(0x1F, 5), widen(0x20, 6), widen(0x02, 5), 255},
         {widen(0x01, 5), widen(0x3F, 6), widen(0x10, 5), 255}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bitsPerComponent);
        // The data holds 8 bits a channel in both cases; the component size is just a field that
        // selects the format. That is why this uses TestImage, as rawImage() supplies four bytes a
        // pixel.
        Ref<TestImage> image(new TestImage(2, 1, rgb, false, c.bitsPerComponent));
        Ref<CCTexture2D> texture = fromImage(image.get());
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        clear();
        texture->setAliasTexParameters();
        texture->drawInRect(CCRect(0, 0, 32, 16));
        EXPECT_TRUE(near(glPixel(8, 8), c.p, c.tolerance)) << "P";
        EXPECT_TRUE(near(glPixel(24, 8), c.q, c.tolerance)) << "Q";
    }
}

TEST_F(TextureTest, PremultipliedFlagComesFromTheImage)
{
    // No colour byte exceeds the alpha, so the same pixel is valid both as premultiplied and as
    // straight data.
    const Bytes pixel = {0x40, 0x40, 0x40, 0x80};
    // Both values are tried because a flag that was fixed either way would pass one of them.
    for (bool preMulti : {true, false}) {
        Ref<TestImage> image(new TestImage(1, 1, pixel, true, 8, preMulti));
        Ref<CCTexture2D> texture = fromImage(image.get());
        EXPECT_EQ(texture->hasPremultipliedAlpha(), preMulti);
    }

    // A decoded PNG with transparency comes out premultiplied, and so does its texture.
    Ref<CCImage> straight = rawImage(1, 1, pixel);
    const std::string path = testsupport::outputDir() + "/texture2d_translucent.png";
    // The file has to keep its alpha channel, since the decoder is expected to premultiply a
    // picture with transparency.
    ASSERT_TRUE(straight->saveToFile(path.c_str(), false));
    Ref<CCImage> decoded(new CCImage());
    ASSERT_TRUE(decoded->initWithImageFile(path.c_str()));
    // Checked on the image first, so that a decoder which did not premultiply is not mistaken for
    // a texture that lost the flag.
    ASSERT_TRUE(decoded->isPremultipliedAlpha());
    EXPECT_TRUE(fromImage(decoded.get())->hasPremultipliedAlpha());

    // Raw uploads make no such claim.
    Ref<CCTexture2D> raw(new CCTexture2D());
    ASSERT_TRUE(raw->initWithData(pixel.data(), kCCTexture2DPixelFormat_RGBA8888, 1, 1, CCSize(1, 1)));
    EXPECT_FALSE(raw->hasPremultipliedAlpha());
    EXPECT_FALSE(raw->hasMipmaps());
}

// ---- Sizes and alignment ----------------------------------------------------------------------------------

TEST_F(TextureTest, UnpackAlignmentFollowsTheRowSize)
{
    struct Case
    {
        CCTexture2DPixelFormat format;
        unsigned int width;
        GLint alignment;
    };
    // The expected value is the largest of 8, 4, 2 and 1 that divides the bytes in a row. Three
    // RGB565 pixels make 6 bytes and give 2; six RGBA4444 pixels make 12 and give 4; five A8
    // pixels make 5 and give 1.
    const Case cases[] = {
        {kCCTexture2DPixelFormat_RGBA8888, 3, 4}, // 12 bytes
        {kCCTexture2DPixelFormat_RGBA8888, 2, 8},
        {kCCTexture2DPixelFormat_RGB888, 3, 1},   // 9 bytes: RGB888 rows count 24 bits a pixel
        {kCCTexture2DPixelFormat_RGB888, 4, 4},   // 12 bytes
        {kCCTexture2DPixelFormat_RGB565, 4, 8},
        {kCCTexture2DPixelFormat_RGB565, 3, 2},
        {kCCTexture2DPixelFormat_A8, 5, 1},
        {kCCTexture2DPixelFormat_I8, 8, 8},
        {kCCTexture2DPixelFormat_AI88, 1, 2},
        {kCCTexture2DPixelFormat_RGBA4444, 6, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " x " + std::to_string(c.width));
        // Starts from a value other than the expected one, so the check passes only if the upload
        // set the alignment itself.
        glPixelStorei(GL_UNPACK_ALIGNMENT, c.alignment == 8 ? 1 : 8);
        Ref<CCTexture2D> texture(new CCTexture2D());
        // With null data GL reserves the storage without reading any pixels, so no buffer of the
        // right size is needed to see the alignment.
        ASSERT_TRUE(texture->initWithData(nullptr, c.format, c.width, 2, CCSize(c.width, 2)));
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment);
    }
}

// Rows of 9 bytes only come out right when GL reads them without padding.
TEST_F(TextureTest, OddRowsUploadWithoutPadding)
{
    const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255,          // first row: red, green, blue
                       255, 255, 255, 0, 0, 0, 255, 255, 0};     // second row: white, black, yellow
    Ref<CCTexture2D> texture(new CCTexture2D());
    // With GL's initial alignment of 4 the second row would be read from byte 12 instead of byte
    // 9. It would then start with black instead of white and run past the end of the 18 bytes.
    ASSERT_TRUE(texture->initWithData(rgb.data(), kCCTexture2DPixelFormat_RGB888, 3, 2, CCSize(3, 2)));
    texture->setAliasTexParameters();
    // Each texel becomes a block of 10 x 10 pixels, and the points read below lie in the middle of
    // the blocks.
    texture->drawInRect(CCRect(0, 0, 30, 20));
    // The first row is the picture's top.
    EXPECT_TRUE(near(glPixel(5, 15), Pixel{255, 0, 0, 255}, 0));
    EXPECT_TRUE(near(glPixel(15, 15), Pixel{0, 255, 0, 255}, 0));
    EXPECT_TRUE(near(glPixel(25, 15), Pixel{0, 0, 255, 255}, 0));
    EXPECT_TRUE(near(glPixel(5, 5), Pixel{255, 255, 255, 255}, 0));
    EXPECT_TRUE(near(glPixel(15, 5), Pixel{0, 0, 0, 255}, 0));
    EXPECT_TRUE(near(glPixel(25, 5), Pixel{255, 255, 0, 255}, 0));
}

TEST_F(TextureTest, ImageSizeGivesTheWholeTexture)
{
    // Neither side is a power of two, so texture coordinates that reach 1.0 show that the picture
    // was not padded to something like 512 x 256.
    Ref<CCImage> image = rawImage(300, 200, Bytes(300 * 200 * 4, 0x7F));
    Ref<CCTexture2D> texture = fromImage(image.get());
    EXPECT_EQ(texture->getPixelsWide(), 300u);
    EXPECT_EQ(texture->getPixelsHigh(), 200u);
    EXPECT_FLOAT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_FLOAT_EQ(texture->getMaxT(), 1.0f);
    EXPECT_FLOAT_EQ(texture->getContentSizeInPixels().width, 300.0f);
    EXPECT_FLOAT_EQ(texture->getContentSizeInPixels().height, 200.0f);
    EXPECT_STREQ(texture->stringForFormat(), "RGBA8888");
    ASSERT_NE(texture->getShaderProgram(), nullptr);
    // A successful init hands the texture the shared program from the cache, not a program of its
    // own.
    EXPECT_EQ(texture->getShaderProgram(), CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));

    {
        // The size in points is worked out on request, not stored at init: 300 / 2 = 150 and 200 /
        // 2 = 100, although the factor changed after the upload. The factor belongs to the
        // director, so ending the director keeps it from reaching later tests.
        CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
        const CCSize points = texture->getContentSize();
        EXPECT_FLOAT_EQ(points.width, 150.0f);
        EXPECT_FLOAT_EQ(points.height, 100.0f);
        endDirector();
    }
}

// A 4 x 4 texture whose picture is its lower-left 3 x 2 corner of the data (the first two rows, first
// three columns): drawAtPoint draws exactly that, one pixel per texel.
TEST_F(TextureTest, DrawAtPointDrawsTheContentPart)
{
    Bytes rgba;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Each texel encodes its place, red as column * 60 and green as row * 60, so a picture
            // that is shifted, flipped or cut wrongly gives a wrong colour and not just a wrong
            // edge. The largest value is 3 * 60 = 180.
            const unsigned char pixel[4] = {static_cast<unsigned char>(column * 60), static_cast<unsigned char>(row * 60),
                                            100, 255};
            rgba.insert(rgba.end(), pixel, pixel + 4);
        }
    }
    Ref<CCTexture2D> texture(new CCTexture2D());
    // The content size is smaller than the texture, and the largest texture coordinates are their
    // ratio: 3 / 4 = 0.75 and 2 / 4 = 0.5.
    ASSERT_TRUE(texture->initWithData(rgba.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(3, 2)));
    EXPECT_FLOAT_EQ(texture->getMaxS(), 0.75f);
    EXPECT_FLOAT_EQ(texture->getMaxT(), 0.5f);

    // Covers x from 10 to 13 and y from 10 to 12. Pixel centres fall exactly on texel centres, so
    // the linear filter set at init returns unmixed texels and the tolerance can be 0.
    texture->drawAtPoint(CCPoint(10, 10));
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        const uint8_t r = static_cast<uint8_t>(column * 60);
        EXPECT_TRUE(near(glPixel(10 + column, 11), Pixel{r, 0, 100, 255}, 0)) << "first data row on top";
        EXPECT_TRUE(near(glPixel(10 + column, 10), Pixel{r, 60, 100, 255}, 0));
    }
    EXPECT_TRUE(near(glPixel(13, 10), kBackground, 0)) << "the fourth column is outside the content";
    EXPECT_TRUE(near(glPixel(10, 12), kBackground, 0)) << "the third row is outside the content";
    EXPECT_TRUE(near(glPixel(9, 10), kBackground, 0));
    EXPECT_TRUE(near(glPixel(10, 9), kBackground, 0));
}

// ---- Limits and failures ----------------------------------------------------------------------------------

TEST_F(TextureTest, ImagesOverTheMaximumTextureSizeAreRefused)
{
    const int max = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
    ASSERT_GT(max, 0);
    GLint glMax = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glMax);
    EXPECT_EQ(max, glMax);
    // Image sides are unsigned shorts, so max + 1 has to fit into 16 bits. With a limit of 65535
    // it would wrap to 0 and test an empty image instead.
    if (max >= 0xFFFF)
        GTEST_SKIP() << "an image cannot be larger than this GL's limit of " << max;

    const std::set<GLuint> before = liveTextures();
    const unsigned short over = static_cast<unsigned short>(max + 1);
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "too wide" : "too high");
        // Both shapes have `over` x 1 pixels, so the same number of bytes fits either. Trying each
        // side alone shows that width and height are both compared with the limit.
        Ref<TestImage> image(new TestImage(wide ? over : 1, wide ? 1 : over, Bytes(size_t(over) * 4, 0xFF), true));
        Ref<CCTexture2D> texture(new CCTexture2D());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(texture->initWithImage(image.get()));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("is bigger than the supported " + std::to_string(max)), std::string::npos) << log;
        // The refused texture must look as if it had just been constructed, with no name and no
        // size.
        EXPECT_EQ(texture->getName(), 0u);
        EXPECT_EQ(texture->getPixelsWide(), 0u);
        EXPECT_EQ(liveTextures(), before) << "nothing was uploaded";
    }

    // The limit itself is allowed.
    Ref<TestImage> edge(new TestImage(static_cast<unsigned short>(max), 1, Bytes(size_t(max) * 4, 0xFF), true));
    EXPECT_NE(fromImage(edge.get())->getName(), 0u);
}

// Without a GL view the configuration has not asked the GPU yet; a limit of 0 must not refuse everything.
TEST_F(TextureTest, UngatheredConfigurationAsksTheGpu)
{
    // Undoes the gathering done in SetUp(). The context is still current, so the GPU can be asked
    // when the limit is needed.
    CCConfiguration::purgeConfiguration();
    ASSERT_EQ(CCConfiguration::sharedConfiguration()->getMaxTextureSize(), 0);
    Ref<CCImage> image = rawImage(1, 1, {1, 2, 3, 4});
    EXPECT_NE(fromImage(image.get())->getName(), 0u);
    GLint glMax = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glMax);
    // The upload filled in the shared configuration, so later textures have the real limit to
    // compare with.
    EXPECT_EQ(CCConfiguration::sharedConfiguration()->getMaxTextureSize(), glMax);
}

TEST_F(TextureTest, FailedInitLeavesNoGlTextureAndReportsFalse)
{
    GLint glMax = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glMax);
    // Four pixels, fewer than the 3 x 2 = 6 that the last case asks for.
    Ref<CCImage> small = rawImage(2, 2, Bytes(16, 0x33));
    struct Case
    {
        const char *what;
        // Each entry runs one kind of init on a fresh texture, so the same checks afterwards apply
        // to all the causes of failure.
        std::function<bool(CCTexture2D *)> init;
        const char *message;
    };
    // The cases go from formats that cannot be uploaded, through impossible sizes, to missing or
    // short image data. The value 12 lies outside the enum and has no name, so the log has to
    // print a placeholder for it instead of a null string.
    const Case cases[] = {
        {"PVRTC4 from memory",
         [](CCTexture2D *t) { return t->initWithData(nullptr, kCCTexture2DPixelFormat_PVRTC4, 8, 8, CCSize(8, 8)); },
         "pixel format PVRTC4 cannot be uploaded"},
        {"PVRTC2 from memory",
         [](CCTexture2D *t) { return t->initWithData(nullptr, kCCTexture2DPixelFormat_PVRTC2, 8, 8, CCSize(8, 8)); },
         "pixel format PVRTC2 cannot be uploaded"},
        {"unknown format",
         [](CCTexture2D *t) {
             return t->initWithData(nullptr, static_cast<CCTexture2DPixelFormat>(12), 8, 8, CCSize(8, 8));
         },
         "pixel format (unknown) cannot be uploaded"},
        {"zero width",
         [](CCTexture2D *t) { return t->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 0, 8, CCSize(0, 8)); },
         "cannot make a texture of 0 x 8 pixels"},
        {"wider than GL allows",
         [glMax](CCTexture2D *t) {
             // This size is turned down by GL itself and not by a check made beforehand, so it is
             // the case where a name made for the upload could be left behind. One byte a pixel
             // and one row keep the request small.
             return t->initWithData(nullptr, kCCTexture2DPixelFormat_A8, glMax + 1, 1, CCSize(glMax + 1, 1));
         },
         "GL refused"},
        {"null image", [](CCTexture2D *t) { return t->initWithImage(nullptr); }, "a null image"},
        {"empty image",
         [](CCTexture2D *t) {
             Ref<CCImage> empty(new CCImage());
             return t->initWithImage(empty.get());
         },
         "an empty image"},
        {"more pixels than the image holds",
         [&small](CCTexture2D *t) { return t->initPremultipliedATextureWithImage(small.get(), 3, 2); },
         "does not hold 3 x 2 pixels"},
    };
    const std::set<GLuint> before = liveTextures();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Ref<CCTexture2D> texture(new CCTexture2D());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.init(texture.get()));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(texture->getName(), 0u);
        // The default program comes with a successful init, so a failed one leaves none set.
        EXPECT_EQ(texture->getShaderProgram(), nullptr);
        EXPECT_EQ(liveTextures(), before);
    }

    // A texture that fails to initialise again keeps the picture it had.
    Ref<CCTexture2D> texture(new CCTexture2D());
    const Bytes red = {255, 0, 0, 255};
    ASSERT_TRUE(texture->initWithData(red.data(), kCCTexture2DPixelFormat_RGBA8888, 1, 1, CCSize(1, 1)));
    const GLuint name = texture->getName();
    testing::internal::CaptureStdout();
    // The capture around this call just keeps the expected error out of the test output; the text
    // was checked above.
    EXPECT_FALSE(texture->initWithData(nullptr, kCCTexture2DPixelFormat_PVRTC4, 8, 8, CCSize(8, 8)));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(texture->getName(), name);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(texture->getPixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    // An unchanged name does not prove that the storage behind it survived, so the red picture is
    // drawn as well.
    texture->drawInRect(CCRect(0, 0, 4, 4));
    EXPECT_TRUE(near(glPixel(2, 2), Pixel{255, 0, 0, 255}, 0));

    // Initialised again successfully, it lets go of the first GL texture.
    const Bytes green = {0, 255, 0, 255};
    ASSERT_TRUE(texture->initWithData(green.data(), kCCTexture2DPixelFormat_RGBA8888, 1, 1, CCSize(1, 1)));
    // The names can be relied on to differ only because the new GL texture is made while the old
    // one still exists. If the old one were deleted first, GL could hand out the same name again.
    EXPECT_NE(texture->getName(), name);
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TextureTest, NothingDrawsWithoutTextureOrProgram)
{
    Ref<CCTexture2D> empty(new CCTexture2D());
    testing::internal::CaptureStdout();
    empty->drawAtPoint(CCPoint(0, 0));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("the texture is empty"), std::string::npos) << log;

    const Bytes white = {255, 255, 255, 255};
    Ref<CCTexture2D> texture(new CCTexture2D());
    ASSERT_TRUE(texture->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 1, 1, CCSize(1, 1)));
    // Has to follow the init, which sets a program. With a valid GL texture in place, the missing
    // program is the only reason left to refuse the draw.
    texture->setShaderProgram(nullptr);
    testing::internal::CaptureStdout();
    texture->drawInRect(CCRect(0, 0, 8, 8));
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("no shader program"), std::string::npos) << log;
    EXPECT_TRUE(near(glPixel(4, 4), kBackground, 0));
}

TEST_F(TextureTest, SettingTheHeldProgramAgainKeepsIt)
{
    Ref<CCTexture2D> texture(new CCTexture2D());
    CCGLProgram *program = new CCGLProgram();
    texture->setShaderProgram(program);
    program->release(); // the texture holds the only reference
    // The reference count is 1 here. A setter that released the old program before retaining the
    // new one would destroy the object it is about to keep.
    texture->setShaderProgram(program);
    ASSERT_EQ(texture->getShaderProgram(), program);
    EXPECT_EQ(program->retainCount(), 1u);
}

// ---- GL state ---------------------------------------------------------------------------------------------

TEST_F(TextureTest, DeletedTextureIsForgottenOnEveryUnit)
{
    // Kept outside the block, because the name is still needed after the texture object is gone.
    GLuint name = 0;
    {
        Ref<CCTexture2D> texture(new CCTexture2D());
        ASSERT_TRUE(texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 2, 2, CCSize(2, 2)));
        name = texture->getName();
        // Puts the name into the cache's record for two units, so deleting the texture has to
        // clear both and not just unit 0.
        ccGLBindTexture2DN(3, name);
        ccGLBindTexture2DN(0, name);
        // Reset just before the block ends, so the counts below start with the texture's
        // destruction.
        gl::resetCallCounts();
    }
    EXPECT_EQ(gl::callCount(gl::Call::DeleteTextures), 1u);
    EXPECT_FALSE(glIsTexture(name));

    // A later texture may get the same name: binding it must reach GL on every unit.
    ccGLBindTexture2DN(3, name);
    // If unit 3 still remembered the name, this bind would be skipped as already done and the
    // count would stay 0.
    EXPECT_EQ(gl::callCount(gl::Call::BindTexture), 1u);
    ccGLBindTexture2D(name);
    EXPECT_EQ(gl::callCount(gl::Call::BindTexture), 2u);
    // In GLES2, binding a deleted name creates a new texture under it, so the two binds above have
    // made one that has no owner and must be deleted by hand.
    ccGLDeleteTexture(name);
}

TEST_F(TextureTest, TexParametersReachTheTexture)
{
    Ref<CCTexture2D> texture(new CCTexture2D());
    // Both sides are powers of two, which GLES2 requires for the repeating wrap modes to be usable
    // and for generating mipmaps.
    ASSERT_TRUE(texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4)));
    const GLuint name = texture->getName();
    // Asks GL each time instead of reading fields of the texture, so a setter that merely
    // remembered the values would not pass.
    auto params = [name]() {
        return std::array<GLint, 4>{texParameter(name, GL_TEXTURE_MIN_FILTER), texParameter(name, GL_TEXTURE_MAG_FILTER),
                                    texParameter(name, GL_TEXTURE_WRAP_S), texParameter(name, GL_TEXTURE_WRAP_T)};
    };
    using P = std::array<GLint, 4>;
    EXPECT_EQ(params(), (P{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}));

    texture->setAliasTexParameters();
    EXPECT_EQ(params(), (P{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}));
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(params(), (P{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}));
    ccTexParams custom = {GL_NEAREST, GL_LINEAR, GL_REPEAT, GL_MIRRORED_REPEAT};
    texture->setTexParameters(&custom);
    EXPECT_EQ(params(), (P{GL_NEAREST, GL_LINEAR, GL_REPEAT, GL_MIRRORED_REPEAT}));

    // From here on the two filter setters must choose a minifying filter that uses the mipmap
    // levels. The magnifying filter stays plain, since GL has no mipmap variant of it.
    texture->generateMipmap();
    ASSERT_TRUE(texture->hasMipmaps());
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(params()[0], GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(params()[1], GL_LINEAR);
    texture->setAliasTexParameters();
    EXPECT_EQ(params()[0], GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(params()[1], GL_NEAREST);
}

// A draw that binds a second unit leaves that unit active; changing a texture recorded on unit 0 must
// still change that texture and not the other one.
TEST_F(TextureTest, ParametersChangeThisTextureWhateverUnitIsActive)
{
    Ref<CCTexture2D> a(new CCTexture2D());
    Ref<CCTexture2D> b(new CCTexture2D());
    ASSERT_TRUE(a->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 2, 2, CCSize(2, 2)));
    ASSERT_TRUE(b->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 2, 2, CCSize(2, 2)));
    ccGLBindTexture2D(a->getName());
    ccGLBindTexture2DN(1, b->getName()); // unit 1 is now active

    // The cache already lists `a` on unit 0, so its bind may be skipped. GL applies a parameter to
    // the texture on the active unit, so unless unit 0 is made active first, the change would land
    // on `b`.
    a->setAliasTexParameters();
    EXPECT_EQ(texParameter(a->getName(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(texParameter(b->getName(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
}

// One white texel among fifteen black ones, drawn into a single pixel: with mipmaps the pixel shows the
// average of all sixteen; without, the black texels at the centre.
TEST_F(TextureTest, MipmapsAreUsedWhenMinifying)
{
    Bytes rgba(4 * 4 * 4, 0);
    for (int i = 0; i < 16; ++i)
        rgba[i * 4 + 3] = 255;
    // The white texel sits in a corner, away from the four in the middle that linear filtering
    // reads without mipmaps.
    rgba[0] = rgba[1] = rgba[2] = 255;

    Ref<CCTexture2D> plain(new CCTexture2D());
    ASSERT_TRUE(plain->initWithData(rgba.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4)));
    plain->setAntiAliasTexParameters();
    // The single pixel's centre maps to the middle of the texture, where four black texels meet,
    // so their average is black.
    plain->drawInRect(CCRect(0, 0, 1, 1));
    EXPECT_TRUE(near(glPixel(0, 0), Pixel{0, 0, 0, 255}, 0));

    Ref<CCTexture2D> mipmapped(new CCTexture2D());
    ASSERT_TRUE(mipmapped->initWithData(rgba.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4)));
    mipmapped->generateMipmap();
    ASSERT_TRUE(mipmapped->hasMipmaps());
    mipmapped->setAntiAliasTexParameters();
    // Drawn beside the first pixel. Shrinking four times selects the 1 x 1 level, which holds 255
    // / 16, about 16; the tolerance of 2 allows for rounding at each halving.
    mipmapped->drawInRect(CCRect(2, 0, 1, 1));
    EXPECT_TRUE(near(glPixel(2, 0), Pixel{16, 16, 16, 255}, 2));

    Ref<CCTexture2D> empty(new CCTexture2D());
    testing::internal::CaptureStdout();
    // There is no GL texture to build levels from, so the call must report this and leave the
    // mipmap flag unset.
    empty->generateMipmap();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(empty->hasMipmaps());
    EXPECT_NE(log.find("generateMipmap: the texture is empty"), std::string::npos) << log;
}

} // namespace
