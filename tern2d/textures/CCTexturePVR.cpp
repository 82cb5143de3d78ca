/*
 * Turns a PVR file, plain or inside a ccz or gzip container, into a GL texture with its mipmap
 * levels. The version 2 parser tries the data first, then the version 3 parser. Each maps its own
 * pixel codes to rows of one shared layout table and records the levels as pointers into the file
 * buffer, so the upload must finish before that buffer is freed. The table row then drives both
 * the size arithmetic and the GL calls.
 */
#include "textures/CCTexturePVR.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CCConfiguration.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCGLCalls.h"
#include "shaders/ccGLStateCache.h"
#include "support/zip_support/ZipUtils.h"

namespace tern2d {

namespace {

// Both header versions are this long, and the last field read, four bytes at offset 48, ends
// exactly there, so one length check covers the header reads.
const unsigned int kHeaderLength = 52;
const uint32_t kV2Tag = 0x21525650;     // "PVR!"
const uint32_t kV3Version = 0x03525650; // "PVR" and 3

// Sides above this cannot be a texture on any GL this runs on; refusing them early also keeps every
// level size well inside 64 bits.
const unsigned int kMaxSide = 1u << 16;

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif
#ifndef GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG
#define GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG 0x8C00
#define GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG 0x8C01
#define GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG 0x8C02
#define GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG 0x8C03
#endif

// One row per GL pixel layout.
const ccPVRTexturePixelFormatInfo PVRTableFormats[] = {
    {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true, kCCTexture2DPixelFormat_RGBA4444},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true, kCCTexture2DPixelFormat_RGB5A1},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false, kCCTexture2DPixelFormat_RGB565},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false, kCCTexture2DPixelFormat_RGB888},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_A8},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_I8},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true, kCCTexture2DPixelFormat_AI88},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 2, true, false, kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 2, true, true, kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 4, true, false, kCCTexture2DPixelFormat_PVRTC4},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 4, true, true, kCCTexture2DPixelFormat_PVRTC4},
};
const unsigned int kRowBGRA8888 = 0;

// Version 2 pixel types.
enum : uint32_t
{
    kPVR2RGBA4444 = 0x10,
    kPVR2RGBA5551 = 0x11,
    kPVR2RGBA8888 = 0x12,
    kPVR2RGB565 = 0x13,
    kPVR2RGB888 = 0x15,
    kPVR2I8 = 0x16,
    kPVR2AI88 = 0x17,
    kPVR2PVRTC2 = 0x18,
    kPVR2PVRTC4 = 0x19,
    kPVR2BGRA8888 = 0x1A,
    kPVR2A8 = 0x1B,
};

// Maps a version 2 pixel type to an index into PVRTableFormats, so reordering that table breaks
// these numbers silently. The PVRTC types do not say whether there is alpha, so they point at the
// RGBA rows 10 and 12.
struct V2Entry
{
    uint32_t pixelType;
    unsigned int row;
};

// Searched in this order; the PVRTC entries (the last two) only when the GL has PVRTC.
const V2Entry v2_pixel_formathash[] = {
    {kPVR2BGRA8888, 0}, {kPVR2RGBA8888, 1}, {kPVR2RGBA4444, 2}, {kPVR2RGBA5551, 3},
    {kPVR2RGB565, 4},   {kPVR2RGB888, 5},   {kPVR2A8, 6},       {kPVR2I8, 7},
    {kPVR2AI88, 8},     {kPVR2PVRTC2, 10},  {kPVR2PVRTC4, 12},
};
// Taken off the table size when PVRTC is missing: 11 entries less 2 leaves the 9 uncompressed
// ones, which is why the PVRTC entries must stay last.
const unsigned int kV2PVRTCEntries = 2;

// An uncompressed version 3 format: four channel-name bytes in the low word, four channel bit counts in
// the high word.
constexpr uint64_t v3Format(const char (&names)[5], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    // Each char passes through uint8_t so that a negative one cannot spread sign bits over the
    // upper bytes. For "rgba" with 8, 8, 8, 8 the low word is 0x61626772 and the high word
    // 0x08080808.
    return static_cast<uint64_t>(static_cast<uint8_t>(names[0])) |
           static_cast<uint64_t>(static_cast<uint8_t>(names[1])) << 8 |
           static_cast<uint64_t>(static_cast<uint8_t>(names[2])) << 16 |
           static_cast<uint64_t>(static_cast<uint8_t>(names[3])) << 24 | static_cast<uint64_t>(b0) << 32 |
           static_cast<uint64_t>(b1) << 40 | static_cast<uint64_t>(b2) << 48 | static_cast<uint64_t>(b3) << 56;
}

