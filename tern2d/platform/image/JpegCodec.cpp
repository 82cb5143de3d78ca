// JPEG decoding to RGBA8 and encoding from RGB8, over libjpeg(-turbo).
#include "platform/image/ImageCodecs.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace tern2d {
namespace imaging {

namespace {

// Progressive and multi-scan files keep whole-image coefficient buffers; beyond this much the library
// would need a backing store, which it lacks, so such files fail instead of exhausting memory.
const long kMaxDecoderMemory = 512L * 1024 * 1024;

struct ErrorManager
{
    jpeg_error_mgr base;
    jmp_buf jump;
};

void onError(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

// Most warnings concern harmless oddities, but these two mean the data ended before the picture did;
// the library would fill the rest with grey and carry on.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level == -1 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
        longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

void printNothing(j_common_ptr) {}

// Collects the compressed stream in a vector, a chunk at a time.
struct VectorDestination
{
    jpeg_destination_mgr base;
    std::vector<unsigned char> *out;
    JOCTET chunk[16384];
};

void startChunk(j_compress_ptr cinfo)
{
    VectorDestination *dest = reinterpret_cast<VectorDestination *>(cinfo->dest);
    dest->base.next_output_byte = dest->chunk;
    dest->base.free_in_buffer = sizeof(dest->chunk);
}

void appendBytes(j_compress_ptr cinfo, size_t count)
{
    VectorDestination *dest = reinterpret_cast<VectorDestination *>(cinfo->dest);
    bool appended = true;
    try {
        dest->out->insert(dest->out->end(), dest->chunk, dest->chunk + count);
    } catch (const std::bad_alloc &) {
        appended = false; // no exception may cross the library's C frames
    }
    if (!appended)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

boolean flushFullChunk(j_compress_ptr cinfo)
{
    appendBytes(cinfo, sizeof(reinterpret_cast<VectorDestination *>(cinfo->dest)->chunk));
    startChunk(cinfo);
    return TRUE;
}

void flushLastChunk(j_compress_ptr cinfo)
{
    VectorDestination *dest = reinterpret_cast<VectorDestination *>(cinfo->dest);
    appendBytes(cinfo, sizeof(dest->chunk) - dest->base.free_in_buffer);
}

void installErrorManager(j_common_ptr cinfo, ErrorManager &err)
{
    cinfo->err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.emit_message = onMessage;
    err.base.output_message = printNothing;
}

} // namespace

bool decodeJpeg(const unsigned char *data, size_t length, unsigned int maxSide, DecodedImage &out)
{
    if (!data || length < 3 || data[0] != 0xFF || data[1] != 0xD8)
        return false;

    jpeg_decompress_struct cinfo;
    ErrorManager err;
    installErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), err);
    // Only plain data lives across setjmp; what longjmp skips is freed below.
    unsigned char *volatile pixels = nullptr;
    volatile bool ok = false;
    volatile unsigned int width = 0;
    volatile unsigned int height = 0;
    volatile bool created = false;

    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        created = true;
        cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
        jpeg_read_header(&cinfo, TRUE);
        if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > maxSide ||
            cinfo.image_height > maxSide)
            longjmp(err.jump, 1);

        // CMYK and YCCK cannot be turned into RGBA by the library; they come out as CMYK and are
        // converted below. Everything else (grey, YCbCr, RGB) comes out as RGBA with alpha 255.
        const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
        cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
        jpeg_start_decompress(&cinfo);
        if (cinfo.output_components != 4 || cinfo.output_width != cinfo.image_width ||
            cinfo.output_height != cinfo.image_height)
            longjmp(err.jump, 1);

        width = cinfo.output_width;
        height = cinfo.output_height;
        const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
        pixels = new (std::nothrow) unsigned char[stride * cinfo.output_height];
        if (!pixels)
            longjmp(err.jump, 1);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels + stride * cinfo.output_scanline;
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
                longjmp(err.jump, 1);
        }
        jpeg_finish_decompress(&cinfo);

        if (cmyk) {
            // Files with CMYK data store it inverted (the convention of the tools that write them),
            // so each channel times K gives the RGB value directly.
            unsigned char *p = pixels;
            for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i, p += 4) {
                const unsigned k = p[3];
                p[0] = static_cast<unsigned char>((p[0] * k + 127) / 255);
                p[1] = static_cast<unsigned char>((p[1] * k + 127) / 255);
                p[2] = static_cast<unsigned char>((p[2] * k + 127) / 255);
                p[3] = 255;
            }
        }
        ok = true;
    }
    if (created)
        jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        delete[] pixels;
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.reset(pixels);
    out.hasAlpha = false;
    out.premultiplied = false;
    return true;
}

bool encodeJpeg(const unsigned char *rgb, unsigned int width, unsigned int height, int quality,
                std::vector<unsigned char> &out)
{
    if (!rgb || width == 0 || height == 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return false;

    jpeg_compress_struct cinfo;
    ErrorManager err;
    installErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), err);
    VectorDestination dest;
    dest.out = &out;
    out.clear();
    volatile bool ok = false;
    volatile bool created = false;

    if (setjmp(err.jump) == 0) {
        jpeg_create_compress(&cinfo);
        created = true;
        dest.base.init_destination = startChunk;
        dest.base.empty_output_buffer = flushFullChunk;
        dest.base.term_destination = flushLastChunk;
        cinfo.dest = &dest.base;
        cinfo.image_width = width;
        cinfo.image_height = height;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        // Full-resolution chroma at top quality: no colour bleeding at sharp edges.
        if (quality >= 100) {
            for (int c = 0; c < cinfo.num_components; ++c) {
                cinfo.comp_info[c].h_samp_factor = 1;
                cinfo.comp_info[c].v_samp_factor = 1;
            }
        }
        jpeg_start_compress(&cinfo, TRUE);
        const size_t stride = static_cast<size_t>(width) * 3;
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(rgb + stride * cinfo.next_scanline);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        ok = true;
    }
    if (created)
        jpeg_destroy_compress(&cinfo);
    return ok;
}

} // namespace imaging
} // namespace tern2d
