// CCImage: dispatch of the initialisers, raw pixels, and saving as PNG or JPEG.
#include "platform/CCImage.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fs/AtomicFile.h"
#include "platform/CCFileUtils.h"
#include "platform/image/ImageCodecs.h"

namespace tern2d {

using imaging::DecodedImage;
using imaging::ImageKind;

namespace {

const int kJpegQuality = 100;

// Reads a whole file through the file utilities (descrambled when the switch is on) and hands the bytes
// to `image`; the bytes are released afterwards.
bool decodeFile(CCImage *image, const char *fullPath, CCImage::EImageFormat format)
{
    unsigned long size = 0;
    unsigned char *bytes = CCFileUtils::sharedFileUtils()->getFileData(fullPath, "rb", &size, true);
    bool ok = false;
    if (bytes && size > 0 && size <= static_cast<unsigned long>(INT_MAX))
        ok = image->initWithImageData(bytes, static_cast<int>(size), format, 0, 0, 8);
    delete[] bytes;
    return ok;
}

} // namespace

CCImage::CCImage()
    : m_nWidth(0)
    , m_nHeight(0)
    , m_nBitsPerComponent(0)
    , m_pData(nullptr)
    , m_bHasAlpha(false)
    , m_bPreMulti(false)
{
}

CCImage::~CCImage()
{
    delete[] m_pData;
}

bool CCImage::initWithImageFile(const char *path, EImageFormat imageType)
{
    if (!path)
        return false;
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    return decodeFile(this, fullPath.c_str(), imageType);
}

bool CCImage::initWithImageFileThreadSafe(const char *fullPath, EImageFormat imageType)
{
    if (!fullPath)
        return false;
    return decodeFile(this, fullPath, imageType);
}

bool CCImage::initWithImageData(void *data, int length, EImageFormat format, int width, int height,
                                int bitsPerComponent)
{
    if (!data || length <= 0)
        return false;
    switch (format) {
    case kFmtWebp:
        return initWithWebpData(data, length);
    case kFmtRawData:
        return initWithRawData(data, length, width, height, bitsPerComponent);
    default:
        // The platform's decoder goes by content; the format value is only a hint it does not need.
        return initWithPlatformData(data, length);
    }
}

bool CCImage::initWithRawData(const void *data, int length, int width, int height, int bitsPerComponent)
{
    if (width <= 0 || height <= 0 || static_cast<unsigned>(width) > kMaxImageSide ||
        static_cast<unsigned>(height) > kMaxImageSide)
        return false;
    // The caller's bytes must cover every pixel; a short buffer is refused rather than over-read.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (static_cast<size_t>(length) < bytes)
        return false;
    unsigned char *pixels = new (std::nothrow) unsigned char[bytes];
    if (!pixels)
        return false;
    std::memcpy(pixels, data, bytes);

    delete[] m_pData;
    m_pData = pixels;
    m_nWidth = static_cast<unsigned short>(width);
    m_nHeight = static_cast<unsigned short>(height);
    m_nBitsPerComponent = bitsPerComponent;
    m_bHasAlpha = true;
    // Raw bytes say nothing about premultiplication, so the flag keeps its value.
    return true;
}

bool CCImage::initWithWebpData(const void *data, int length)
{
    DecodedImage decoded;
    // Decoded aside and only then adopted, so a failed decode leaves the image as it was.
    if (!imaging::decodeWebp(static_cast<const unsigned char *>(data), static_cast<size_t>(length),
                             kMaxImageSide, false, decoded))
        return false;
    adopt(decoded.pixels.release(), decoded.width, decoded.height, false);
    return true;
}

bool CCImage::initWithPlatformData(const void *data, int length)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    const size_t size = static_cast<size_t>(length);
    DecodedImage decoded;
    bool ok = false;
    switch (imaging::detectImageKind(bytes, size)) {
    case ImageKind::Png:
        ok = imaging::decodePng(bytes, size, kMaxImageSide, decoded);
        break;
    case ImageKind::Jpeg:
        ok = imaging::decodeJpeg(bytes, size, kMaxImageSide, decoded);
        break;
    case ImageKind::Tiff:
        ok = imaging::decodeTiff(bytes, size, kMaxImageSide, decoded);
        break;
    case ImageKind::Webp:
        ok = imaging::decodeWebp(bytes, size, kMaxImageSide, true, decoded);
        break;
    case ImageKind::Unknown:
        break;
    }
    if (!ok)
        return false;
    // Pictures with alpha are drawn premultiplied, as the platform's bitmaps are; opaque ones are not.
    if (decoded.hasAlpha && !decoded.premultiplied)
        imaging::premultiplyAlpha(decoded.pixels.get(), static_cast<size_t>(decoded.width) * decoded.height);
    adopt(decoded.pixels.release(), decoded.width, decoded.height, decoded.hasAlpha);
    return true;
}

void CCImage::adopt(unsigned char *pixels, unsigned int width, unsigned int height, bool preMulti)
{
    delete[] m_pData;
    m_pData = pixels;
    m_nWidth = static_cast<unsigned short>(width);
    m_nHeight = static_cast<unsigned short>(height);
    m_nBitsPerComponent = 8;
    // Four bytes per pixel whatever the source, so every decoded image has an alpha channel.
    m_bHasAlpha = true;
    m_bPreMulti = preMulti;
}

bool CCImage::saveToFile(const char *path, bool isToRGB)
{
    if (!path || !*path || !m_pData || m_nWidth == 0 || m_nHeight == 0)
        return false;

    const bool png = std::strstr(path, ".png") != nullptr;
    const size_t pixelCount = static_cast<size_t>(m_nWidth) * m_nHeight;
    std::vector<unsigned char> file;
    try {
        if (png && m_bHasAlpha && !isToRGB) {
            // The pixels are taken as premultiplied (what render textures read back holds), and a PNG
            // stores straight alpha.
            std::vector<unsigned char> rgba(m_pData, m_pData + pixelCount * 4);
            imaging::unpremultiplyAlpha(rgba.data(), pixelCount);
            if (!imaging::encodePng(rgba.data(), m_nWidth, m_nHeight, 4, file))
                return false;
        } else {
            std::vector<unsigned char> rgb(pixelCount * 3);
            for (size_t i = 0; i < pixelCount; ++i)
                std::memcpy(&rgb[i * 3], m_pData + i * 4, 3);
            const bool encoded = png ? imaging::encodePng(rgb.data(), m_nWidth, m_nHeight, 3, file)
                                     : imaging::encodeJpeg(rgb.data(), m_nWidth, m_nHeight, kJpegQuality, file);
            if (!encoded)
                return false;
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Replaced whole or not at all: a failed write leaves any earlier file as it was.
    return host::writeFileAtomically(path, file.data(), file.size());
}

} // namespace tern2d
