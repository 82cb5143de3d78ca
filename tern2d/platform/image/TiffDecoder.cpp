// TIFF decoding to RGBA8 through libtiff's RGBA interface, reading from memory.
#include "platform/image/ImageCodecs.h"

#include <cstdint>
#include <cstring>
#include <new>

#include <tiffio.h>

namespace tern2d {
namespace imaging {

namespace {

// The largest single buffer the library may take for one strip or tile.
const tmsize_t kMaxTiffAllocation = 512 * 1024 * 1024;

struct MemoryFile
{
    const unsigned char *data;
    toff_t length;
    toff_t offset;
};

tmsize_t readMemory(thandle_t handle, void *buffer, tmsize_t size)
{
    MemoryFile *file = static_cast<MemoryFile *>(handle);
    if (size < 0)
        return -1;
    toff_t available = file->offset < file->length ? file->length - file->offset : 0;
    toff_t count = static_cast<toff_t>(size) < available ? static_cast<toff_t>(size) : available;
    std::memcpy(buffer, file->data + file->offset, static_cast<size_t>(count));
    file->offset += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t writeNothing(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence)
{
    MemoryFile *file = static_cast<MemoryFile *>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->offset;
    else if (whence == SEEK_END)
        base = file->length;
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    // Offsets are unsigned; a "negative" move from the current position or end wraps, so
    // reject anything that wraps past the top.
    if (offset > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    file->offset = base + offset;
    return file->offset;
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t sizeOfMemory(thandle_t handle)
{
    return static_cast<MemoryFile *>(handle)->length;
}

int mapNothing(thandle_t, void **, toff_t *)
{
    return 0;
}

void unmapNothing(thandle_t, void *, toff_t) {}

// Silences the library per handle (never through its process-wide handlers, which other threads share).
int quietHandler(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

} // namespace

bool decodeTiff(const unsigned char *data, size_t length, unsigned int maxSide, DecodedImage &out)
{
    if (!data || length < 8)
        return false;

    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return false;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    MemoryFile file = {data, static_cast<toff_t>(length), 0};
    // "m": no memory mapping, the bytes are already in memory.
    TIFF *tif = TIFFClientOpenExt("image", "rm", &file, readMemory, writeNothing, seekMemory, closeNothing,
                                  sizeOfMemory, mapNothing, unmapNothing, options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return false;

    bool ok = false;
    char message[1024] = {0};
    TIFFRGBAImage img;
    if (TIFFRGBAImageOK(tif, message) && TIFFRGBAImageBegin(&img, tif, 1, message)) {
        const uint32_t width = img.width;
        const uint32_t height = img.height;
        unsigned char *pixels = nullptr;
        if (width > 0 && height > 0 && width <= maxSide && height <= maxSide)
            pixels = new (std::nothrow) unsigned char[static_cast<size_t>(width) * height * 4];
        if (pixels) {
            img.req_orientation = ORIENTATION_TOPLEFT;
            // The library writes packed 32-bit ABGR words; the buffer comes from array new, so it is
            // suitably aligned for them.
            if (TIFFRGBAImageGet(&img, reinterpret_cast<uint32_t *>(pixels), width, height)) {
                unsigned char *p = pixels;
                for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i, p += 4) {
                    uint32_t word;
                    std::memcpy(&word, p, 4);
                    p[0] = static_cast<unsigned char>(TIFFGetR(word));
                    p[1] = static_cast<unsigned char>(TIFFGetG(word));
                    p[2] = static_cast<unsigned char>(TIFFGetB(word));
                    p[3] = static_cast<unsigned char>(TIFFGetA(word));
                }
                out.width = width;
                out.height = height;
                out.pixels.reset(pixels);
                out.hasAlpha = img.alpha != 0;
                out.premultiplied = true;
                // Grey with unassociated alpha is the one layout the library passes through straight.
                if (img.alpha == EXTRASAMPLE_UNASSALPHA &&
                    (img.photometric == PHOTOMETRIC_MINISBLACK || img.photometric == PHOTOMETRIC_MINISWHITE))
                    out.premultiplied = false;
                ok = true;
            } else {
                delete[] pixels;
            }
        }
        TIFFRGBAImageEnd(&img);
    }
    TIFFClose(tif);
    return ok;
}

} // namespace imaging
} // namespace tern2d
