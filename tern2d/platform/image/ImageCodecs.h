// The image decoders and encoders behind CCImage, one file per library. Every function is reentrant
// (no process-wide handlers), so the texture loader's thread may decode while the main thread saves.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tern2d {
namespace imaging {

enum class ImageKind
{
    Unknown,
    Png,
    Jpeg,
    Tiff,
    Webp
};

// The format named by the first bytes of `data`.
ImageKind detectImageKind(const unsigned char *data, size_t length);

struct DecodedImage
{
    unsigned int width = 0;
    unsigned int height = 0;
    std::unique_ptr<unsigned char[]> pixels; // width x height x 4 bytes, RGBA, top row first
    bool hasAlpha = false;                    // the source carries an alpha channel or transparency
    bool premultiplied = false;               // colours are already multiplied by alpha
};

// Each decoder fills `out` completely or returns false: truncated or corrupt data, a side of 0 or
// above `maxSide`, or memory that cannot be had all fail. Opaque images get alpha 255.
bool decodePng(const unsigned char *data, size_t length, unsigned int maxSide, DecodedImage &out);
bool decodeJpeg(const unsigned char *data, size_t length, unsigned int maxSide, DecodedImage &out);
// Alpha comes out premultiplied (the library's RGBA interface does that).
bool decodeTiff(const unsigned char *data, size_t length, unsigned int maxSide, DecodedImage &out);
// Straight alpha unless `premultiply` is set.
bool decodeWebp(const unsigned char *data, size_t length, unsigned int maxSide, bool premultiply,
                DecodedImage &out);

// Multiplies R, G and B of each RGBA pixel by its alpha, rounding to nearest.
void premultiplyAlpha(unsigned char *rgba, size_t pixelCount);
// The inverse, clamped to 255; a pixel of alpha 0 becomes black.
void unpremultiplyAlpha(unsigned char *rgba, size_t pixelCount);

// Encoders of 8-bit RGB (channels 3) or RGBA (channels 4) rows into a file image in memory.
bool encodePng(const unsigned char *pixels, unsigned int width, unsigned int height, int channels,
               std::vector<unsigned char> &out);
bool encodeJpeg(const unsigned char *rgb, unsigned int width, unsigned int height, int quality,
                std::vector<unsigned char> &out);

} // namespace imaging
} // namespace tern2d
