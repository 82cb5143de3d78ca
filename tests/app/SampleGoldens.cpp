#include "SampleGoldens.h"

#include "support/ImageCompare.h"

#include <filesystem>

namespace samplegoldens {

host::RgbaImage reduced(const host::RgbaImage &frame)
{
    constexpr int kFactor = 4;
    host::RgbaImage out;
    out.width = frame.width / kFactor;
    out.height = frame.height / kFactor;
    out.pixels.resize(size_t(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < kFactor; ++dy)
                    for (int dx = 0; dx < kFactor; ++dx)
                        sum += frame.pixels[(size_t(y * kFactor + dy) * frame.width + x * kFactor + dx) * 4 + c];
                out.pixels[(size_t(y) * out.width + x) * 4 + c] = uint8_t((sum + kFactor * kFactor / 2) / (kFactor * kFactor));
            }
            out.pixels[(size_t(y) * out.width + x) * 4 + 3] = 255;
        }
    }
    return out;
}

std::string freshDirectory(const std::string &name)
{
    const std::filesystem::path dir = std::filesystem::path(testsupport::outputDir()) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

} // namespace samplegoldens
