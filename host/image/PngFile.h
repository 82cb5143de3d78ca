#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// 8-bit RGBA pixels, top row first, no row padding.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
};

// Reads any PNG (palette, grey, 16-bit and interlaced are converted) into 8-bit RGBA.
// Returns false and sets `error` on a missing, truncated or malformed file.
bool readPng(const std::string& path, RgbaImage& out, std::string* error = nullptr);

// Writes RGBA8 as PNG through a temporary file renamed into place, so a failed write leaves any
// existing file untouched. Returns false and sets `error` on failure.
bool writePng(const std::string& path, const RgbaImage& image, std::string* error = nullptr);

} // namespace host
