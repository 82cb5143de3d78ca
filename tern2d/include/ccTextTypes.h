// Text alignment of labels, text fields and text textures, and the font record handed to text rendering.
#pragma once

#include <string>

#include "cocoa/CCGeometry.h"
#include "include/ccTypes.h"

namespace tern2d {

// Fixed to int: alignments arrive as plain numbers from scripts, and unknown ones must be held to be refused.
enum CCTextAlignment : int
{
    kCCTextAlignmentLeft = 0,
    kCCTextAlignmentCenter = 1,
    kCCTextAlignmentRight = 2,
};

enum CCVerticalTextAlignment : int
{
    kCCVerticalTextAlignmentTop = 0,
    kCCVerticalTextAlignmentCenter = 1,
    kCCVerticalTextAlignmentBottom = 2,
};

// Shadow settings; the opacity reaches the rasteriser, which does not use it.
typedef struct _ccFontShadow
{
    bool m_shadowEnabled = false;
    CCSize m_shadowOffset;
    float m_shadowBlur = 0.0f;
    float m_shadowOpacity = 0.0f;
} ccFontShadow;

typedef struct _ccFontStroke
{
    bool m_strokeEnabled = false;
    ccColor3B m_strokeColor = {0, 0, 0};
    float m_strokeSize = 0.0f;
} ccFontStroke;

// Everything text rendering needs besides the text: sizes are in pixels when the record reaches a texture.
typedef struct _ccFontDefinition
{
    std::string m_fontName;
    int m_fontSize = 0;
    CCTextAlignment m_alignment = kCCTextAlignmentCenter;
    CCVerticalTextAlignment m_vertAlignment = kCCVerticalTextAlignmentTop;
    CCSize m_dimensions;
    ccColor3B m_fontFillColor = {255, 255, 255};
    ccFontShadow m_shadow;
    ccFontStroke m_stroke;
} ccFontDefinition;

} // namespace tern2d
