// PVR textures: the version 2 and 3 readers, their level tables, containers (CCZ, gzip, descrambled),
// the upload and what a texture takes over from it; ETC files are refused.
#include "textures/CCTexturePVR.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCString.h"
#include "fs/AppPaths.h"
#include "kazmath/GL/matrix.h"
#include "kazmath/mat4.h"
#include "platform/CCFileUtils.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/HeadlessGL.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"
#include "textures/CCTextureETC.h"

using namespace tern2d;

namespace {

using Bytes = std::vector<unsigned char>;
using Pixel = std::array<uint8_t, 4>;

// Stores the value low byte first whatever the host's byte order, so 0x21525650 becomes 50 56 52
// 21. It overwrites in place and does no bounds check, so `out` must already hold at least `at` +
// 4 bytes.
void put32(Bytes &out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Grows the buffer by two bytes, low byte first: the word 0xF00F is stored as 0F F0.
void append16(Bytes &out, uint16_t value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

// A version 2 file: the 52-byte header, then `data`. `declaredLength` is the header's data length.
Bytes pvrV2(uint32_t width, uint32_t height, uint32_t pixelType, uint32_t bpp, uint32_t alphaMask, const Bytes &data,
            uint32_t declaredLength)
{
    // The header starts zeroed, so the fields not written below, bytes 28 to 39, read as 0.
    Bytes file(52, 0);
    put32(file, 0, 52);
    // Height comes before width in the file, the reverse of the parameter order.
    put32(file, 4, height);
    put32(file, 8, width);
    // The level count field stays 0 even for files with a chain. The chain test still expects 7
    // levels, so a reader has to work the count out from the data length.
    put32(file, 12, 0);
    put32(file, 16, pixelType | 0x8000); // the high flag bits are not the pixel type
    // Kept apart from data.size() so that a test can declare more bytes than the file carries.
    put32(file, 20, declaredLength);
    put32(file, 24, bpp);
    put32(file, 40, alphaMask);
    put32(file, 44, 0x21525650);
    put32(file, 48, 1);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// The honest form: the declared length is the real size of `data`.
Bytes pvrV2(uint32_t width, uint32_t height, uint32_t pixelType, uint32_t bpp, uint32_t alphaMask, const Bytes &data)
{
    return pvrV2(width, height, pixelType, bpp, alphaMask, data, static_cast<uint32_t>(data.size()));
}

// An uncompressed version 3 pixel format: channel names in the low word, bit counts in the high word.
uint64_t v3Format(const char *names, std::array<uint8_t, 4> bits)
{
    // "rgba" with {8, 8, 8, 8} gives 0x61626772 in the low word and 0x08080808 in the high word. A
    // shorter name such as "la" leaves the remaining name bytes zero.
    uint64_t format = 0;
    for (int i = 0; i < 4 && names[i]; ++i)
        format |= static_cast<uint64_t>(static_cast<uint8_t>(names[i])) << (8 * i);
    // Copies four counts however short the name is, so a channel without a name must be given 0
    // bits by the caller.
    for (int i = 0; i < 4; ++i)
        format |= static_cast<uint64_t>(bits[i]) << (32 + 8 * i);
    return format;
}

Bytes pvrV3(uint32_t width, uint32_t height, uint64_t format, uint32_t flags, uint32_t mipmaps, const Bytes &metadata,
            const Bytes &data, uint32_t declaredMetadata)
{
    // As in version 2, unwritten fields stay zero; here those are bytes 16 to 23. The metadata
    // goes between header and pixels, so the first level starts at 52 plus the metadata size.
    Bytes file(52, 0);
    put32(file, 0, 0x03525650);
    put32(file, 4, flags);
    // The 64-bit format is split into two words, low word first. A small compressed-format number
    // such as 3 therefore leaves the high word zero, while an uncompressed layout has its bit
    // counts there.
    put32(file, 8, static_cast<uint32_t>(format));
    put32(file, 12, static_cast<uint32_t>(format >> 32));
    put32(file, 24, height);
    put32(file, 28, width);
    // One depth slice, one surface and one face make this a plain 2D picture.
    put32(file, 32, 1);
    put32(file, 36, 1);
    put32(file, 40, 1);
    put32(file, 44, mipmaps);
    // The declared size may differ from metadata.size(); the truncation test claims 1000 bytes
    // while storing none.
    put32(file, 48, declaredMetadata);
    file.insert(file.end(), metadata.begin(), metadata.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// The honest form: the declared metadata size is the real one.
Bytes pvrV3(uint32_t width, uint32_t height, uint64_t format, uint32_t flags, uint32_t mipmaps, const Bytes &metadata,
            const Bytes &data)
{
    return pvrV3(width, height, format, flags, mipmaps, metadata, data, static_cast<uint32_t>(metadata.size()));
}

const uint64_t kRGBA8888 = v3Format("rgba", {8, 8, 8, 8});

// RGBA4444 words per level of a 64 x 64 file whose data length is 10922: red, green, blue, then white.
const uint16_t kLevelColours[] = {0xF00F, 0x0F0F, 0x00FF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
// Bytes per level at 2 bytes a pixel, from 64 * 64 * 2 = 8192 down to 2 for the 1 x 1 level, each
// a quarter of the one before. They add up to 10922. The index matches kLevelColours, so both
// arrays must keep the same length.
const unsigned int kLevelLengths[] = {8192, 2048, 512, 128, 32, 8, 2};

Bytes rgba4444Chain()
{
    Bytes data;
    // Half the byte length is the number of 16-bit words: level 0 gets 4096 words of 0xF00F, and
    // the last level gets a single 0xFFFF.
    for (unsigned int level = 0; level < 7; ++level)
        for (unsigned int i = 0; i < kLevelLengths[level] / 2; ++i)
            append16(data, kLevelColours[level]);
    return data;
}

Bytes zlibStream(const Bytes &data)
{
    // `length` goes in as the room available, the worst case from compressBound, and comes back as
    // the bytes actually written. The buffer is cut to that afterwards, or the file would end in
    // unused bytes.
    uLongf length = compressBound(data.size());
    Bytes out(length);
    EXPECT_EQ(compress2(out.data(), &length, data.data(), data.size(), 9), Z_OK);
    out.resize(length);
    return out;
}

Bytes cczFile(const Bytes &data)
{
    // After these twelve bytes comes the unpacked size, most significant byte first, unlike the
    // PVR fields. For the 10974-byte chain file that is 00 00 2A DE.
    Bytes file = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(static_cast<unsigned char>(length >> shift));
    const Bytes stream = zlibStream(data);
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// Owns a reader for the duration of a test; the reader is released unless initWithContentsOfFile
// already released it.
struct Reader
{
    Reader() : pvr(new CCTexturePVR()) {}
    ~Reader()
    {
        // A test whose reader is already gone must set `pvr` to null first, or this would release
        // it a second time.
        if (pvr)
            pvr->release();
    }
    CCTexturePVR *pvr;
};

// A GL context with a pixel-per-unit projection (origin bottom-left, no blending), a private bundle, and
// fresh file utilities and texture cache.
class PVRTest : public testsupport::HeadlessGLTest
{
protected:
    // Side of the drawing area, in pixels and in projection units alike. drawAndRead also uses it
    // to turn rows over, so it has to match the height of the surface that pixelAt reads.
    static constexpr int kSide = 64;

    void SetUp() override
    {
        // The base class comes first because the steps below make GL calls and need its context.
        // The cached GL state is then dropped, since it may describe an earlier test's context.
        HeadlessGLTest::SetUp();
        ccGLInvalidateStateCache();
        // Reads what the current GL supports; pvrtcOrBGRASupported answers from this.
        CCConfiguration::sharedConfiguration()->gatherGPUInfo();

        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0, kSide, 0, kSide, -1, 1);
        kmGLMultMatrix(&ortho);
        // Back to the modelview stack, so that transforms made while drawing leave the projection
        // alone.
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        // ONE, ZERO replaces the destination, so a pixel read back equals the sampled texel and
        // can be compared exactly.
        ccGLBlendFunc(GL_ONE, GL_ZERO);

        char pattern[] = "/tmp/vantor-pvr-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, which is why `pattern` is a
        // writable array and not a pointer to a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        bundle = root + "/bundle/";
        std::filesystem::create_directories(bundle);
        host::AppPaths::set(bundle, root + "/home/");
        // Purged after the paths are set, so the file utilities made on next use start from this
        // test's bundle.
        CCFileUtils::purgeFileUtils();
        CCDirector::sharedDirector()->setNeedEncrypt(false);
        // Objects autoreleased during the test belong to this pool level and go away at the
        // matching pop in TearDown.
        CCPoolManager::sharedPoolManager()->push();
        CCTextureCache::purgeSharedTextureCache();
    }

    void TearDown() override
    {
        // Cached textures and the pool's objects go first, while the GL context they were made in
        // still exists; the base class comes last for the same reason.
        CCTextureCache::purgeSharedTextureCache();
        CCPoolManager::sharedPoolManager()->pop();
        // This flag and the decryption switch below are process-wide, so they are put back for
        // whichever test runs next.
        CCTexture2D::PVRImagesHavePremultipliedAlpha(false);
        CCDirector::sharedDirector()->setNeedEncrypt(false);
        CCFileUtils::purgeFileUtils();
        CCShaderCache::purgeSharedShaderCache();
        CCConfiguration::purgeConfiguration();
        ccGLInvalidateStateCache();
        std::filesystem::remove_all(root);
        HeadlessGLTest::TearDown();
    }

    // Writes a file into the bundle and returns its full path; the cache finds the same file by
    // `name` alone. The stream is a temporary, closed at the end of its statement, so the file is
    // complete before the path is returned.
    std::string put(const std::string &name, const Bytes &content)
    {
        const std::string path = bundle + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(content.data()), content.size());
        return path;
    }

    // Draws `texture` over the rectangle with nearest filtering and reads the pixel at (x, y), origin
    // bottom-left.
    Pixel drawAndRead(CCTexture2D *texture, const CCRect &rect, int x, int y)
    {
        // Clears to transparent black, so a spot the texture did not cover reads as {0, 0, 0, 0}
        // and cannot pass for one of the expected colours.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        texture->setAliasTexParameters();
        texture->drawInRect(rect);
        // pixelAt is given a row counted from the top, so y = 48 becomes row 64 - 1 - 48 = 15.
        return pixelAt(x, kSide - 1 - y);
    }

    static bool pvrtcOrBGRASupported()
    {
        CCConfiguration *configuration = CCConfiguration::sharedConfiguration();
        return configuration->supportsPVRTC() || configuration->supportsBGRA8888();
    }

    std::string root, bundle;
};

// ---- Level tables -----------------------------------------------------------------------------------------

TEST_F(PVRTest, Version2RGBA4444ChainRecordsEveryLevelWithTheLastCutToTheData)
{
    Bytes file = pvrV2(64, 64, 0x10, 16, 0x000F, rgba4444Chain());
    ASSERT_EQ(file.size(), 52u + 10922u);
    Reader reader;
    ASSERT_TRUE(reader.pvr->unpackPVRv2Data(file.data(), static_cast<unsigned int>(file.size())));
    ASSERT_EQ(reader.pvr->getNumberOfMipmaps(), 7u);
    // Levels lie back to back after the header, at 52, 8244, 10292, 10804, 10932, 10964 and 10972;
    // the last one ends at 10974, the file size.
    size_t offset = 52;
    for (unsigned int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reader.pvr->getMipmap(i).len, kLevelLengths[i]);
        EXPECT_EQ(reader.pvr->getMipmap(i).address, file.data() + offset);
        offset += kLevelLengths[i];
    }
    // The table entry just past the last level stays empty.
    EXPECT_EQ(reader.pvr->getMipmap(7).address, nullptr);
    EXPECT_EQ(reader.pvr->getFormat(), kCCTexture2DPixelFormat_RGBA4444);
    EXPECT_EQ(reader.pvr->getWidth(), 64u);
    EXPECT_EQ(reader.pvr->getHeight(), 64u);
    EXPECT_TRUE(reader.pvr->hasAlpha());
    EXPECT_FALSE(reader.pvr->isForcePremultipliedAlpha());
    // The same bytes must not pass as version 3: byte 0 holds the header size 52, not the version
    // 3 tag.
    EXPECT_FALSE(reader.pvr->unpackPVRv3Data(file.data(), static_cast<unsigned int>(file.size())));
}

TEST_F(PVRTest, PixelLayoutsMapToEngineFormats)
{
    struct Case
    {
        const char *name;
        uint32_t v2Type;
        uint64_t v3Format;
        uint32_t bpp;
        CCTexture2DPixelFormat format;
        // Expected only of the version 3 reader. It is false for A8 although that layout holds
        // nothing but alpha.
        bool v3Alpha;
    };
    const Case cases[] = {
        {"RGBA8888", 0x12, kRGBA8888, 32, kCCTexture2DPixelFormat_RGBA8888, true},
        {"RGBA4444", 0x10, v3Format("rgba", {4, 4, 4, 4}), 16, kCCTexture2DPixelFormat_RGBA4444, true},
        {"RGBA5551", 0x11, v3Format("rgba", {5, 5, 5, 1}), 16, kCCTexture2DPixelFormat_RGB5A1, true},
        {"RGB565", 0x13, v3Format("rgb", {5, 6, 5, 0}), 16, kCCTexture2DPixelFormat_RGB565, false},
        {"RGB888", 0x15, v3Format("rgb", {8, 8, 8, 0}), 24, kCCTexture2DPixelFormat_RGB888, false},
        {"A8", 0x1B, v3Format("a", {8, 0, 0, 0}), 8, kCCTexture2DPixelFormat_A8, false},
        {"I8", 0x16, v3Format("l", {8, 0, 0, 0}), 8, kCCTexture2DPixelFormat_I8, false},
        {"AI88", 0x17, v3Format("la", {8, 8, 0, 0}), 16, kCCTexture2DPixelFormat_AI88, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly one 4 x 4 level: 64 bytes at 32 bits a pixel, 48 at 24 and 16 at 8. With nothing
        // left over, the version 2 reader must find a single level.
        const Bytes pixels(4 * 4 * c.bpp / 8, 0x5A);
        for (uint32_t alphaMask : {0u, 0xFFu}) {
            // The level table points into this buffer, and createGLTexture reads the pixels from
            // there, so the buffer has to outlive that call.
            Bytes v2 = pvrV2(4, 4, c.v2Type, c.bpp, alphaMask, pixels);
            Reader reader;
            ASSERT_TRUE(reader.pvr->unpackPVRv2Data(v2.data(), static_cast<unsigned int>(v2.size())));
            EXPECT_EQ(reader.pvr->getFormat(), c.format);
            EXPECT_EQ(reader.pvr->hasAlpha(), alphaMask != 0) << "version 2 takes alpha from the mask";
            EXPECT_EQ(reader.pvr->getNumberOfMipmaps(), 1u);
            EXPECT_TRUE(reader.pvr->createGLTexture());
            EXPECT_NE(reader.pvr->getName(), 0u);
        }
        Bytes v3 = pvrV3(4, 4, c.v3Format, 0, 1, {}, pixels);
        Reader reader;
        ASSERT_TRUE(reader.pvr->unpackPVRv3Data(v3.data(), static_cast<unsigned int>(v3.size())));
        EXPECT_EQ(reader.pvr->getFormat(), c.format);
        EXPECT_EQ(reader.pvr->hasAlpha(), c.v3Alpha) << "version 3 takes alpha from the layout";
        // True here with header flags of 0, whereas the chain test expects false from the version
        // 2 reader.
        EXPECT_TRUE(reader.pvr->isForcePremultipliedAlpha());
        EXPECT_TRUE(reader.pvr->createGLTexture());
    }
}

TEST_F(PVRTest, Version3SkipsMetadataAndHonoursTheLevelCount)
{
    // An odd size puts the first level at byte 75, so a reader that skips the metadata wrongly or
    // rounds the offset up is caught.
    const Bytes metadata(23, 0xEE);
    Bytes data(4 * 4 * 4, 0x11);
    Bytes file = pvrV3(4, 4, kRGBA8888, 2, 1, metadata, data);
    Reader reader;
    ASSERT_TRUE(reader.pvr->unpackPVRv3Data(file.data(), static_cast<unsigned int>(file.size())));
    EXPECT_EQ(reader.pvr->getMipmap(0).address, file.data() + 52 + 23);
    EXPECT_EQ(reader.pvr->getMipmap(0).len, 64u);
    // Follows from the 2 passed as the header flags.
    EXPECT_TRUE(reader.pvr->hasPremultipliedAlpha());

    // No more than 16 levels are taken, however many the header names: a 1 x 1 level is raised to the
    // 2 x 2 minimum of 16 bytes.
    Bytes many = pvrV3(1, 1, kRGBA8888, 0, 40, {}, Bytes(40 * 16, 0x22));
    Reader manyReader;
    ASSERT_TRUE(manyReader.pvr->unpackPVRv3Data(many.data(), static_cast<unsigned int>(many.size())));
    EXPECT_EQ(manyReader.pvr->getNumberOfMipmaps(), 16u);
    EXPECT_EQ(manyReader.pvr->getMipmap(15).len, 16u);

    // No levels at all is a valid (empty) file for the reader.
    Bytes none = pvrV3(4, 4, kRGBA8888, 0, 0, {}, {});
    Reader noneReader;
    ASSERT_TRUE(noneReader.pvr->unpackPVRv3Data(none.data(), static_cast<unsigned int>(none.size())));
    EXPECT_EQ(noneReader.pvr->getNumberOfMipmaps(), 0u);
    // With no level to upload, creation succeeds but makes no GL texture, so the name stays 0.
    EXPECT_TRUE(noneReader.pvr->createGLTexture());
    EXPECT_EQ(noneReader.pvr->getName(), 0u);
}

// Every level must lie inside the file, and an uncompressed level must hold every pixel GL will read.
TEST_F(PVRTest, TruncatedOrLyingHeadersFail)
{
    const Bytes chain = rgba4444Chain();
    // Level 0 alone, enough for one complete 64 x 64 level. Cases built on it are meant to fail
    // for the field they alter, not for lack of pixels.
    const Bytes level0(chain.begin(), chain.begin() + 8192);
    struct Case
    {
        const char *name;
        Bytes file;
    };
    // Each file goes to both readers, and the one of the other version has to refuse it too. In
    // the second case level 0 fits, but level 1 needs 2048 bytes and finds 100. The seven-level
    // version 3 case runs out after its 16384-byte level 0.
    const Case cases[] = {
        {"v2 data length beyond the file", pvrV2(64, 64, 0x10, 16, 0xF, level0, 10922)},
        {"v2 level cut short by the data length", pvrV2(64, 64, 0x10, 16, 0xF, Bytes(8192 + 100, 0))},
        {"v2 first level cut short", pvrV2(64, 64, 0x10, 16, 0xF, Bytes(100, 0))},
        {"v2 zero width", pvrV2(0, 64, 0x10, 16, 0xF, level0)},
        {"v2 absurd size", pvrV2(1u << 20, 1u << 20, 0x10, 16, 0xF, level0)},
        {"v2 unknown pixel type", pvrV2(64, 64, 0x30, 16, 0xF, level0)},
        {"v2 wrong tag", [&] {
             Bytes f = pvrV2(64, 64, 0x10, 16, 0xF, level0);
             // Byte 44 is the first byte of the version 2 tag; the rest of the header stays valid.
             f[44] = 'X';
             return f;
         }()},
        {"v3 metadata beyond the end", pvrV3(4, 4, kRGBA8888, 0, 1, {}, Bytes(64, 0), 1000)},
        {"v3 more levels than data", pvrV3(64, 64, kRGBA8888, 0, 7, {}, Bytes(64 * 64 * 4, 0))},
        {"v3 level cut short", pvrV3(8, 8, kRGBA8888, 0, 1, {}, Bytes(100, 0))},
        {"v3 no level data", pvrV3(8, 8, kRGBA8888, 0, 1, {}, {})},
        {"v3 zero height", pvrV3(8, 0, kRGBA8888, 0, 1, {}, Bytes(256, 0))},
        {"v3 unknown format", pvrV3(4, 4, v3Format("rgba", {16, 16, 16, 16}), 0, 1, {}, Bytes(128, 0))},
        {"header only", Bytes(52, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.file; // an exact-size copy, so an over-read shows under the sanitizers
        Reader v2;
        EXPECT_FALSE(v2.pvr->unpackPVRv2Data(file.data(), static_cast<unsigned int>(file.size())));
        // A refused file leaves no levels behind, even when its first level was sound and a later
        // one failed.
        EXPECT_EQ(v2.pvr->getNumberOfMipmaps(), 0u);
        Reader v3;
        EXPECT_FALSE(v3.pvr->unpackPVRv3Data(file.data(), static_cast<unsigned int>(file.size())));
        EXPECT_EQ(v3.pvr->getNumberOfMipmaps(), 0u);
    }
    // Shorter than a header: both readers refuse without reading past the data.
    Bytes tiny(51, 0);
    Reader reader;
    EXPECT_FALSE(reader.pvr->unpackPVRv2Data(tiny.data(), 51));
    EXPECT_FALSE(reader.pvr->unpackPVRv3Data(tiny.data(), 51));
}

// ---- Files and upload -------------------------------------------------------------------------------------

TEST_F(PVRTest, MipmappedVersion2TextureDrawsEachLevel)
{
    put("chain.pvr", pvrV2(64, 64, 0x10, 16, 0xF, rgba4444Chain()));
    // Loaded by bare name, which the file utilities look up in the bundle; the cache keeps it
    // under that same name, as the lookup below shows.
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage("chain.pvr");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), kCCTexture2DPixelFormat_RGBA4444);
    EXPECT_EQ(texture->getPixelsWide(), 64u);
    EXPECT_EQ(texture->getPixelsHigh(), 64u);
    EXPECT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_EQ(texture->getMaxT(), 1.0f);
    EXPECT_EQ(texture->getContentSizeInPixels().width, 64.0f);
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_TRUE(glIsTexture(texture->getName()));
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("chain.pvr"), texture);

    // Full size samples level 0; a quarter-size quad samples level 2.
    EXPECT_EQ(drawAndRead(texture, CCRect(0, 0, 64, 64), 32, 32), (Pixel{255, 0, 0, 255}));
    // 64 texels across 16 pixels is a ratio of 4, and log2(4) = 2, the level filled with 0x00FF,
    // opaque blue. This also relies on setAliasTexParameters keeping a mipmapped minifying filter,
    // as plain GL_NEAREST would sample level 0 and read red.
    EXPECT_EQ(drawAndRead(texture, CCRect(0, 0, 16, 16), 8, 8), (Pixel{0, 0, 255, 255}));
}

TEST_F(PVRTest, Version3PicturesKeepTheirRowOrder)
{
    // 2 x 2, first row on top: red, green / blue, white; after 9 bytes of metadata.
    const Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    put("quad.pvr", pvrV3(2, 2, kRGBA8888, 0, 1, Bytes(9, 0x77), pixels));
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage("quad.pvr");
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->hasMipmaps());
    // Each texel covers 32 x 32 pixels, so the four points below are texel centres. Red, stored
    // first, must appear at y = 48, in the upper half.
    const CCRect whole(0, 0, 64, 64);
    EXPECT_EQ(drawAndRead(texture, whole, 16, 48), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(drawAndRead(texture, whole, 48, 48), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(drawAndRead(texture, whole, 16, 16), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(drawAndRead(texture, whole, 48, 16), (Pixel{255, 255, 255, 255}));
}

TEST_F(PVRTest, PremultipliedStateComesFromTheProcessWideFlag)
{
    put("flagged.pvr", pvrV3(2, 2, kRGBA8888, 2, 1, {}, Bytes(16, 0x80)));
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        CCTexture2D::PVRImagesHavePremultipliedAlpha(flag);
        // Built directly and not through the cache, which could hand back the first round's
        // texture and hide the changed flag.
        CCTexture2D *texture = new CCTexture2D();
        ASSERT_TRUE(texture->initWithPVRFile((bundle + "flagged.pvr").c_str()));
        EXPECT_EQ(texture->hasPremultipliedAlpha(), flag) << "the file's own flag does not decide";
        texture->release();
    }
}

TEST_F(PVRTest, DirectorSettingSetsThePVRFlag)
{
    CCDirector *director = CCDirector::sharedDirector();
    // The setting takes effect while a director starts up. The current one is therefore ended, and
    // a main loop pass run, before the setting is written and sharedDirector is called again.
    director->end();
    director->mainLoop();
    // Starts from false, so a true at the end can only have come from the setting.
    CCTexture2D::PVRImagesHavePremultipliedAlpha(false);
    CCConfiguration::sharedConfiguration()->setObject("tern2d.x.texture.pvrv2_has_alpha_premultiplied",
                                                      CCString::create("true"));
    CCDirector::sharedDirector();
    // Repeats steps of SetUp for the new director, including a pool level for TearDown to pop.
    CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    host::AppPaths::set(bundle, root + "/home/");
    CCPoolManager::sharedPoolManager()->push();

    put("plain.pvr", pvrV2(2, 2, 0x12, 32, 0xFF, Bytes(16, 0x40)));
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage("plain.pvr");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
}

TEST_F(PVRTest, ContainersAndDescrambledFilesLoad)
{
    const Bytes file = pvrV2(64, 64, 0x10, 16, 0xF, rgba4444Chain());
    put("a.pvr.ccz", cczFile(file));
    {
        gzFile gz = gzopen((bundle + "a.pvr.gz").c_str(), "wb");
        ASSERT_NE(gz, nullptr);
        ASSERT_EQ(gzwrite(gz, file.data(), static_cast<unsigned int>(file.size())), static_cast<int>(file.size()));
        // Closing flushes the compressed data, so it has to happen before the cache opens the
        // file.
        gzclose(gz);
    }
    // Capitals in the extension must still lead to the PVR loader.
    put("upper.PVR", file);
    Bytes scrambled = file;
    // XOR with a 16-byte key that repeats, so byte 16 uses key byte 0 again. Applying it twice
    // restores the data, so the same step serves to scramble and to descramble.
    for (size_t i = 0; i < scrambled.size(); ++i)
        scrambled[i] ^= CCFileUtils::sKey[i & 15];
    put("scrambled.pvr", scrambled);

    CCTextureCache *cache = CCTextureCache::sharedTextureCache();
    for (const char *name : {"a.pvr.ccz", "a.pvr.gz", "upper.PVR"}) {
        SCOPED_TRACE(name);
        CCTexture2D *texture = cache->addImage(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), 64u);
        EXPECT_TRUE(texture->hasMipmaps());
        EXPECT_EQ(drawAndRead(texture, CCRect(0, 0, 64, 64), 10, 10), (Pixel{255, 0, 0, 255}));
    }

    // The failed attempt must not be remembered, because the same name has to load once
    // descrambling is switched on.
    EXPECT_EQ(cache->addImage("scrambled.pvr"), nullptr) << "scrambled bytes read plain are not a PVR";
    CCDirector::sharedDirector()->setNeedEncrypt(true);
    EXPECT_NE(cache->addImage("scrambled.pvr"), nullptr);
}

TEST_F(PVRTest, CompressedAndUnsupportedLayoutsFailCleanly)
{
    // The PVRTC and BGRA8888 cases below would load on a GL that has those extensions, so the test
    // states its assumption before relying on it.
    ASSERT_FALSE(pvrtcOrBGRASupported()) << "this GL was expected to lack PVRTC and BGRA8888";
    struct Case
    {
        const char *name;
        Bytes file;
    };
    // The compressed cases carry the full data for their size, 32 * 32 * 4 / 8 = 512 bytes or 256
    // at 2 bits a pixel, and so do the BGRA ones with 64. What gets them refused is the layout,
    // not missing bytes.
    const Case cases[] = {
        {"v2 PVRTC 4 bpp", pvrV2(32, 32, 0x19, 4, 0xFF, Bytes(512, 0xAA))},
        {"v2 PVRTC 2 bpp", pvrV2(32, 32, 0x18, 2, 0xFF, Bytes(256, 0xAA))},
        {"v3 PVRTC 4 bpp RGBA", pvrV3(32, 32, 3, 0, 1, {}, Bytes(512, 0xAA))},
        {"v3 PVRTC 2 bpp RGB", pvrV3(32, 32, 0, 0, 1, {}, Bytes(256, 0xAA))},
        {"v2 BGRA8888", pvrV2(4, 4, 0x1A, 32, 0xFF, Bytes(64, 0xAA))},
        {"v3 BGRA8888", pvrV3(4, 4, v3Format("bgra", {8, 8, 8, 8}), 0, 1, {}, Bytes(64, 0xAA))},
        {"v2 without levels", pvrV2(4, 4, 0x12, 32, 0xFF, {})},
        {"not a PVR", Bytes(200, 0x42)},
        {"empty", {}},
    };
    CCTextureCache *cache = CCTextureCache::sharedTextureCache();
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh name per case keeps one case's file or cache entry from affecting the next.
        const std::string name = "bad" + std::to_string(index++) + ".pvr";
        put(name, c.file);
        EXPECT_EQ(cache->addImage(name.c_str()), nullptr);
        EXPECT_EQ(cache->textureForKey(name.c_str()), nullptr);

        CCTexture2D *texture = new CCTexture2D();
        // A failed init returns false without releasing the texture, so the caller still owns it
        // and releases it below.
        EXPECT_FALSE(texture->initWithPVRFile((bundle + name).c_str()));
        EXPECT_EQ(texture->getName(), 0u) << "the texture keeps what it had";
        texture->release();
    }
    EXPECT_EQ(cache->addPVRImage("missing.pvr"), nullptr);
    EXPECT_EQ(cache->addPVRImage("missing.pvr.ccz"), nullptr);
}

TEST_F(PVRTest, ReaderHandsItsTextureOverOnlyWhenAsked)
{
    const std::string path = put("one.pvr", pvrV2(2, 2, 0x12, 32, 0xFF, Bytes(16, 0x40)));
    CCTexturePVR *owner = new CCTexturePVR();
    ASSERT_TRUE(owner->initWithContentsOfFile(path.c_str()));
    // Saved now because the reader, and its getName, are gone after the release.
    const GLuint deleted = owner->getName();
    ASSERT_TRUE(glIsTexture(deleted));
    EXPECT_EQ(owner->getMipmap(0).address, nullptr) << "the file data is gone after reading";
    // Only the pointer into the file is cleared; the level's length, 2 * 2 * 4 = 16, stays
    // readable.
    EXPECT_EQ(owner->getMipmap(0).len, 16u);
    owner->release();
    EXPECT_FALSE(glIsTexture(deleted));

    CCTexturePVR *handing = new CCTexturePVR();
    ASSERT_TRUE(handing->initWithContentsOfFile(path.c_str()));
    const GLuint kept = handing->getName();
    // From here the GL texture outlives the reader, and whoever took the name must delete it, as
    // the last line of this test does.
    handing->setRetainName(true);
    handing->release();
    EXPECT_TRUE(glIsTexture(kept));
    ccGLDeleteTexture(kept);
}

TEST_F(PVRTest, ETCFilesAreRefused)
{
    const std::string path = put("atlas.pkm", Bytes(64, 0x50));
    CCTextureETC *etc = new CCTextureETC();
    // As with a refused PVR texture, the object survives the failed init and is released by the
    // test.
    EXPECT_FALSE(etc->initWithFile(path.c_str()));
    EXPECT_EQ(etc->getName(), 0u);
    EXPECT_EQ(etc->getWidth(), 0u);
    etc->release();

    CCTexture2D *texture = new CCTexture2D();
    EXPECT_FALSE(texture->initWithETCFile(path.c_str()));
    texture->release();
    // The cache must pass the refusal on as null and store nothing under the name.
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->addETCImage("atlas.pkm"), nullptr);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("atlas.pkm"), nullptr);
}

} // namespace
