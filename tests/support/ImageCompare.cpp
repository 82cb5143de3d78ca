/*
 * Compares rendered images with stored goldens and leaves pictures behind to explain a failure.
 * matchesGolden loads the expected image and hands over to imagesMatch, which compares pixel by
 * pixel; in update mode it writes the golden instead. Goldens live under the fixtures directory,
 * failure pictures under outputDir().
 */
#include "support/ImageCompare.h"

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <sstream>

namespace testsupport {
namespace {

// Flattens a golden's relative path into one file name: "ui/main menu.png" becomes
// "ui_main_menu.png", so no subfolder is needed in the output directory.
std::string sanitize(std::string name)
{
    for (char& c : name)
        if (c == '/' || c == ' ')
            c = '_';
    return name;
}

} // namespace

host::RgbaImage captureSurface(const host::GLSurface& surface)
{
    host::RgbaImage image;
    image.width = surface.width();
    image.height = surface.height();
    image.pixels = surface.readPixels();
    return image;
}

const uint8_t* pixelFromBottom(const host::RgbaImage& image, int x, int y)
{
    // Rows are stored top first, four bytes a pixel: at height 64, y = 0 is row 63. The pointer
    // goes into the image's own buffer and lasts only as long as that does.
    return &image.pixels[(static_cast<size_t>(image.height - 1 - y) * image.width + x) * 4];
}

std::string fixturePath(const std::string& relative)
{
    return std::string(VANTOR_FIXTURES_DIR) + "/" + relative;
}

std::string outputDir()
{
    const char* env = std::getenv("VANTOR_TEST_OUTPUT");
    // An empty variable counts as unset.
    std::string dir = env && *env ? env : VANTOR_TEST_OUTPUT_DIR;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

bool updatingGoldens()
{
    const char* update = std::getenv("VANTOR_UPDATE_GOLDENS");
    return update && std::string(update) == "1";
}

::testing::AssertionResult imagesMatch(const host::RgbaImage& actual, const host::RgbaImage& expected,
                                       int tolerance, const std::string& name)
{
    // Sizes must agree before the loop below, which uses the same offsets into both images.
    if (actual.width != expected.width || actual.height != expected.height) {
        host::writePng(outputDir() + "/" + sanitize(name) + ".actual.png", actual);
        return ::testing::AssertionFailure() << name << ": size " << actual.width << "x" << actual.height
                                             << " differs from expected " << expected.width << "x"
                                             << expected.height;
    }
    host::RgbaImage diff{actual.width, actual.height, std::vector<uint8_t>(actual.pixels.size())};
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < actual.pixels.size(); i += 4) {
        // A pixel is judged by its worst channel, alpha included, not by a sum: differences of 2,
        // 3, 0 and 0 give 3, which fails a tolerance of 2 and passes 3.
        int pixelWorst = 0;
        for (int c = 0; c < 4; ++c)
            pixelWorst = std::max(pixelWorst, std::abs(int(actual.pixels[i + c]) - int(expected.pixels[i + c])));
        worst = std::max(worst, pixelWorst);
        if (pixelWorst > tolerance) {
            ++differing;
            // Differing pixels turn pure red; the others show the expected image at a quarter of
            // its brightness (200 becomes 50), so the red stands out in context.
            diff.pixels[i] = 255;
            diff.pixels[i + 1] = diff.pixels[i + 2] = 0;
        } else {
            for (int c = 0; c < 3; ++c)
                diff.pixels[i + c] = expected.pixels[i + c] / 4;
        }
        // Opaque throughout, so that differences in transparent areas can be seen too.
        diff.pixels[i + 3] = 255;
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    const std::string base = outputDir() + "/" + sanitize(name);
    host::writePng(base + ".actual.png", actual);
    host::writePng(base + ".diff.png", diff);
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ by more than "
                                         << tolerance << " (worst " << worst << "); see " << base
                                         << ".actual.png and " << base << ".diff.png";
}

::testing::AssertionResult matchesGolden(const host::RgbaImage& actual, const std::string& golden,
                                         int tolerance)
{
    const std::string path = fixturePath(golden);
    // Nothing is compared in this mode: the rendered image replaces the golden, and the check
    // fails only if writing does.
    if (updatingGoldens()) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::string error;
        if (!host::writePng(path, actual, &error))
            return ::testing::AssertionFailure() << "could not write golden " << path << ": " << error;
        return ::testing::AssertionSuccess();
    }
    host::RgbaImage expected;
    std::string error;
    if (!host::readPng(path, expected, &error)) {
        // The rendered image is kept even without a readable golden, so it can be looked at.
        host::writePng(outputDir() + "/" + sanitize(golden) + ".actual.png", actual);
        return ::testing::AssertionFailure() << "golden " << path << " unreadable: " << error;
    }
    return imagesMatch(actual, expected, tolerance, golden);
}

} // namespace testsupport