const uint64_t kPVR3PVRTC2RGB = 0;
const uint64_t kPVR3PVRTC2RGBA = 1;
const uint64_t kPVR3PVRTC4RGB = 2;
const uint64_t kPVR3PVRTC4RGBA = 3;
const uint64_t kPVR3BGRA8888 = v3Format("bgra", 8, 8, 8, 8);

struct V3Entry
{
    uint64_t pixelFormat;
    unsigned int row;
};

// Searched in this order; the PVRTC entries (the last four) only when the GL has PVRTC.
const V3Entry v3_pixel_formathash[] = {
    {kPVR3BGRA8888, 0},
    {v3Format("rgba", 8, 8, 8, 8), 1},
    {v3Format("rgba", 4, 4, 4, 4), 2},
    {v3Format("rgba", 5, 5, 5, 1), 3},
    {v3Format("rgb\0", 5, 6, 5, 0), 4},
    {v3Format("rgb\0", 8, 8, 8, 0), 5},
    {v3Format("a\0\0\0", 8, 0, 0, 0), 6},
    {v3Format("l\0\0\0", 8, 0, 0, 0), 7},
    {v3Format("la\0\0", 8, 8, 0, 0), 8},
    {kPVR3PVRTC2RGB, 9},
    {kPVR3PVRTC2RGBA, 10},
    {kPVR3PVRTC4RGB, 11},
    {kPVR3PVRTC4RGBA, 12},
};
const unsigned int kV3PVRTCEntries = 4;

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters;
// the caller guarantees four readable bytes.
uint32_t readLE32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint64_t readLE64(const unsigned char *p)
{
    return static_cast<uint64_t>(readLE32(p)) | static_cast<uint64_t>(readLE32(p + 4)) << 32;
}

bool isPowerOfTwo(unsigned int value)
{
    // Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, while 96 & 95
    // is 64. Zero needs its own test because it would pass.
    return value != 0 && (value & (value - 1)) == 0;
}

// Errors raised before an upload are not the upload's: drop them, so the check after it is its own.
void discardGLErrors()
{
    while (glGetError() != GL_NO_ERROR) {
    }
}

} // namespace

CCTexturePVR::CCTexturePVR()
    : m_uNumberOfMipmaps(0)
    , m_uWidth(0)
    , m_uHeight(0)
    , m_uName(0)
    , m_bHasAlpha(false)
    , m_bHasPremultipliedAlpha(false)
    , m_bForcePremultipliedAlpha(false)
    , m_bRetainName(false)
    , m_eFormat(kCCTexture2DPixelFormat_Default)
    , m_pPixelFormatInfo(nullptr)
{
    std::memset(m_asMipmaps, 0, sizeof(m_asMipmaps));
}

CCTexturePVR::~CCTexturePVR()
{
    if (m_uName != 0 && !m_bRetainName)
        ccGLDeleteTexture(m_uName);
}

// Leaves m_uName and m_bRetainName alone, because the GL texture of an earlier load still has to
// be tracked. m_eFormat also keeps its last value.
void CCTexturePVR::clearFields()
{
    std::memset(m_asMipmaps, 0, sizeof(m_asMipmaps));
    m_uNumberOfMipmaps = 0;
    m_uWidth = 0;
    m_uHeight = 0;
    m_bHasAlpha = false;
    m_bHasPremultipliedAlpha = false;
    m_bForcePremultipliedAlpha = false;
    m_pPixelFormatInfo = nullptr;
}

CCPVRMipmap CCTexturePVR::getMipmap(unsigned int index) const
{
    // Covers an object with nothing loaded as well, since the count is then 0. After
    // initWithContentsOfFile the addresses of valid levels are null too, and only their lengths
    // still mean something.
    if (index >= m_uNumberOfMipmaps)
        return CCPVRMipmap{nullptr, 0};
    return m_asMipmaps[index];
}

