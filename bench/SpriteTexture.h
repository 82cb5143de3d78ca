// The sprites' texture of the benches that draw many sprites: 16 x 16 opaque pixels with a gradient.
#pragma once

#include <vector>

#include "platform/CCImage.h"
#include "textures/CCTexture2D.h"

namespace bench {

constexpr int kSpriteSide = 16;

// A texture the caller holds (one reference).
inline tern2d::CCTexture2D *gradientTexture()
{
    std::vector<unsigned char> rgba(kSpriteSide * kSpriteSide * 4);
    for (int i = 0; i < kSpriteSide * kSpriteSide; ++i) {
        rgba[i * 4 + 0] = static_cast<unsigned char>(i);
        rgba[i * 4 + 1] = static_cast<unsigned char>(255 - i);
        rgba[i * 4 + 2] = 128;
        rgba[i * 4 + 3] = 255;
    }
    tern2d::CCImage *image = new tern2d::CCImage();
    image->initWithImageData(rgba.data(), static_cast<int>(rgba.size()), tern2d::CCImage::kFmtRawData, kSpriteSide,
                             kSpriteSide, 8);
    tern2d::CCTexture2D *texture = new tern2d::CCTexture2D();
    texture->initWithImage(image);
    image->release();
    return texture;
}

} // namespace bench
