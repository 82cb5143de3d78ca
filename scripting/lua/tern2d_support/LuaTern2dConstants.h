// Constant names of the script API that the engine spells only in their longer form, or not at all.
#pragma once

#include "particle_nodes/CCParticleSystem.h"
#include "textures/CCTexture2D.h"

namespace tern2d {

// Shorter names of the texture pixel formats (none for I8, AI88 and the PVRTC formats).
const int kTexture2DPixelFormat_RGBA8888 = kCCTexture2DPixelFormat_RGBA8888;
const int kTexture2DPixelFormat_RGB888 = kCCTexture2DPixelFormat_RGB888;
const int kTexture2DPixelFormat_RGB565 = kCCTexture2DPixelFormat_RGB565;
const int kTexture2DPixelFormat_A8 = kCCTexture2DPixelFormat_A8;
const int kTexture2DPixelFormat_RGBA4444 = kCCTexture2DPixelFormat_RGBA4444;
const int kTexture2DPixelFormat_RGB5A1 = kCCTexture2DPixelFormat_RGB5A1;
const int kTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_Default;

// Shorter names of two particle position types (none for the relative one).
const int kPositionTypeFree = kCCPositionTypeFree;
const int kPositionTypeGrouped = kCCPositionTypeGrouped;

namespace extension {

// The margins around a control button's title, in points: left and right, top and bottom.
const int CCControlButtonMarginLR = 8;
const int CCControlButtonMarginTB = 2;

} // namespace extension
} // namespace tern2d
