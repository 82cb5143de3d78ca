// Format detection by content and the pixel helpers shared by the codecs.
#include "platform/image/ImageCodecs.h"

#include <cstring>

namespace tern2d {
namespace imaging {

// Each test checks the length before touching the bytes, so short or empty data falls through to
// Unknown; only the signature is examined, and a decoder may still reject the rest.
ImageKind detectImageKind(const unsigned char *data, size_t length)
{
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!data)
        return ImageKind::Unknown;
    if (length >= 8 && std::memcmp(data, png, 8) == 0)
        return ImageKind::Png;
    if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageKind::Jpeg;
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    if (length >= 4 && ((data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0) ||
                        (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43))))
        return ImageKind::Tiff;
    // Bytes 4 to 7 hold the RIFF chunk size, which varies by file, so they are skipped.
    if (length >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return ImageKind::Webp;
    return ImageKind::Unknown;
}

// Works in place; a second pass would darken translucent pixels again.
void premultiplyAlpha(unsigned char *rgba, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        if (a == 255)
            continue;
        // Adding 127 rounds the division: 201 at alpha 128 gives 25855 / 255 = 101, where plain
        // truncation gives 100.
        rgba[0] = static_cast<unsigned char>((rgba[0] * a + 127) / 255);
        rgba[1] = static_cast<unsigned char>((rgba[1] * a + 127) / 255);
        rgba[2] = static_cast<unsigned char>((rgba[2] * a + 127) / 255);
    }
}

void unpremultiplyAlpha(unsigned char *rgba, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        if (a == 255)
            continue;
        for (int c = 0; c < 3; ++c) {
            // Alpha 0 must not reach the division; 101 at alpha 128 gives 25819 / 128 = 201.
            const unsigned v = a == 0 ? 0 : (rgba[c] * 255u + a / 2) / a;
            // A colour above its alpha overshoots: 200 at alpha 100 gives 510, which the bare cast
            // would wrap to 254.
            rgba[c] = static_cast<unsigned char>(v > 255 ? 255 : v);
        }
    }
}

} // namespace imaging
} // namespace tern2d
