// The PVR readers over hostile bytes: a level table that a reader accepts must lie inside the file, and
// every uncompressed level must hold all the pixels GL would read from it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "textures/CCTexturePVR.h"

using tern2d::CCPVRMipmap;
using tern2d::CCTexturePVR;

namespace {

void check(CCTexturePVR *pvr, bool ok, const std::vector<unsigned char> &bytes)
{
    if (!ok) {
        if (pvr->getNumberOfMipmaps() != 0)
            std::abort();
        return;
    }
    if (pvr->getNumberOfMipmaps() > tern2d::CC_PVRMIPMAP_MAX)
        std::abort();
    if (pvr->getNumberOfMipmaps() == 0)
        return;
    const tern2d::ccPVRTexturePixelFormatInfo *info = pvr->getPixelFormatInfo();
    if (!info)
        std::abort();
    const unsigned char *begin = bytes.data();
    const unsigned char *end = begin + bytes.size();
    unsigned long long width = pvr->getWidth();
    unsigned long long height = pvr->getHeight();
    for (unsigned int i = 0; i < pvr->getNumberOfMipmaps(); ++i) {
        const CCPVRMipmap level = pvr->getMipmap(i);
        if (!level.address || level.len == 0 || level.address < begin || level.address > end ||
            level.len > static_cast<size_t>(end - level.address))
            std::abort();
        if (!info->compressed && level.len < width * height * info->bpp / 8)
            std::abort();
        // Touch the level's last byte: the sanitizer reports a level that runs past the data.
        volatile unsigned char last = level.address[level.len - 1];
        (void)last;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    // A private copy of exactly the input's size, so that any over-read is caught.
    std::vector<unsigned char> bytes(data, data + size);
    unsigned char *start = bytes.empty() ? nullptr : bytes.data();
    const unsigned int length = static_cast<unsigned int>(bytes.size());

    CCTexturePVR *v2 = new CCTexturePVR();
    check(v2, v2->unpackPVRv2Data(start, length), bytes);
    v2->release();

    CCTexturePVR *v3 = new CCTexturePVR();
    check(v3, v3->unpackPVRv3Data(start, length), bytes);
    v3->release();
    return 0;
}
