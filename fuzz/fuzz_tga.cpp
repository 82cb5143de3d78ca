// The TGA reader over hostile bytes: a loaded picture must hold width x height x depth / 8 bytes, and
// any other status must come without pixels.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/image_support/TGAlib.h"

using namespace tern2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A private copy of exactly the input's size, so that any over-read is caught.
    std::vector<unsigned char> bytes(data, data + size);
    sImageTGA *info = tgaLoadBuffer(bytes.data(), bytes.size());
    if (!info)
        return 0;
    if (info->status == TGA_OK) {
        const size_t length = size_t(info->width) * info->height * (info->pixelDepth / 8);
        if (!info->imageData || length == 0 || info->flipped != 0)
            std::abort();
        volatile unsigned char last = info->imageData[length - 1];
        (void)last;
    } else if (info->imageData && info->status != TGA_ERROR_MEMORY) {
        std::abort();
    }
    tgaDestroy(info);
    return 0;
}
