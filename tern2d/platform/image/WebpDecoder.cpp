// WebP decoding to RGBA8 over libwebp.
#include "platform/image/ImageCodecs.h"

#include <new>

#include <webp/decode.h>

namespace tern2d {
namespace imaging {

// Decodes a whole WebP image into one new RGBA buffer and hands it to the caller through out. The
// header is parsed first, so the size limit applies before anything is allocated; a side equal to
// maxSide still passes. Every failure returns false with out untouched, since it is filled only
// after a successful decode.
bool decodeWebp(const unsigned char *data, size_t length, unsigned int maxSide, bool premultiply,
                DecodedImage &out)
{
    if (!data || length == 0)
        return false;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return false;
    if (WebPGetFeatures(data, length, &config.input) != VP8_STATUS_OK)
        return false;
    const int width = config.input.width;
    const int height = config.input.height;
    if (width <= 0 || height <= 0 || static_cast<unsigned>(width) > maxSide ||
        static_cast<unsigned>(height) > maxSide)
        return false;

    // Rows are tightly packed at four bytes per pixel: 100x50 gives a stride of 400 and a size of
    // 20000.
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t size = stride * static_cast<size_t>(height);
    unsigned char *pixels = new (std::nothrow) unsigned char[size];
    if (!pixels)
        return false;
    config.output.colorspace = premultiply ? MODE_rgbA : MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = size;
    const VP8StatusCode status = WebPDecode(data, length, &config);
    // The pixels are external memory to libwebp, so this leaves them alone; they stay ours to
    // delete on failure or pass on.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        delete[] pixels;
        return false;
    }
    out.width = static_cast<unsigned>(width);
    out.height = static_cast<unsigned>(height);
    out.pixels.reset(pixels);
    out.hasAlpha = config.input.has_alpha != 0;
    out.premultiplied = premultiply;
    return true;
}

} // namespace imaging
} // namespace tern2d
