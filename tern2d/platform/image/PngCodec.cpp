// PNG decoding to RGBA8 and encoding from RGB8 / RGBA8, over libpng.
#include "platform/image/ImageCodecs.h"

#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>

namespace tern2d {
namespace imaging {

namespace {

struct MemoryReader
{
    const unsigned char *data;
    size_t length;
    size_t offset;
};

// Reading past the end is an error: a truncated file must not decode as a partial picture.
void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    MemoryReader *reader = static_cast<MemoryReader *>(png_get_io_ptr(png));
    if (count > reader->length - reader->offset)
        png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->offset, count);
    reader->offset += count;
}

void writeToVector(png_structp png, png_bytep in, png_size_t count)
{
    std::vector<unsigned char> *out = static_cast<std::vector<unsigned char> *>(png_get_io_ptr(png));
    bool grown = true;
    try {
        out->insert(out->end(), in, in + count);
    } catch (const std::bad_alloc &) {
        grown = false; // no exception may cross libpng's C frames
    }
    if (!grown)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

// libpng prints and aborts by default; errors unwind to the decoder's setjmp instead, silently.
void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

} // namespace

bool decodePng(const unsigned char *data, size_t length, unsigned int maxSide, DecodedImage &out)
{
    if (!data || length < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }

    MemoryReader reader = {data, length, 0};
    // Only plain data lives across setjmp; what longjmp skips is freed below.
    unsigned char *volatile pixels = nullptr;
    png_bytep *volatile rows = nullptr;
    volatile bool ok = false;
    volatile bool hasAlpha = false;
    volatile png_uint_32 width = 0;
    volatile png_uint_32 height = 0;

    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, readFromMemory);
        png_set_user_limits(png, maxSide, maxSide);
        png_read_info(png, info);

        int bitDepth = 0;
        int colorType = 0;
        png_uint_32 w = 0;
        png_uint_32 h = 0;
        png_get_IHDR(png, info, &w, &h, &bitDepth, &colorType, nullptr, nullptr, nullptr);
        width = w;
        height = h;
        hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;

        // Everything becomes 8-bit RGBA: palettes and low-bit grey expand, tRNS becomes alpha,
        // 16-bit samples scale down with rounding, opaque images get an alpha of 255.
        png_set_expand(png);
#ifdef PNG_READ_SCALE_16_TO_8_SUPPORTED
        png_set_scale_16(png);
#else
        png_set_strip_16(png);
#endif
        if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
            png_set_gray_to_rgb(png);
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);

        if (w == 0 || h == 0 || w > maxSide || h > maxSide || png_get_rowbytes(png, info) != w * 4)
            png_error(png, "unexpected layout");

        pixels = new (std::nothrow) unsigned char[static_cast<size_t>(w) * h * 4];
        rows = new (std::nothrow) png_bytep[h];
        if (!pixels || !rows)
            png_error(png, "out of memory");
        for (png_uint_32 y = 0; y < h; ++y)
            rows[y] = pixels + static_cast<size_t>(y) * w * 4;
        png_read_image(png, rows);
        // Reading through IEND rejects files cut after the last image row.
        png_read_end(png, nullptr);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    if (!ok) {
        delete[] pixels;
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.reset(pixels);
    out.hasAlpha = hasAlpha;
    out.premultiplied = false;
    return true;
}

bool encodePng(const unsigned char *pixels, unsigned int width, unsigned int height, int channels,
               std::vector<unsigned char> &out)
{
    if (!pixels || width == 0 || height == 0 || (channels != 3 && channels != 4))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    out.clear();
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, writeToVector, flushNothing);
        png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const size_t stride = static_cast<size_t>(width) * channels;
        for (unsigned int y = 0; y < height; ++y)
            png_write_row(png, const_cast<png_bytep>(pixels + y * stride));
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return ok;
}

} // namespace imaging
} // namespace tern2d
