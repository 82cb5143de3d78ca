/*
 * Writes images as PNG files, reads them back and checks that damaged input and failed writes are
 * reported without side effects; the last test covers the image comparison the others rely on. The
 * gradient helper supplies pixels whose channels differ, and the raw file bytes are used to cut a
 * good file short or to show that an old one survived. The files go to the tests' output
 * directory, under a name for each purpose.
 */
#include "image/PngFile.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using host::RgbaImage;

namespace {

// Both sides must be at least 2, because the red and green ramps divide by w - 1 and h - 1. At
// width 17, red at x = 1 is 255 / 16 = 15, and alpha falls from 255 to 239, so lost transparency
// would show.
RgbaImage gradient(int w, int h)
{
    RgbaImage img{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.pixels[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / (w - 1));
            p[1] = uint8_t(y * 255 / (h - 1));
            p[2] = uint8_t((x + y) & 0xff);
            p[3] = uint8_t(255 - x);
        }
    return img;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(PngFile, RoundTripKeepsEveryChannel)
{
    const std::string path = testsupport::outputDir() + "/roundtrip.png";
    RgbaImage original = gradient(17, 9);
    std::string error;
    ASSERT_TRUE(host::writePng(path, original, &error)) << error;
    RgbaImage back;
    ASSERT_TRUE(host::readPng(path, back, &error)) << error;
    EXPECT_TRUE(testsupport::imagesMatch(back, original, 0, "roundtrip"));
}

TEST(PngFile, TruncatedAndForeignFilesAreRefused)
{
    const std::string good = testsupport::outputDir() + "/whole.png";
    ASSERT_TRUE(host::writePng(good, gradient(32, 32)));
    const std::string bytes = readAll(good);

    struct Case { const char* name; std::string content; };
    // The signature is 8 bytes long. A cut at 20 falls inside the header chunk, after the width
    // and before the height.
    const Case cases[] = {
        {"empty", ""},
        {"signature only", bytes.substr(0, 8)},
        {"cut in the header", bytes.substr(0, 20)},
        {"cut in the data", bytes.substr(0, bytes.size() / 2)},
        {"not a png", "GIF89a this is not a PNG at all"},
    };
    for (const Case& c : cases) {
        const std::string path = testsupport::outputDir() + "/bad.png";
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // readPng() opens the file.
        std::ofstream(path, std::ios::binary) << c.content;
        RgbaImage out;
        std::string error;
        EXPECT_FALSE(host::readPng(path, out, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
    RgbaImage out;
    std::string error;
    EXPECT_FALSE(host::readPng(testsupport::outputDir() + "/does-not-exist.png", out, &error));
    EXPECT_NE(error.find("does-not-exist.png"), std::string::npos) << error;
}

TEST(PngFile, FailedWriteLeavesTheOldFile)
{
    const std::string path = testsupport::outputDir() + "/keep.png";
    ASSERT_TRUE(host::writePng(path, gradient(4, 4)));
    const std::string before = readAll(path);

    // A 4 x 4 image needs 64 bytes, and this buffer has 7.
    RgbaImage broken{4, 4, std::vector<uint8_t>(7)};  // wrong buffer size
    std::string error;
    EXPECT_FALSE(host::writePng(path, broken, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readAll(path), before);

    EXPECT_FALSE(host::writePng("/nonexistent-dir/x.png", gradient(4, 4), &error));
}

TEST(ImageCompare, ToleranceAndDiffOutput)
{
    RgbaImage a = gradient(8, 8);
    RgbaImage b = a;
    b.pixels[0] = uint8_t(b.pixels[0] + 3);
    // The changed byte goes from 0 to 3, so the tolerance is inclusive: 3 passes and 2 does not.
    EXPECT_TRUE(testsupport::imagesMatch(b, a, 3, "within"));
    auto result = testsupport::imagesMatch(b, a, 2, "beyond");
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("1 pixels differ"), std::string::npos) << result.message();
    RgbaImage diff;
    ASSERT_TRUE(host::readPng(testsupport::outputDir() + "/beyond.diff.png", diff));
    EXPECT_EQ(diff.pixels[0], 255);  // the differing pixel is marked red
    EXPECT_EQ(diff.pixels[1], 0);

    RgbaImage small = gradient(4, 8);
    // No pixel can differ by more than 255, so the refusal must come from the size.
    EXPECT_FALSE(testsupport::imagesMatch(small, a, 255, "size"));
}