// Each failure drops one reference to this object before returning false, so a caller that held
// only that one must not touch the object again.
bool CCTexturePVR::initWithContentsOfFile(const char *path)
{
    if (!path) {
        release();
        return false;
    }
    std::string lowerCase(path);
    std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    // The containers hand out memory from the C allocator, getFileData from array new.
    unsigned char *data = nullptr;
    long long length = -1;
    bool fromMalloc = true;
    if (lowerCase.find(".ccz") != std::string::npos) {
        length = ZipUtils::ccInflateCCZFile(path, &data);
    } else if (lowerCase.find(".gz") != std::string::npos) {
        length = ZipUtils::ccInflateGZipFile(path, &data);
    } else {
        unsigned long size = 0;
        data = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &size, true);
        length = static_cast<long long>(size);
        fromMalloc = false;
    }
    auto freeData = [&]() {
        if (fromMalloc)
            std::free(data);
        else
            delete[] data;
        data = nullptr;
    };

    // length is signed so that a negative result fails the first test instead of turning into a
    // huge size. The upper bound lets the cast to unsigned int below keep the full value.
    if (length < static_cast<long long>(kHeaderLength) || !data || length > 0xFFFFFFFFLL) {
        CCLog("CCTexturePVR: cannot read \"%s\"", path);
        freeData();
        release();
        return false;
    }

    // A name from an earlier read stays until createGLTexture replaces it, so a failure does not leak it.
    clearFields();
    const unsigned int dataLength = static_cast<unsigned int>(length);
    bool ok = false;
    // A wrong tag makes a parser return before it changes a field, so the second one starts from
    // cleared fields. The upload belongs here, while data is still allocated.
    if (unpackPVRv2Data(data, dataLength) || unpackPVRv3Data(data, dataLength))
        ok = createGLTexture();
    freeData();
    // The level addresses pointed into the data just freed.
    for (CCPVRMipmap &level : m_asMipmaps)
        level.address = nullptr;

    if (!ok) {
        CCLog("CCTexturePVR: \"%s\" is not a PVR texture this GL can use", path);
        release();
        return false;
    }
    return true;
}

// Walks the level data from the largest level down and records where each one lies. With byCount
// (version 3) it stops after levelCount levels, otherwise (version 2) once dataLength bytes are
// used up; CC_PVRMIPMAP_MAX caps both. The size and layout fields must be set first. A false
// return can leave some levels recorded, so the callers clear the fields.
bool CCTexturePVR::recordLevels(unsigned char *data, unsigned long long length, unsigned long long start,
                                unsigned long long dataLength, unsigned int levelCount, bool byCount,
                                unsigned int pvrtcBitsPerPixel)
{
    unsigned long long width = m_uWidth;
    unsigned long long height = m_uHeight;
    const unsigned long long bpp = m_pPixelFormatInfo->bpp;
    const unsigned long long end = start + dataLength; // the level data ends here; never past `length`
    unsigned long long offset = 0;
    m_uNumberOfMipmaps = 0;

    while (m_uNumberOfMipmaps < CC_PVRMIPMAP_MAX && (byCount ? m_uNumberOfMipmaps < levelCount : offset < dataLength)) {
        unsigned long long blockSize = 1;
        unsigned long long widthBlocks = width;
        unsigned long long heightBlocks = height;
        // PVRTC is sized in blocks: 4 x 4 pixels at 4 bits, 8 x 4 at 2 bits, 8 bytes either way. A
        // 64 x 64 level at 4 bits has 16 x 16 blocks, or 2048 bytes, so the 32 x 32 level after it
        // starts at offset 2048 and takes 512.
        if (pvrtcBitsPerPixel == 4) {
            blockSize = 4 * 4;
            widthBlocks = width / 4;
            heightBlocks = height / 4;
        } else if (pvrtcBitsPerPixel == 2) {
            blockSize = 8 * 4;
            widthBlocks = width / 8;
            heightBlocks = height / 4;
        }
        // PVRTC data holds at least 2 x 2 blocks per level: a 4 x 4 level at 4 bits works out as 1
        // x 1 block, yet takes 4 * 8 = 32 bytes.
        widthBlocks = std::max(widthBlocks, 2ULL);
        heightBlocks = std::max(heightBlocks, 2ULL);

        const unsigned long long position = start + offset;
        const unsigned long long remaining = position < end ? end - position : 0;
        const unsigned long long size = std::min(widthBlocks * heightBlocks * (blockSize * bpp / 8), remaining);

        // GL reads every pixel of an uncompressed level (rows unpadded at alignment 1): a level cut short
        // by the file would make it read past the data.
        if (pvrtcBitsPerPixel == 0 && size < width * height * bpp / 8)
            return false;
        // For PVRTC, this is what stops a header that announces more levels than the data holds.
        if (size == 0 || position + size > length)
            return false;

        m_asMipmaps[m_uNumberOfMipmaps].address = data + position;
        m_asMipmaps[m_uNumberOfMipmaps].len = static_cast<unsigned int>(size);
        ++m_uNumberOfMipmaps;

        offset += size;
        // Each side halves on its own and stops at 1, so 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1.
        // createGLTexture repeats the same steps and must stay in line with them.
        width = std::max(width >> 1, 1ULL);
        height = std::max(height >> 1, 1ULL);
    }
    return true;
}

