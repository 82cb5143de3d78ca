// The image decoders over hostile bytes: PNG, JPEG, TIFF and WebP by content, WebP by format, and raw
// pixels with sizes taken from the input. A success must describe a buffer that really holds the
// picture; a failure must leave the image as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/CCImage.h"

using tern2d::CCImage;

namespace {

void check(CCImage *image, bool ok, unsigned short width, unsigned short height, const unsigned char *data)
{
    if (!ok) {
        if (image->getWidth() != width || image->getHeight() != height || image->getData() != data)
            std::abort();
        return;
    }
    if (image->getWidth() == 0 || image->getHeight() == 0 || !image->getData() || !image->hasAlpha() ||
        image->getWidth() > CCImage::kMaxImageSide || image->getHeight() > CCImage::kMaxImageSide)
        std::abort();
    // Touch the last byte: the sanitizer reports a buffer shorter than width x height x 4.
    volatile unsigned char last = image->getData()[image->getDataLen() * 4 - 1];
    (void)last;
}

void decode(CCImage *image, std::vector<unsigned char> &bytes, CCImage::EImageFormat format, int width = 0,
            int height = 0)
{
    const unsigned short oldWidth = image->getWidth();
    const unsigned short oldHeight = image->getHeight();
    const unsigned char *oldData = image->getData();
    const bool ok = image->initWithImageData(bytes.data(), static_cast<int>(bytes.size()), format, width, height);
    check(image, ok, oldWidth, oldHeight, oldData);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > (1u << 24))
        return 0;
    // A private copy of exactly the input's size, so that any over-read is caught.
    std::vector<unsigned char> bytes(data, data + size);
    CCImage *image = new CCImage();
    decode(image, bytes, CCImage::kFmtUnKnown);
    decode(image, bytes, CCImage::kFmtWebp);
    if (size >= 2)
        decode(image, bytes, CCImage::kFmtRawData, bytes[0] % 16 + 1, bytes[1] % 16 + 1);
    image->release();
    return 0;
}
