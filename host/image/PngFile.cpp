/*
 * Reads PNG files into 8-bit RGBA pixels and writes such pixels back, using libpng. Both
 * directions give libpng a string for its message and a setjmp point; onPngError fills the string
 * and jumps there, where the libpng structures are released and the failure is reported. A read
 * hands over its image only when complete, and a write goes to a temporary file that is renamed
 * onto the path at the end.
 */
#include "image/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace host {
namespace {

struct FileCloser {
    // The result of fclose is dropped here, so writePng closes its file itself where that result
    // matters.
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// libpng reports errors by longjmp; keep the message for the caller.
void onPngError(png_structp png, png_const_charp message)
{
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text)
        *text = message;
    // libpng requires an error handler not to return. The jump lands at the setjmp of the read or
    // write in progress, so one must be set before any call that can fail this way.
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

} // namespace

bool readPng(const std::string& path, RgbaImage& out, std::string* error)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        setError(error, path + ": " + std::strerror(errno));
        return false;
    }
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        setError(error, path + ": not a PNG file");
        return false;
    }

    std::string pngError;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Also reached when `png` itself is null, which libpng's destroy functions accept.
        png_destroy_read_struct(&png, nullptr, nullptr);
        setError(error, "out of memory");
        return false;
    }
    // Declared before setjmp because longjmp runs no destructors: objects created after it would
    // be skipped by an error, while these are still released on return.
    RgbaImage image;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        setError(error, path + ": " + (pngError.empty() ? std::string("corrupt PNG") : pngError));
        return false;
    }
    png_init_io(png, file.get());
    // The signature has already been read from the file, so libpng must be told to go on after
    // those 8 bytes.
    png_set_sig_bytes(png, sizeof signature);
    png_read_info(png, info);

    // These bring every PNG kind to four 8-bit channels: palettes, low-depth gray and transparency
    // chunks are expanded, 16-bit samples cut to 8, gray tripled, and an opaque alpha added where
    // there is none. They have to be set before png_read_update_info, which works out the row size
    // from them.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    // The rows below point into a buffer laid out as width * 4, so a longer row would write past
    // its place. A 100-pixel row must be 400 bytes. png_error leaves through the setjmp above.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(image.width) * 4)
        png_error(png, "unexpected row layout");
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    rows.resize(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] = image.pixels.data() + static_cast<size_t>(y) * image.width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // The only write to `out`, so a failed read leaves the caller's image untouched.
    out = std::move(image);
    return true;
}

bool writePng(const std::string& path, const RgbaImage& image, std::string* error)
{
    // The rows are read straight from `pixels` by width and height, so a shorter buffer would be
    // read past its end.
    if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        setError(error, "image has no pixels or a wrong buffer size");
        return false;
    }
    // Placed beside the target so that the rename stays within one file system and replaces the
    // old file in one step. The process id keeps two processes from sharing a temporary file.
    const std::string temp = path + ".tmp-" + std::to_string(getpid());
    File file(std::fopen(temp.c_str(), "wb"));
    if (!file) {
        setError(error, temp + ": " + std::strerror(errno));
        return false;
    }

    std::string pngError;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        file.reset();
        std::remove(temp.c_str());
        setError(error, "out of memory");
        return false;
    }
    std::vector<png_bytep> rows(image.height);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // Closed before the file is removed, so no half-written image stays behind and the target
        // is not touched.
        file.reset();
        std::remove(temp.c_str());
        setError(error, path + ": " + pngError);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // libpng takes non-const row pointers but does not change the pixels when writing.
    for (int y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.pixels.data() + static_cast<size_t>(y) * image.width * 4);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    // The data must reach the disk before the rename; otherwise a crash could leave the target
    // name on an incomplete file.
    const bool flushed = std::fflush(file.get()) == 0 && fsync(fileno(file.get())) == 0;
    // release() gives up ownership so that FileCloser does not close the file a second time.
    // fclose may report a late write error, so its result counts.
    const bool closed = std::fclose(file.release()) == 0;
    if (!flushed || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        // The message is built before std::remove, which may overwrite errno.
        setError(error, path + ": " + std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace host