bool CCTexturePVR::unpackPVRv2Data(unsigned char *data, unsigned int length)
{
    if (!data || length < kHeaderLength || readLE32(data + 44) != kV2Tag)
        return false;

    CCConfiguration *configuration = CCConfiguration::sharedConfiguration();
    const uint32_t height = readLE32(data + 4);
    const uint32_t width = readLE32(data + 8);
    const uint32_t pixelType = readLE32(data + 16) & 0xFF;
    const uint32_t dataLength = readLE32(data + 20);
    const uint32_t alphaMask = readLE32(data + 40);

    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;
    if (!configuration->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height)))
        return false;

    const unsigned int entries = sizeof(v2_pixel_formathash) / sizeof(v2_pixel_formathash[0]) -
                                 (configuration->supportsPVRTC() ? 0 : kV2PVRTCEntries);
    const V2Entry *entry = nullptr;
    for (unsigned int i = 0; i < entries; ++i) {
        if (v2_pixel_formathash[i].pixelType == pixelType) {
            entry = &v2_pixel_formathash[i];
            break;
        }
    }
    if (!entry)
        return false;
    if (pixelType == kPVR2BGRA8888 && !configuration->supportsBGRA8888())
        return false;
    // The header may not promise more level data than the file holds.
    if (static_cast<unsigned long long>(kHeaderLength) + dataLength > length)
        return false;

    // From here on the fields change; the checks above left them as they were, and a failure in
    // recordLevels clears them again.
    m_pPixelFormatInfo = &PVRTableFormats[entry->row];
    m_eFormat = m_pPixelFormatInfo->ccPixelFormat;
    m_uNumberOfMipmaps = 0;
    m_uWidth = width;
    m_uHeight = height;
    // Alpha is taken from the header mask, not from the table row, because the PVRTC types share
    // the RGBA rows whether or not the file has alpha.
    m_bHasAlpha = alphaMask != 0;

    const unsigned int pvrtcBits = pixelType == kPVR2PVRTC4 ? 4 : pixelType == kPVR2PVRTC2 ? 2 : 0;
    if (!recordLevels(data, length, kHeaderLength, dataLength, 0, false, pvrtcBits)) {
        clearFields();
        return false;
    }
    return true;
}

