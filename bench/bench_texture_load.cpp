// Loading a 1024 x 1024 PNG into a texture (read, decode, premultiply, upload) against libpng's own
// decode of the same file into RGBA. The "ratio" counter of the texture benchmark is texture load /
// plain decode, both timed in the same run.
#include <benchmark/benchmark.h>

#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "gl/GLSurface.h"
#include "image/PngFile.h"
#include "platform/CCImage.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

namespace {

const int kSide = 1024;

// A picture that compresses like artwork: smooth gradients, a translucent band, some noise.
const std::string &pngPath()
{
    static const std::string path = [] {
        host::RgbaImage image{kSide, kSide, std::vector<uint8_t>(size_t(kSide) * kSide * 4)};
        uint32_t seed = 12345;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                seed = seed * 1664525u + 1013904223u;
                uint8_t *p = &image.pixels[(size_t(y) * kSide + x) * 4];
                p[0] = uint8_t(x / 4);
                p[1] = uint8_t(y / 4);
                p[2] = uint8_t(((x ^ y) & 0x3f) + ((seed >> 24) & 0x0f));
                p[3] = (y / 64) % 2 ? 255 : uint8_t(128 + x / 8);
            }
        }
        std::string file = "/tmp/vantor-bench-texture-" + std::to_string(getpid()) + ".png";
        if (!host::writePng(file, image))
            std::abort();
        return file;
    }();
    return path;
}

// libpng's simplified API straight into an RGBA buffer: the decode alone.
double decodeOnceNs()
{
    auto begin = std::chrono::steady_clock::now();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, pngPath().c_str()))
        std::abort();
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        std::abort();
    benchmark::DoNotOptimize(pixels.data());
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
}

double loadTextureOnceNs()
{
    auto begin = std::chrono::steady_clock::now();
    CCImage *image = new CCImage();
    if (!image->initWithImageFile(pngPath().c_str()))
        std::abort();
    CCTexture2D *texture = new CCTexture2D();
    if (!texture->initWithImage(image))
        std::abort();
    image->release();
    texture->release();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
}

void BM_LibpngDecode(benchmark::State &state)
{
    for (auto _ : state)
        decodeOnceNs();
}
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);

void BM_PngIntoTexture(benchmark::State &state)
{
    host::SurfaceConfig config;
    config.width = 16;
    config.height = 16;
    auto surface = host::createSurface(config, /*headless=*/true);
    if (!surface) {
        state.SkipWithError("no headless GL context");
        return;
    }
    ccGLInvalidateStateCache();

    double textureNs = 0, decodeNs = 0;
    for (auto _ : state) {
        textureNs += loadTextureOnceNs();
        state.PauseTiming();
        decodeNs += decodeOnceNs();
        state.ResumeTiming();
    }
    state.counters["ratio"] = decodeNs > 0 ? textureNs / decodeNs : 0;
}
BENCHMARK(BM_PngIntoTexture)->Unit(benchmark::kMillisecond);

} // namespace
