#pragma once

#include "gl/GLSurface.h"
#include "image/PngFile.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace testsupport {

// A current GLES 2.0 context on a new offscreen RGBA8/D24/S8 surface of width x height pixels, its
// viewport spanning it; null when there is none (the caller fails its test).
std::unique_ptr<host::GLSurface> makeCurrentHeadlessSurface(int width, int height);

// A test with a current GLES 2.0 context on an offscreen RGBA8/D24/S8 surface.
// Subclasses may change kWidth/kHeight by overriding surfaceSize().
class HeadlessGLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    virtual std::pair<int, int> surfaceSize() const { return {64, 64}; }

    host::GLSurface& surface() { return *surface_; }
    // The whole colour buffer, top row first.
    host::RgbaImage capture() const;
    // One pixel in top-left-origin coordinates.
    std::array<uint8_t, 4> pixelAt(int x, int y) const;

private:
    std::unique_ptr<host::GLSurface> surface_;
};

} // namespace testsupport
