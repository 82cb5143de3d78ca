/*
 * Builds small TGA files in memory and checks what the loader makes of them. A picture description
 * and its stored bytes become a file, the whole-buffer loader turns that into a record freed
 * through tgaDestroy, and the rows are copied out for comparison. Unreadable data still yields a
 * record, with an error status and no pixels, whereas a missing file yields null, so tests look at
 * the status as well as the pointer. Later tests run the header, pixel and flip steps one by one
 * on a buffer of their own, and load a scrambled file from disk.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "platform/CCFileUtils.h"
#include "support/image_support/TGAlib.h"

using namespace tern2d;

namespace {

using Bytes = std::vector<unsigned char>;

// Describes the header and the blocks before the pixels. Nothing checks it against the stored
// bytes, so a test can announce a picture that its data does not fill.
struct TgaPicture
{
    TgaPicture(unsigned char type, unsigned width, unsigned height, unsigned char depth,
               bool topToBottom = false, std::string id = "", unsigned colourMapEntries = 0)
        : type(type), width(width), height(height), depth(depth), topToBottom(topToBottom), id(id),
          colourMapEntries(colourMapEntries)
    {
    }

    unsigned char type;
    unsigned width;
    unsigned height;
    unsigned char depth;
    bool topToBottom;
    std::string id;            // image-ID field
    unsigned colourMapEntries; // 24-bit entries, filled with 0xEE
};

// A TGA file: header, ID field, colour map, then `data` as stored (BGR order, runs for type 10).
Bytes tga(const TgaPicture &picture, const Bytes &data)
{
    // Sized whole at once: GCC 12 misreads growing an 18-byte vector as copying past its end.
    const std::size_t colourMap = picture.colourMapEntries * 3u;
    // With the ID "hello", two map entries and one 24-bit pixel this is 18 + 5 + 6 + 3 = 32 bytes,
    // and the pixel starts at byte 29.
    Bytes out(18 + picture.id.size() + colourMap + data.size(), 0);
    // The ID length has a single byte, so an ID may be at most 255 characters long.
    out[0] = static_cast<unsigned char>(picture.id.size());
    out[1] = picture.colourMapEntries ? 1 : 0;
    out[2] = picture.type;
    out[5] = picture.colourMapEntries & 0xFF;
    out[6] = picture.colourMapEntries >> 8;
    out[7] = picture.colourMapEntries ? 24 : 0;
    // Sizes are 16 bits, low byte first: a width of 40000, or 0x9C40, is stored as 40 9C.
    out[12] = picture.width & 0xFF;
    out[13] = picture.width >> 8;
    out[14] = picture.height & 0xFF;
    out[15] = picture.height >> 8;
    out[16] = picture.depth;
    out[17] = picture.topToBottom ? 0x20 : 0;
    auto at = std::copy(picture.id.begin(), picture.id.end(), out.begin() + 18);
    at = std::fill_n(at, colourMap, 0xEE);
    std::copy(data.begin(), data.end(), at);
    return out;
}

using TgaPtr = std::unique_ptr<sImageTGA, void (*)(sImageTGA *)>;

TgaPtr load(const Bytes &file)
{
    // The deleter runs for failed loads too, since those also return a record.
    return TgaPtr(tgaLoadBuffer(file.data(), file.size()), tgaDestroy);
}

Bytes pixels(const sImageTGA *info)
{
    if (!info->imageData)
        return {};
    // Widened to size_t before multiplying, so the product is not limited to the range of int.
    return Bytes(info->imageData, info->imageData + size_t(info->width) * info->height * (info->pixelDepth / 8));
}

TEST(Tga, UncompressedTypesSwapToRgbAndKeepRowOrderUnlessFlaggedTopToBottom)
{
    struct Case
    {
        const char *name;
        TgaPicture picture;
        Bytes stored;
        Bytes expected;
    } cases[] = {
        {"type 2, 24-bit, bottom-up", {2, 2, 2, 24}, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // The top row is stored first; it ends up last so that row 0 is the bottom row.
        {"type 2, 32-bit, top-to-bottom", {2, 1, 3, 32, true}, {3, 2, 1, 10, 6, 5, 4, 20, 9, 8, 7, 30},
         {7, 8, 9, 30, 4, 5, 6, 20, 1, 2, 3, 10}},
        {"type 3, 8-bit grey", {3, 3, 1, 8}, {10, 20, 30}, {10, 20, 30}},
        {"type 2, 16-bit, not swapped", {2, 2, 1, 16}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"ID field and colour map skipped", {2, 1, 1, 24, false, "hello", 2}, {3, 2, 1}, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TgaPtr info = load(tga(c.picture, c.stored));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->status, TGA_OK);
        // Already 0 for the top-to-bottom case as well, because the loader has turned the rows
        // over by the time it returns.
        EXPECT_EQ(info->flipped, 0);
        EXPECT_EQ(info->type, c.picture.type);
        EXPECT_EQ(info->width, c.picture.width);
        EXPECT_EQ(info->height, c.picture.height);
        EXPECT_EQ(pixels(info.get()), c.expected);
    }
}

TEST(Tga, RunLengthPacketsRepeatAndCopyPixels)
{
    // 24-bit, 6 x 1: a repeat run of 3, a literal run of 2, and a repeat run of 5 cut at the last pixel.
    const Bytes runs = {0x82, 3, 2, 1, 0x01, 6, 5, 4, 9, 8, 7, 0x84, 12, 11, 10};
    // The high bit of a packet byte marks a repeat, and the low seven bits plus one give the
    // count: 0x82 repeats one pixel 3 times, 0x01 copies 2, and 0x84 asks for 5 where one pixel is
    // left, so four are dropped.
    TgaPtr info = load(tga({10, 6, 1, 24}, runs));
    ASSERT_EQ(info->status, TGA_OK);
    EXPECT_EQ(pixels(info.get()), (Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // 32-bit, top-to-bottom, 1 x 2, with an ID field before the runs.
    TgaPtr flipped = load(tga({10, 1, 2, 32, true, "id"}, {0x01, 3, 2, 1, 4, 7, 6, 5, 8}));
    ASSERT_EQ(flipped->status, TGA_OK);
    EXPECT_EQ(flipped->flipped, 0);
    // The first stored pixel, 3 2 1 4, is the top row. Swapped to 1 2 3 4, it ends up last, and
    // its fourth byte keeps its place.
    EXPECT_EQ(pixels(flipped.get()), (Bytes{5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST(Tga, StatusNamesWhatCouldNotBeRead)
{
    struct Case
    {
        const char *name;
        Bytes file;
        int status;
    } cases[] = {
        {"indexed colour", tga({1, 1, 1, 8}, {0}), TGA_ERROR_INDEXED_COLOR},
        {"run-length indexed", tga({9, 1, 1, 8}, {0, 0}), TGA_ERROR_COMPRESSED_FILE},
        {"run-length grey", tga({11, 1, 1, 8}, {0, 0}), TGA_ERROR_COMPRESSED_FILE},
        {"no image", tga({0, 1, 1, 8}, {0}), TGA_ERROR_COMPRESSED_FILE},
        {"short header", Bytes(17, 0), TGA_ERROR_MEMORY},
        {"empty", Bytes(), TGA_ERROR_MEMORY},
        {"15 bits per pixel", tga({2, 1, 1, 15}, {0, 0}), TGA_ERROR_MEMORY},
        {"0 bits per pixel", tga({2, 1, 1, 0}, {}), TGA_ERROR_MEMORY},
        {"no pixels wide", tga({2, 0, 1, 24}, {}), TGA_ERROR_MEMORY},
        {"one byte short", tga({2, 2, 1, 24}, Bytes(5, 0)), TGA_ERROR_READING_FILE},
        // The ID field and colour map take room that pixel data would otherwise seem to have.
        {"colour map counted", tga({2, 1, 1, 24, false, "", 1}, {}), TGA_ERROR_READING_FILE},
        {"ID field past the end", [] { Bytes f = tga({2, 1, 1, 8}, {0}); f[0] = 200; return f; }(),
         TGA_ERROR_READING_FILE},
        // Sizes far beyond the bytes present are refused before anything is allocated.
        {"huge, uncompressed", tga({2, 65535, 65535, 32}, Bytes(10, 0)), TGA_ERROR_READING_FILE},
        {"huge, run-length", tga({10, 65535, 65535, 32}, Bytes(10, 0xFF)), TGA_ERROR_READING_FILE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TgaPtr info = load(c.file);
        ASSERT_NE(info, nullptr);
        // The status depends on which check fails first. 2 x 1 pixels at 24 bits need 6 bytes and
        // find 5, a reading error; a 17-byte file fails at the header. The huge sizes would need
        // 65535 * 65535 * 4 bytes, about 17 GB.
        EXPECT_EQ(info->status, c.status);
        EXPECT_EQ(info->imageData, nullptr);
    }
}

TEST(Tga, SizesAreUnsigned)
{
    // 40000 x 1 at 8 bits: read as a signed value this width would be negative.
    const unsigned width = 40000;
    // As a signed 16-bit number 40000 would be -25536. The values wrap every 256 pixels, which
    // still shows up a shifted or shortened row.
    Bytes row(width);
    for (unsigned i = 0; i < width; ++i)
        row[i] = static_cast<unsigned char>(i);
    TgaPtr info = load(tga({3, width, 1, 8}, row));
    ASSERT_EQ(info->status, TGA_OK);
    EXPECT_EQ(info->width, width);
    EXPECT_EQ(pixels(info.get()), row);
}

TEST(Tga, CutRunLengthDataFailsWithoutAPartialPicture)
{
    // One repeat packet fills the first row of 4 and one literal packet the second, 17 bytes of
    // runs after the header.
    const Bytes file = tga({10, 4, 2, 24}, {0x83, 1, 2, 3, 0x03, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    ASSERT_EQ(load(file)->status, TGA_OK);
    // Starts at 18 because a shorter file fails at the header with a different status. From there
    // on, each cut leaves a packet missing or incomplete.
    for (size_t cut = 18; cut < file.size(); ++cut) {
        TgaPtr info = load(Bytes(file.begin(), file.begin() + cut));
        EXPECT_EQ(info->status, TGA_ERROR_READING_FILE) << "cut at " << cut;
        EXPECT_EQ(info->imageData, nullptr);
    }
}

TEST(Tga, PieceByPieceLoadingMatchesTheWholeLoader)
{
    const Bytes file = tga({2, 1, 2, 24, false, "xy"}, {3, 2, 1, 6, 5, 4});
    // Zeroed so that imageData starts out null, which the first tgaLoadImageData call below
    // depends on.
    sImageTGA info = {};
    ASSERT_TRUE(tgaLoadHeader(file.data(), file.size(), &info));
    EXPECT_EQ(info.width, 1);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.pixelDepth, 24);
    EXPECT_FALSE(tgaLoadImageData(file.data(), file.size(), &info)); // no buffer to fill yet
    Bytes buffer(6);
    // The record borrows the vector's memory, 1 * 2 * 3 = 6 bytes, so it must not be passed to
    // tgaDestroy.
    info.imageData = buffer.data();
    ASSERT_TRUE(tgaLoadImageData(file.data(), file.size(), &info));
    EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(tgaLoadImageData(file.data(), file.size() - 1, &info));
    // Swaps the rows in place, so the result is seen through `buffer`.
    tgaFlipImage(&info);
    EXPECT_EQ(buffer, (Bytes{4, 5, 6, 1, 2, 3}));
    EXPECT_FALSE(tgaLoadHeader(file.data(), 17, &info));
    // Destroying null must be harmless.
    tgaDestroy(nullptr);
}

TEST(Tga, FilesAreReadThroughTheFileUtilitiesAndDescrambled)
{
    char pattern[] = "/tmp/vantor-tga-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    Bytes file = tga({2, 1, 1, 24}, {3, 2, 1});
    // The same repeating 16-byte XOR that the file utilities undo while the director's switch is
    // on.
    for (size_t i = 0; i < file.size(); ++i)
        file[i] ^= CCFileUtils::sKey[i & 15];
    std::ofstream(dir + "/map.tga", std::ios::binary).write(reinterpret_cast<const char *>(file.data()), file.size());

    EXPECT_EQ(tgaLoad((dir + "/missing.tga").c_str()), nullptr);
    CCDirector::sharedDirector()->setNeedEncrypt(true);
    TgaPtr info(tgaLoad((dir + "/map.tga").c_str()), tgaDestroy);
    // Switched off before the assertions, so a failure there cannot leave descrambling on for
    // later tests.
    CCDirector::sharedDirector()->setNeedEncrypt(false);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->status, TGA_OK);
    EXPECT_EQ(pixels(info.get()), (Bytes{1, 2, 3}));
    std::filesystem::remove_all(dir);
}

} // namespace
