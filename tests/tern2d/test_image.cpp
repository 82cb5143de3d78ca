/*
 * Checks how CCImage turns encoded pictures and raw bytes into RGBA pixels and writes them out
 * again. The input is made directly with libpng, libjpeg, libtiff and libwebp, so it does not
 * depend on the class being tested. It then goes through the Image wrapper, and the pixels are
 * compared exactly, or with maxDifference where a format or a rounding step may shift values a
 * little. Several tests load a picture first and then provoke a failure on the same object,
 * because a failed load must leave the earlier picture in place. Tests that need files share a
 * fixture with a fresh directory for each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>

#include "CCDirector.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"

using namespace tern2d;

namespace {

using Bytes = std::vector<unsigned char>;

// ---- encoders for test pictures, straight from the libraries ----

struct PngPicture
{
    // Type and depth go into the header unchanged, so rows must already be packed to match them.
    int colorType;
    int bitDepth;
    unsigned width, height;
    Bytes rows; // packed rows as stored, 16-bit samples big-endian
    std::vector<png_color> palette;
    // One alpha value for each palette entry from the first on; it may be shorter than the
    // palette, and the remaining entries are then opaque.
    Bytes trns;
};

// Write callback for libpng, which hands over the file piece by piece. The pointer given to
// png_set_write_fn comes back through png_get_io_ptr, and the pieces are joined there.
void appendToBytes(png_structp png, png_bytep data, png_size_t size)
{
    Bytes *out = static_cast<Bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Encodes in memory. The height must not be 0 and rows must hold equally long rows, since the row
// length is worked out from the two.
Bytes writePng(const PngPicture &picture)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero.
    // The empty result makes the decoding that follows fail as well.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng could not write the test picture";
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendToBytes, nullptr);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes them ahead of the
    // pixel data.
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (!picture.trns.empty())
        png_set_tRNS(png, info, picture.trns.data(), static_cast<int>(picture.trns.size()), nullptr);
    png_write_info(png, info);
    // Taking the stride from the data avoids working out packed bits: three 2-bit pixels fill one
    // byte, two RGBA pixels fill eight.
    const size_t stride = picture.rows.size() / picture.height;
    for (unsigned y = 0; y < picture.height; ++y)
        png_write_row(png, picture.rows.data() + y * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Samples are interleaved, with width * components bytes for each row and no padding. One
// component means grey, and any other count is taken as RGB.
Bytes writeJpeg(unsigned width, unsigned height, int components, const Bytes &samples)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The standard handler prints a message and ends the process on an error, so there is no jump
    // back to prepare as there is for libpng.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates the memory itself and may replace it as the file
    // grows. Pointer and size are therefore used only after jpeg_finish_compress, and the memory
    // is freed here once copied.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Needs the colour space set above, and resets quality and sampling, so both of those have to
    // be chosen after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    cinfo.comp_info[0].h_samp_factor = 1; // full-resolution chroma: colours stay put at sharp edges
    cinfo.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A file that cannot be opened gives an empty result, so callers check the size before they look
// at single bytes.
Bytes readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary and closes at the end of the statement, so the whole file is written
// before the function returns. Existing content is replaced.
void writeFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// `samples` per pixel with `extra` of them alpha (0 for none). Written to a file by libtiff, read back.
Bytes writeTiff(unsigned width, unsigned height, int samples, uint16_t photometric, uint16_t extra,
                const Bytes &pixels)
{
    // mkstemp writes the final name into this array, so it cannot be a string constant. The
    // descriptor is closed at once because libtiff opens the file by name.
    char path[] = "/tmp/vantor-tiff-XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    TIFF *tif = TIFFOpen(path, "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    // The kind 0 stands for unspecified data in TIFF, which leaves it free to mean no extra sample
    // here.
    if (extra != 0) {
        uint16_t kinds[1] = {extra};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, kinds);
    }
    for (unsigned y = 0; y < height; ++y)
        TIFFWriteScanline(tif, const_cast<unsigned char *>(pixels.data() + y * width * samples), y, 0);
    // Closing writes the directory that describes the picture, so the file may be read only after
    // this.
    TIFFClose(tif);
    Bytes out = readFile(path);
    std::remove(path);
    return out;
}

Bytes writeWebp(unsigned width, unsigned height, const Bytes &rgba, bool lossless)
{
    uint8_t *encoded = nullptr;
    const int stride = static_cast<int>(width) * 4;
    // The encoder allocates the output and returns its length, 0 on failure. The bytes are copied
    // out and the memory goes back through WebPFree, the counterpart of that allocation.
    const size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, stride, &encoded)
                                 : WebPEncodeRGBA(rgba.data(), width, height, stride, 90, &encoded);
    Bytes out(encoded, encoded + size);
    WebPFree(encoded);
    return out;
}

// ---- helpers ----

// An image owned by the test, released at the end of scope.
class Image
{
public:
    // The new object starts with one reference, which the destructor gives back; the tests
    // themselves need no release calls.
    Image() : image(new CCImage()) {}
    ~Image() { image->release(); }
    CCImage *operator->() const { return image; }
    CCImage *get() const { return image; }

    // Takes the bytes by value because initWithImageData asks for a non-const pointer, and this
    // lets tests pass constants and temporaries. An empty vector is passed on as a null pointer
    // with length 0.
    bool decode(Bytes bytes, CCImage::EImageFormat format = CCImage::kFmtUnKnown)
    {
        return image->initWithImageData(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()),
                                        format);
    }
    // Returns a copy, which stays valid when the image is decoded again. getDataLen counts pixels,
    // hence the factor 4; an image with no data gives an empty vector.
    Bytes pixels() const
    {
        if (!image->getData())
            return {};
        return Bytes(image->getData(), image->getData() + image->getDataLen() * 4);
    }

private:
    CCImage *image;
};

// The largest difference of any byte, or 256 when the sizes differ.
int maxDifference(const Bytes &a, const Bytes &b)
{
    // No two bytes differ by more than 255, so 256 fails whatever tolerance the caller allows.
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

Bytes solidRgba(unsigned width, unsigned height, Bytes pixel)
{
    Bytes out;
    for (unsigned i = 0; i < width * height; ++i)
        out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// A 2 x 2 picture with four alpha levels, straight (as files store it) and premultiplied (as decoded).
const Bytes kStraight = {255, 0, 0, 255, 0, 255, 0, 128, 10, 20, 30, 0, 200, 100, 50, 64};
// Each colour is colour * alpha / 255, rounded: in the last pixel 50 * 64 / 255 = 12.55 becomes
// 13. Under alpha 0 the colour 10, 20, 30 is lost and cannot be recovered.
const Bytes kPremultiplied = {255, 0, 0, 255, 0, 128, 0, 128, 0, 0, 0, 0, 50, 25, 13, 64};

class ImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array. A
        // new directory for each test keeps leftovers of one test out of the next.
        char pattern[] = "/tmp/vantor-image-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
    }
    void TearDown() override
    {
        // The setting belongs to the shared director and would otherwise carry over into the tests
        // that follow.
        CCDirector::sharedDirector()->setNeedEncrypt(false);
        // One test takes away the write permission of the directory. It has to be given back
        // first, or an ordinary user could not remove the files inside.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir);
    }

    std::string dir;
};

// ---- decoding ----

TEST(ImageDecode, PngKindsDecodeToRgbaWithPremultipliedAlphaOnlyWhenTheFileHasIt)
{
    // The expected pixels can be worked out by hand. The packed byte 0x18 is 00 01 10 00 in
    // binary, so indices 0, 1, 2 and two bits of padding; grey 200 with alpha 51 becomes 200 * 51
    // / 255 = 40.
    struct Case
    {
        const char *name;
        PngPicture picture;
        Bytes expected;
        // True when the file has an alpha channel or a tRNS chunk, false when the alpha of 255 was
        // only filled in by the decoder.
        bool preMulti;
    } cases[] = {
        {"rgba", {PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, 2, kStraight, {}, {}}, kPremultiplied, true},
        // Indices 0..2 at 2 bits per pixel; entry 1 is half transparent, entry 2 has no tRNS value.
        {"palette with tRNS",
         {PNG_COLOR_TYPE_PALETTE, 2, 3, 1, {0x18}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {255, 128}},
         {255, 0, 0, 255, 0, 128, 0, 128, 0, 0, 255, 255},
         true},
        {"palette opaque", {PNG_COLOR_TYPE_PALETTE, 8, 2, 1, {1, 0}, {{9, 8, 7}, {1, 2, 3}}, {}},
         {1, 2, 3, 255, 9, 8, 7, 255},
         false},
        {"grey 8-bit", {PNG_COLOR_TYPE_GRAY, 8, 3, 1, {0, 100, 255}, {}, {}},
         {0, 0, 0, 255, 100, 100, 100, 255, 255, 255, 255, 255},
         false},
        // 4-bit grey 0xF and 0x8 scale to 255 and 136.
        {"grey 4-bit", {PNG_COLOR_TYPE_GRAY, 4, 2, 1, {0xF8}, {}, {}}, {255, 255, 255, 255, 136, 136, 136, 255}, false},
        {"grey with alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 1, 1, {200, 51}, {}, {}}, {40, 40, 40, 51}, true},
        // 16-bit samples scale down with rounding: 0x8080 -> 128, 0x0101 -> 1.
        {"rgb 16-bit", {PNG_COLOR_TYPE_RGB, 16, 1, 1, {0xFF, 0xFF, 0x80, 0x80, 0x01, 0x01}, {}, {}},
         {255, 128, 1, 255},
         false},
        {"rgba 16-bit",
         {PNG_COLOR_TYPE_RGB_ALPHA, 16, 2, 1,
          {0xFF, 0xFF, 0x80, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x80}, {}, {}},
         {255, 128, 0, 255, 128, 128, 128, 128},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        ASSERT_TRUE(image.decode(writePng(c.picture)));
        EXPECT_EQ(image->getWidth(), c.picture.width);
        EXPECT_EQ(image->getHeight(), c.picture.height);
        EXPECT_EQ(image->getBitsPerComponent(), 8);
        EXPECT_TRUE(image->hasAlpha()); // four bytes per pixel, whatever the file held
        EXPECT_EQ(image->isPremultipliedAlpha(), c.preMulti);
        EXPECT_EQ(image.pixels(), c.expected);
    }
}

TEST(ImageDecode, JpegIsOpaqueRgbaNotPremultiplied)
{
    // Left half one colour, right half another: checks the row layout as well as the colours.
    Bytes rgb;
    // The colours meet at x = 16, a multiple of the 8-pixel JPEG block. With full-resolution
    // chroma each block then holds a single colour, which keeps the loss within the small
    // tolerance below.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const Bytes px = x < 16 ? Bytes{200, 100, 50} : Bytes{20, 60, 220};
            rgb.insert(rgb.end(), px.begin(), px.end());
        }
    Image image;
    ASSERT_TRUE(image.decode(writeJpeg(32, 16, 3, rgb), CCImage::kFmtJpg));
    EXPECT_EQ(image->getWidth(), 32);
    EXPECT_EQ(image->getHeight(), 16);
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_FALSE(image->isPremultipliedAlpha());
    Bytes expected;
    for (size_t i = 0; i < rgb.size(); i += 3)
        expected.insert(expected.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    EXPECT_LE(maxDifference(image.pixels(), expected), 6);

    // Grey has one sample for each pixel, which the decoder has to repeat in all three colour
    // bytes. No format is given, so the JPEG is also recognised by its content.
    Image grey;
    ASSERT_TRUE(grey.decode(writeJpeg(8, 8, 1, Bytes(64, 77))));
    EXPECT_LE(maxDifference(grey.pixels(), solidRgba(8, 8, {77, 77, 77, 255})), 2);
}

TEST(ImageDecode, TiffComesOutPremultipliedWhenItHasAlpha)
{
    // Two rows so that the row order is checked too.
    Image rgba;
    ASSERT_TRUE(rgba.decode(writeTiff(2, 2, 4, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA, kStraight),
                            CCImage::kFmtTiff));
    EXPECT_TRUE(rgba->isPremultipliedAlpha());
    // A difference of 1 leaves room for another way of rounding products such as 12.55.
    EXPECT_LE(maxDifference(rgba.pixels(), kPremultiplied), 1);

    Image rgb;
    ASSERT_TRUE(rgb.decode(writeTiff(1, 2, 3, PHOTOMETRIC_RGB, 0, {1, 2, 3, 4, 5, 6})));
    EXPECT_FALSE(rgb->isPremultipliedAlpha());
    EXPECT_TRUE(rgb->hasAlpha());
    EXPECT_EQ(rgb.pixels(), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));

    // Two samples for each pixel, grey and alpha, giving the same 40, 40, 40, 51 as the matching
    // PNG case.
    Image greyAlpha;
    ASSERT_TRUE(greyAlpha.decode(writeTiff(1, 1, 2, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNASSALPHA, {200, 51})));
    EXPECT_TRUE(greyAlpha->isPremultipliedAlpha());
    EXPECT_EQ(greyAlpha.pixels(), (Bytes{40, 40, 40, 51}));
}

TEST(ImageDecode, WebpIsStraightThroughItsFormatAndPremultipliedByContent)
{
    // Lossless, and no fully transparent pixel (the encoder may change colours under alpha 0).
    const Bytes straight = {255, 0, 0, 255, 0, 255, 0, 128, 10, 20, 30, 255, 200, 100, 50, 64};
    const Bytes webp = writeWebp(2, 2, straight, true);

    // Identical bytes take two routes: with the WebP format named the colours stay straight and
    // the flag is false, and with the format unknown they come out premultiplied and the flag is
    // true. Callers have to read the flag and not assume either.
    Image direct;
    ASSERT_TRUE(direct.decode(webp, CCImage::kFmtWebp));
    EXPECT_TRUE(direct->hasAlpha());
    EXPECT_FALSE(direct->isPremultipliedAlpha());
    EXPECT_EQ(direct.pixels(), straight);

    Image byContent;
    ASSERT_TRUE(byContent.decode(webp, CCImage::kFmtUnKnown));
    EXPECT_TRUE(byContent->isPremultipliedAlpha());
    EXPECT_LE(maxDifference(byContent.pixels(), {255, 0, 0, 255, 0, 128, 0, 128, 10, 20, 30, 255, 50, 25, 13, 64}), 1);

    // The WebP decoder is only for WebP.
    Image png;
    EXPECT_FALSE(png.decode(writePng({PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, 2, kStraight, {}, {}}), CCImage::kFmtWebp));
}

// A wrong format value does not stop a PNG from loading. The WebP value is left out of the list
// because it does tie the call to one decoder.
TEST(ImageDecode, ContentDecidesTheDecoderNotTheFormatValue)
{
    const Bytes png = writePng({PNG_COLOR_TYPE_GRAY, 8, 1, 1, {9}, {}, {}});
    for (CCImage::EImageFormat format : {CCImage::kFmtJpg, CCImage::kFmtPng, CCImage::kFmtTiff, CCImage::kFmtUnKnown}) {
        Image image;
        EXPECT_TRUE(image.decode(png, format)) << format;
    }
    Image image;
    // A GIF signature matches none of the supported kinds.
    EXPECT_FALSE(image.decode({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(image.decode({}));
    // The pointer leads to a valid PNG here, so only the length can be the reason for refusing.
    EXPECT_FALSE(image->initWithImageData(const_cast<unsigned char *>(png.data()), 0));
    EXPECT_FALSE(image->initWithImageData(const_cast<unsigned char *>(png.data()), -5));
    // After nothing but failures the object still has no pixels and no size.
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getWidth(), 0);
}

// Every cut of a valid file fails and leaves a previously decoded picture exactly as it was; the WebP
// row is the failed WebP decode, which must not have touched the size either.
TEST(ImageDecode, TruncatedFilesFailAndLeaveTheImageUnchanged)
{
    Bytes gradient;
    // Every pixel is different, so rows in the wrong place or partly decoded data would show. The
    // conversions keep the low eight bits: for i = 40, i * 7 = 280 is stored as 24.
    for (int i = 0; i < 16 * 16; ++i)
        gradient.insert(gradient.end(), {Bytes::value_type(i), Bytes::value_type(255 - i), Bytes::value_type(i * 7), 200});
    // The same picture without alpha, since the JPEG encoder takes three components.
    Bytes rgb;
    for (size_t i = 0; i < gradient.size(); i += 4)
        rgb.insert(rgb.end(), {gradient[i], gradient[i + 1], gradient[i + 2]});
    Bytes progressive; // a progressive JPEG ends its data in later scans
    {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        unsigned char *buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = 16;
        cinfo.image_height = 16;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        // Has to come after the defaults, which it changes, and before compression starts.
        jpeg_simple_progression(&cinfo);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < 16) {
            // A row is 16 pixels of 3 bytes, 48 in all.
            JSAMPROW row = rgb.data() + cinfo.next_scanline * 48;
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        progressive.assign(buffer, buffer + size);
        std::free(buffer);
    }

    struct Case
    {
        const char *name;
        Bytes file;
        CCImage::EImageFormat format;
    } cases[] = {
        {"png", writePng({PNG_COLOR_TYPE_RGB_ALPHA, 8, 16, 16, gradient, {}, {}}), CCImage::kFmtPng},
        {"jpeg", writeJpeg(16, 16, 3, rgb), CCImage::kFmtJpg},
        {"progressive jpeg", progressive, CCImage::kFmtJpg},
        {"tiff", writeTiff(16, 16, 4, PHOTOMETRIC_RGB, EXTRASAMPLE_ASSOCALPHA, gradient), CCImage::kFmtTiff},
        {"webp lossless", writeWebp(16, 16, gradient, true), CCImage::kFmtWebp},
        {"webp lossy", writeWebp(16, 16, gradient, false), CCImage::kFmtWebp},
        {"webp by content", writeWebp(16, 16, gradient, false), CCImage::kFmtUnKnown},
    };
    // Twelve bytes make 3 x 1 pixels, a size unlike the 16 x 16 of the files, so a failed decode
    // that touched size or data would be noticed.
    const Bytes before = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        // Shows that the full file decodes, so that a failure further down can only come from the
        // cut.
        ASSERT_TRUE(image.decode(c.file, c.format)); // the whole file is fine
        ASSERT_TRUE(image->initWithImageData(const_cast<unsigned char *>(before.data()), 12, CCImage::kFmtRawData, 3, 1));
        // Tries every length from a single byte up to one short of the whole file. The image is
        // not reset after a failure, so all the cuts must leave the marker picture alone.
        for (size_t cut = 1; cut < c.file.size(); ++cut) {
            Bytes part(c.file.begin(), c.file.begin() + cut);
            bool decoded = image.decode(part, c.format);
            // A TIFF's directory may end in bytes the picture does not need; such a cut may only give
            // the complete picture.
            if (decoded && std::string(c.name) == "tiff") {
                Image whole;
                whole.decode(c.file, c.format);
                EXPECT_EQ(image.pixels(), whole.pixels()) << "cut at " << cut;
                // The successful decode has replaced the marker picture; it is put back so that
                // the next cut is judged against it.
                image->initWithImageData(const_cast<unsigned char *>(before.data()), 12, CCImage::kFmtRawData, 3, 1);
                continue;
            }
            EXPECT_FALSE(decoded) << "cut at " << cut << " of " << c.file.size();
            EXPECT_EQ(image->getWidth(), 3);
            EXPECT_EQ(image->getHeight(), 1);
            EXPECT_EQ(image.pixels(), before);
            if (decoded || image->getWidth() != 3)
                break; // one report per format is enough
        }
    }
}

TEST(ImageDecode, PicturesWiderOrTallerThanTheLimitAreRefused)
{
    // Both sides of the limit are tested: exactly this many pixels must load, one more must be
    // refused.
    const unsigned limit = CCImage::kMaxImageSide;
    // 1-bit grey rows of zeros compress to almost nothing.
    auto greyPng = [](unsigned width, unsigned height) {
        // Rows of 1-bit pixels are rounded up to whole bytes, so a width of 9 takes two bytes.
        return writePng({PNG_COLOR_TYPE_GRAY, 1, width, height, Bytes((width + 7) / 8 * height, 0), {}, {}});
    };
    struct Case
    {
        const char *name;
        Bytes atLimit;
        Bytes overLimit;
    } cases[] = {
        {"png wide", greyPng(limit, 1), greyPng(limit + 1, 1)},
        {"png tall", greyPng(1, limit), greyPng(1, limit + 1)},
        {"jpeg", writeJpeg(limit, 8, 1, Bytes(limit * 8, 0)), writeJpeg(limit + 1, 8, 1, Bytes((limit + 1) * 8, 0))},
        {"tiff", writeTiff(limit, 1, 1, PHOTOMETRIC_MINISBLACK, 0, Bytes(limit, 0)),
         writeTiff(limit + 1, 1, 1, PHOTOMETRIC_MINISBLACK, 0, Bytes(limit + 1, 0))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        EXPECT_TRUE(image.decode(c.atLimit));
        EXPECT_FALSE(image.decode(c.overLimit));
        // The larger side is compared because the limit lies in the width for some cases and in
        // the height for others.
        EXPECT_EQ(std::max(image->getWidth(), image->getHeight()), limit); // still the first picture
    }

    // Holds enough bytes for limit + 1 pixels, so the second call below is refused for its width
    // and not for missing data.
    Bytes raw((limit + 1) * 4, 0xFF);
    Image image;
    EXPECT_TRUE(image->initWithImageData(raw.data(), int(raw.size()), CCImage::kFmtRawData, int(limit), 1));
    EXPECT_FALSE(image->initWithImageData(raw.data(), int(raw.size()), CCImage::kFmtRawData, int(limit + 1), 1));
    EXPECT_EQ(image->getWidth(), limit);
}

// ---- raw data ----

TEST(ImageRaw, CopiesExactlyTheGivenPixelsAndRefusesShortOrEmptyInput)
{
    Bytes raw(16);
    for (int i = 0; i < 16; ++i)
        raw[i] = static_cast<unsigned char>(i * 3);
    Image image;
    // Two by two pixels of four bytes need exactly the 16 bytes given. The last argument is the
    // number of bits per component, which is only recorded.
    ASSERT_TRUE(image->initWithImageData(raw.data(), 16, CCImage::kFmtRawData, 2, 2, 8));
    EXPECT_EQ(image.pixels(), raw);
    EXPECT_NE(image->getData(), raw.data()); // a copy
    EXPECT_EQ(image->getDataLen(), 4);       // pixels, not bytes
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_FALSE(image->isPremultipliedAlpha());

    struct Case
    {
        // One byte short, a zero width, a zero height, two negative sides, and one byte for a
        // pixel of four. The sides of -2 matter because their product is 4, which would fit the 16
        // bytes if only the product were checked.
        int length, width, height;
    } refused[] = {{15, 2, 2}, {16, 0, 2}, {16, 2, 0}, {16, -2, -2}, {1, 1, 1}};
    for (const Case &c : refused) {
        EXPECT_FALSE(image->initWithImageData(raw.data(), c.length, CCImage::kFmtRawData, c.width, c.height))
            << c.length << " bytes for " << c.width << " x " << c.height;
    }
    EXPECT_EQ(image.pixels(), raw);

    // Raw bytes do not say whether they are premultiplied: the flag keeps its value.
    Image decoded;
    ASSERT_TRUE(decoded.decode(writePng({PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, 2, kStraight, {}, {}})));
    // A longer buffer is accepted and only the needed part is used: one pixel takes the first 4 of
    // 16 bytes.
    ASSERT_TRUE(decoded->initWithImageData(raw.data(), 16, CCImage::kFmtRawData, 1, 1, 16));
    EXPECT_TRUE(decoded->isPremultipliedAlpha());
    EXPECT_EQ(decoded->getBitsPerComponent(), 16);
    EXPECT_EQ(decoded.pixels(), Bytes(raw.begin(), raw.begin() + 4));
}

// ---- files ----

TEST_F(ImageTest, FilesAreReadThroughTheFileUtilitiesAndDescrambled)
{
    const Bytes png = writePng({PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, 2, kStraight, {}, {}});
    writeFile(dir + "plain.png", png);
    Bytes scrambled = png;
    // The key repeats every 16 bytes, so byte 17 uses key byte 1. Applying XOR twice restores the
    // input, so the same step both scrambles and descrambles.
    for (size_t i = 0; i < scrambled.size(); ++i)
        scrambled[i] ^= CCFileUtils::sKey[i & 15];
    writeFile(dir + "scrambled.png", scrambled);
    writeFile(dir + "empty.png", {});

    Image image;
    ASSERT_TRUE(image->initWithImageFile((dir + "plain.png").c_str()));
    EXPECT_EQ(image.pixels(), kPremultiplied);
    // The setting is still off, so the scrambled bytes reach the decoder as they are and are not
    // recognised.
    EXPECT_FALSE(image->initWithImageFile((dir + "scrambled.png").c_str()));
    CCDirector::sharedDirector()->setNeedEncrypt(true);
    // A new object is needed because the first one already holds the expected pixels and would
    // hide a load that did nothing.
    Image unscrambled;
    ASSERT_TRUE(unscrambled->initWithImageFileThreadSafe((dir + "scrambled.png").c_str(), CCImage::kFmtPng));
    EXPECT_EQ(unscrambled.pixels(), kPremultiplied);

    EXPECT_FALSE(image->initWithImageFile((dir + "missing.png").c_str()));
    EXPECT_FALSE(image->initWithImageFile((dir + "empty.png").c_str()));
    EXPECT_FALSE(image->initWithImageFile(dir.c_str())); // a directory is not a file
    EXPECT_FALSE(image->initWithImageFile(nullptr));
    // The pixels are still those of plain.png, after every failed load in between.
    EXPECT_EQ(image.pixels(), kPremultiplied);
}

// ---- saving ----

TEST_F(ImageTest, SavedPngAndJpegReadBackAsTheyWereSaved)
{
    Image source;
    ASSERT_TRUE(source.decode(writePng({PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, 2, kStraight, {}, {}})));

    // Alpha kept: the straight colours go into the file, the reloaded picture is premultiplied again.
    ASSERT_TRUE(source->saveToFile((dir + "alpha.png").c_str(), false));
    Image alpha;
    ASSERT_TRUE(alpha->initWithImageFile((dir + "alpha.png").c_str()));
    EXPECT_TRUE(alpha->isPremultipliedAlpha());
    // Dividing by alpha and multiplying again may cost a step of rounding. The value 25 under
    // alpha 64 is stored as about 100 and comes back as 25.
    EXPECT_LE(maxDifference(alpha.pixels(), kPremultiplied), 1);

    // Alpha dropped: an RGB file with the image's colour bytes.
    ASSERT_TRUE(source->saveToFile((dir + "rgb.png").c_str(), true));
    Image rgb;
    ASSERT_TRUE(rgb->initWithImageFile((dir + "rgb.png").c_str()));
    EXPECT_FALSE(rgb->isPremultipliedAlpha());
    // The colour bytes go into the file as held in memory, still multiplied by alpha, so the half
    // transparent green reads back as 0, 128, 0, 255.
    Bytes opaque = kPremultiplied;
    for (size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    EXPECT_EQ(rgb.pixels(), opaque);

    // ".png" anywhere in the path makes a PNG; anything else a JPEG.
    ASSERT_TRUE(source->saveToFile((dir + "a.png.bak").c_str(), false));
    const Bytes bak = readFile(dir + "a.png.bak");
    ASSERT_GE(bak.size(), 8u);
    // These are the first four bytes of the PNG signature. The escape ends at the P, which is not
    // a hexadecimal digit.
    EXPECT_EQ(std::memcmp(bak.data(), "\x89PNG", 4), 0);

    // A smooth, opaque picture loses little in JPEG, so a small tolerance is enough for the
    // comparison at the end.
    Bytes gradient;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            gradient.insert(gradient.end(), {Bytes::value_type(x * 16), Bytes::value_type(y * 16), 128, 255});
    Image smooth;
    ASSERT_TRUE(smooth->initWithImageData(gradient.data(), int(gradient.size()), CCImage::kFmtRawData, 16, 16));
    ASSERT_TRUE(smooth->saveToFile((dir + "shot.jpg").c_str()));
    const Bytes jpg = readFile(dir + "shot.jpg");
    ASSERT_GE(jpg.size(), 3u);
    // JPEG files begin with the bytes FF D8.
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    Image reloaded;
    ASSERT_TRUE(reloaded->initWithImageFile((dir + "shot.jpg").c_str()));
    EXPECT_FALSE(reloaded->isPremultipliedAlpha());
    EXPECT_LE(maxDifference(reloaded.pixels(), gradient), 4);
}

// Every failure must return false and leave the directory as it was: no new folders, no partial
// files, and the old content of keep.png intact.
TEST_F(ImageTest, FailedSavesReportFalseAndKeepTheExistingFile)
{
    Image image;
    ASSERT_TRUE(image.decode(writePng({PNG_COLOR_TYPE_GRAY, 8, 1, 1, {9}, {}, {}})));
    const Bytes old = {'o', 'l', 'd'};
    writeFile(dir + "keep.png", old);

    EXPECT_FALSE(image->saveToFile((dir + "no/such/dir/x.png").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir + "no"));

    // A directory already has the target's name, so no file can take its place, and the directory
    // must still be there afterwards.
    std::filesystem::create_directory(dir + "taken.png");
    EXPECT_FALSE(image->saveToFile((dir + "taken.png").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "taken.png"));

    // An image with no pixels must be refused before the target is opened for writing, or the old
    // content would be gone.
    Image empty;
    EXPECT_FALSE(empty->saveToFile((dir + "keep.png").c_str()));
    EXPECT_FALSE(image->saveToFile(nullptr));
    EXPECT_EQ(readFile(dir + "keep.png"), old);

    // A directory the process may not write into (root writes anywhere, so the check needs a user).
    if (geteuid() != 0) {
        // keep.png itself stays writable; only creating or replacing entries in the directory is
        // blocked. TearDown restores the permission.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
        EXPECT_FALSE(image->saveToFile((dir + "keep.png").c_str()));
        EXPECT_EQ(readFile(dir + "keep.png"), old);
    }
    // The two entries are keep.png and taken.png. Listing still works because only the write
    // permission was removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2); // no temporary left behind
}

} // namespace
