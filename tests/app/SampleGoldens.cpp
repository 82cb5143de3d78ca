/*
 * Shrinks captured frames by averaging square blocks of pixels, and recreates scratch directories
 * on disk; the two functions share no state.
 */
#include "SampleGoldens.h"

#include "support/ImageCompare.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace samplegoldens {

host::RgbaImage reduced(const host::RgbaImage &frame)
{
    constexpr int kFactor = 4;
    host::RgbaImage out;
    // Integer division drops a partial block at the right or bottom edge: a width of 322 gives 80,
    // and the last 2 columns count nowhere.
    out.width = frame.width / kFactor;
    out.height = frame.height / kFactor;
    out.pixels.resize(size_t(out.width) * out.height * 4);
    // A window test reduces a capture several times a second while the game runs beside it: the sums go
    // along rows, through pointers.
    std::vector<int> sums(size_t(out.width) * 3);
    for (int y = 0; y < out.height; ++y) {
        // One row of sums serves every block row, so it must be cleared before each.
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < kFactor; ++dy) {
            // Each input row is located afresh from the full frame width, because the loops below
            // stop short of any leftover columns.
            const uint8_t *in = frame.pixels.data() + size_t(y * kFactor + dy) * frame.width * 4;
            for (int x = 0; x < out.width; ++x) {
                int *sum = sums.data() + x * 3;
                for (int dx = 0; dx < kFactor; ++dx, in += 4) {
                    sum[0] += in[0];
                    sum[1] += in[1];
                    sum[2] += in[2];
                }
            }
        }
        uint8_t *row = out.pixels.data() + size_t(y) * out.width * 4;
        for (int x = 0; x < out.width; ++x) {
            // Adding 8 before dividing by 16 rounds to nearest: a sum of 24 gives 2, not 1. The
            // largest sum, 4080, gives 255, so the cast never overflows.
            for (int c = 0; c < 3; ++c)
                row[x * 4 + c] = uint8_t((sums[x * 3 + c] + kFactor * kFactor / 2) / (kFactor * kFactor));
            row[x * 4 + 3] = 255;
        }
    }
    return out;
}

std::string freshDirectory(const std::string &name)
{
    const std::filesystem::path dir = std::filesystem::path(testsupport::outputDir()) / name;
    // A missing directory is no error here; a failed removal throws, so no test runs on stale
    // files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

} // namespace samplegoldens