bool CCTexturePVR::unpackPVRv3Data(unsigned char *data, unsigned int length)
{
    if (!data || length < kHeaderLength || readLE32(data) != kV3Version)
        return false;

    CCConfiguration *configuration = CCConfiguration::sharedConfiguration();
    const uint32_t flags = readLE32(data + 4);
    const uint64_t pixelFormat = readLE64(data + 8);
    const uint32_t height = readLE32(data + 24);
    const uint32_t width = readLE32(data + 28);
    const uint32_t mipmapCount = readLE32(data + 44);
    const uint32_t metadataLength = readLE32(data + 48);

    const unsigned int entries = sizeof(v3_pixel_formathash) / sizeof(v3_pixel_formathash[0]) -
                                 (configuration->supportsPVRTC() ? 0 : kV3PVRTCEntries);
    const V3Entry *entry = nullptr;
    for (unsigned int i = 0; i < entries; ++i) {
        if (v3_pixel_formathash[i].pixelFormat == pixelFormat) {
            entry = &v3_pixel_formathash[i];
            break;
        }
    }
    if (!entry)
        return false;
    if (entry->row == kRowBGRA8888 && !configuration->supportsBGRA8888())
        return false;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;

    // Added in 64 bits, because a metadata length near 0xFFFFFFFF would wrap in 32 and pass the
    // test. With 15 bytes of metadata the levels start at 67.
    const unsigned long long start = static_cast<unsigned long long>(kHeaderLength) + metadataLength;
    if (start > length)
        return false;

    m_pPixelFormatInfo = &PVRTableFormats[entry->row];
    m_eFormat = m_pPixelFormatInfo->ccPixelFormat;
    m_bHasAlpha = m_pPixelFormatInfo->alpha;
    // Set for each version 3 file, while version 2 leaves it false; the flag bit with value 2 then
    // tells whether the colours are premultiplied.
    m_bForcePremultipliedAlpha = true;
    m_bHasPremultipliedAlpha = (flags & 2) != 0;
    m_uWidth = width;
    m_uHeight = height;
    m_uNumberOfMipmaps = 0;
    if (mipmapCount == 0)
        return true;

    unsigned int pvrtcBits = 0;
    if (pixelFormat == kPVR3PVRTC4RGB || pixelFormat == kPVR3PVRTC4RGBA)
        pvrtcBits = 4;
    else if (pixelFormat == kPVR3PVRTC2RGB || pixelFormat == kPVR3PVRTC2RGBA)
        pvrtcBits = 2;
    // A larger count is cut to the size of the level array, not refused; the smallest levels are
    // then left out.
    const unsigned int levels = std::min<uint32_t>(mipmapCount, CC_PVRMIPMAP_MAX);
    if (!recordLevels(data, length, start, length - start, levels, true, pvrtcBits)) {
        clearFields();
        return false;
    }
    return true;
}

// Uploads the recorded levels, largest first, into a new texture. m_uName takes the new name only
// after the last level is accepted; when GL refuses a level, the new name is deleted and m_uName
// stays 0.
bool CCTexturePVR::createGLTexture()
{
    if (m_uNumberOfMipmaps == 0)
        return true;
    if (!m_pPixelFormatInfo || m_uNumberOfMipmaps > CC_PVRMIPMAP_MAX)
        return false;
    // DECISIONS D4: compressed layouts are refused before any GL state changes.
    if (m_pPixelFormatInfo->compressed && !CCConfiguration::sharedConfiguration()->supportsPVRTC())
        return false;

    if (m_uName != 0) {
        ccGLDeleteTexture(m_uName);
        m_uName = 0;
    }
    // Rows in the file are unpadded. A row of 3 RGB565 pixels is 6 bytes, and with GL's default
    // alignment of 4 it would be read as 8, shifting the rows after it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    discardGLErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return false;
    ccGLBindTexture2D(name);
    // The state cache records bindings per unit but not the active unit.
    gl::activeTexture(GL_TEXTURE0);

    // With a mipmap filter, a larger texture that has only its base level would be incomplete and
    // could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    m_uNumberOfMipmaps == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    GLsizei width = static_cast<GLsizei>(m_uWidth);
    GLsizei height = static_cast<GLsizei>(m_uHeight);
    const ccPVRTexturePixelFormatInfo &info = *m_pPixelFormatInfo;
    for (unsigned int i = 0; i < m_uNumberOfMipmaps; ++i) {
        const CCPVRMipmap &level = m_asMipmaps[i];
        if (info.compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), info.internalFormat, width, height, 0,
                                   static_cast<GLsizei>(level.len), level.address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(info.internalFormat), width, height,
                         0, info.format, info.type, level.address);
        }
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            CCLog("CCTexturePVR: GL refused level %u (%d x %d) with error 0x%04X", i, width, height, error);
            ccGLDeleteTexture(name);
            return false;
        }
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }
    m_uName = name;
    return true;
}

} // namespace tern2d
