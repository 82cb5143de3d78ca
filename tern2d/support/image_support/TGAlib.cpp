#include "support/image_support/TGAlib.h"

#include <cstdlib>
#include <cstring>

#include "platform/CCFileUtils.h"

namespace tern2d {

namespace {

const unsigned long kHeaderSize = 18;
// A run-length packet covers at most this many pixels.
const unsigned long kMaxRun = 128;

bool isSupportedDepth(unsigned depth)
{
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// Where the pixels start: after the header, the image-ID field (its length is byte 0) and the colour
// map (present when byte 1 is 1: a 16-bit entry count at offset 5, entry bits at offset 7). Returns
// false when the buffer ends before that point.
bool pixelDataOffset(const unsigned char *buffer, unsigned long bufSize, unsigned long *offset)
{
    if (!buffer || bufSize < kHeaderSize)
        return false;
    unsigned long at = kHeaderSize + buffer[0];
    if (buffer[1] == 1) {
        const unsigned long entries = buffer[5] | (buffer[6] << 8);
        const unsigned long entryBytes = (buffer[7] + 7u) / 8u;
        at += entries * entryBytes;
    }
    if (at > bufSize)
        return false;
    *offset = at;
    return true;
}

unsigned long pixelCount(const sImageTGA *info)
{
    return static_cast<unsigned long>(info->width) * info->height;
}

// BGR(A) as stored becomes RGB(A).
void swapRedBlue(unsigned char *pixels, unsigned long count, unsigned bytesPerPixel)
{
    if (bytesPerPixel < 3)
        return;
    for (unsigned long i = 0; i < count; ++i, pixels += bytesPerPixel) {
        const unsigned char b = pixels[0];
        pixels[0] = pixels[2];
        pixels[2] = b;
    }
}

// Type 10: packets of a count byte (top bit: repeat run; low 7 bits: further pixels) followed by one
// pixel to repeat or by the run's literal pixels. False when the data ends before every pixel is set.
bool tgaLoadRLEImageData(const unsigned char *buffer, unsigned long bufSize, sImageTGA *info)
{
    unsigned long at = 0;
    if (!info || !info->imageData || !isSupportedDepth(info->pixelDepth) ||
        !pixelDataOffset(buffer, bufSize, &at))
        return false;
    const unsigned bpp = info->pixelDepth / 8;
    const unsigned long total = pixelCount(info);
    unsigned char *out = info->imageData;
    unsigned long done = 0;
    while (done < total) {
        if (at >= bufSize)
            return false;
        const unsigned char header = buffer[at++];
        const bool repeat = (header & 0x80) != 0;
        unsigned long run = (header & 0x7F) + 1ul;
        if (run > total - done)
            run = total - done; // a run past the last pixel is cut there
        if (repeat) {
            if (bufSize - at < bpp)
                return false;
            for (unsigned long i = 0; i < run; ++i)
                std::memcpy(out + (done + i) * bpp, buffer + at, bpp);
            at += bpp;
        } else {
            if ((bufSize - at) / bpp < run)
                return false;
            std::memcpy(out + done * bpp, buffer + at, run * bpp);
            at += run * bpp;
        }
        done += run;
    }
    swapRedBlue(out, total, bpp);
    return true;
}

// Whether the bytes after the header could hold the picture at all, judged before any allocation so
// that a header claiming a huge picture over a few bytes costs nothing.
bool dataCanHold(const unsigned char *buffer, unsigned long bufSize, const sImageTGA *info)
{
    unsigned long at = 0;
    if (!pixelDataOffset(buffer, bufSize, &at))
        return false;
    const unsigned long available = bufSize - at;
    const unsigned long bpp = info->pixelDepth / 8;
    const unsigned long pixels = pixelCount(info);
    if (info->type == 10) {
        const unsigned long packets = (pixels + kMaxRun - 1) / kMaxRun;
        return packets <= available / (1 + bpp);
    }
    return pixels <= available / bpp;
}

} // namespace

bool tgaLoadHeader(const unsigned char *buffer, unsigned long bufSize, sImageTGA *info)
{
    if (!buffer || !info || bufSize < kHeaderSize)
        return false;
    info->type = buffer[2];
    info->width = static_cast<unsigned short>(buffer[12] | (buffer[13] << 8));
    info->height = static_cast<unsigned short>(buffer[14] | (buffer[15] << 8));
    info->pixelDepth = buffer[16];
    info->flipped = (buffer[17] & 0x20) ? 1 : 0;
    return true;
}

bool tgaLoadImageData(const unsigned char *buffer, unsigned long bufSize, sImageTGA *info)
{
    unsigned long at = 0;
    if (!info || !info->imageData || !isSupportedDepth(info->pixelDepth) ||
        !pixelDataOffset(buffer, bufSize, &at))
        return false;
    const unsigned bpp = info->pixelDepth / 8;
    const unsigned long pixels = pixelCount(info);
    if ((bufSize - at) / bpp < pixels)
        return false;
    std::memcpy(info->imageData, buffer + at, pixels * bpp);
    swapRedBlue(info->imageData, pixels, bpp);
    return true;
}

sImageTGA *tgaLoadBuffer(const unsigned char *buffer, unsigned long bufSize)
{
    sImageTGA *info = static_cast<sImageTGA *>(std::calloc(1, sizeof(sImageTGA)));
    if (!info)
        return nullptr;
    if (!tgaLoadHeader(buffer, bufSize, info)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    if (info->type == 1) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        return info;
    }
    if (!isSupportedDepth(info->pixelDepth) || info->width == 0 || info->height == 0) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    if (!dataCanHold(buffer, bufSize, info)) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    info->imageData = static_cast<unsigned char *>(std::malloc(pixelCount(info) * (info->pixelDepth / 8)));
    if (!info->imageData) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    const bool loaded = info->type == 10 ? tgaLoadRLEImageData(buffer, bufSize, info)
                                         : tgaLoadImageData(buffer, bufSize, info);
    if (!loaded) {
        // A picture cut short is not handed out half-filled.
        std::free(info->imageData);
        info->imageData = nullptr;
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    info->status = TGA_OK;
    if (info->flipped)
        tgaFlipImage(info);
    return info;
}

sImageTGA *tgaLoad(const char *fileName)
{
    unsigned long size = 0;
    unsigned char *buffer = CCFileUtils::sharedFileUtils()->getFileData(fileName, "rb", &size, true);
    if (!buffer)
        return nullptr;
    sImageTGA *info = tgaLoadBuffer(buffer, size);
    delete[] buffer;
    return info;
}

void tgaFlipImage(sImageTGA *info)
{
    if (!info || !info->imageData)
        return;
    const size_t rowSize = static_cast<size_t>(info->width) * (info->pixelDepth / 8);
    unsigned char *row = static_cast<unsigned char *>(std::malloc(rowSize > 0 ? rowSize : 1));
    if (!row) {
        info->status = TGA_ERROR_MEMORY;
        return;
    }
    for (unsigned y = 0; y < info->height / 2u; ++y) {
        unsigned char *top = info->imageData + y * rowSize;
        unsigned char *bottom = info->imageData + (info->height - 1u - y) * rowSize;
        std::memcpy(row, top, rowSize);
        std::memcpy(top, bottom, rowSize);
        std::memcpy(bottom, row, rowSize);
    }
    std::free(row);
    info->flipped = 0;
}

void tgaDestroy(sImageTGA *info)
{
    if (!info)
        return;
    std::free(info->imageData);
    std::free(info);
}

} // namespace tern2d
