// Value types shared by the drawing code: byte and float colours, vertices and quads, and the blend
// function.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>

#include "support/CCVertex.h"

namespace tern2d {

// Colour with three byte channels.
typedef struct _ccColor3B
{
    GLubyte r;
    GLubyte g;
    GLubyte b;
} ccColor3B;

static inline ccColor3B ccc3(const GLubyte r, const GLubyte g, const GLubyte b)
{
    ccColor3B c = {r, g, b};
    return c;
}

// Basic colours.
static const ccColor3B ccWHITE = {255, 255, 255};
static const ccColor3B ccYELLOW = {255, 255, 0};
static const ccColor3B ccBLUE = {0, 0, 255};
static const ccColor3B ccGREEN = {0, 255, 0};
static const ccColor3B ccRED = {255, 0, 0};
static const ccColor3B ccMAGENTA = {255, 0, 255};
static const ccColor3B ccBLACK = {0, 0, 0};
static const ccColor3B ccORANGE = {255, 127, 0};
static const ccColor3B ccGRAY = {166, 166, 166};

// Colour with four byte channels.
typedef struct _ccColor4B
{
    GLubyte r;
    GLubyte g;
    GLubyte b;
    GLubyte a;
} ccColor4B;

static inline ccColor4B ccc4(const GLubyte r, const GLubyte g, const GLubyte b, const GLubyte o)
{
    ccColor4B c = {r, g, b, o};
    return c;
}

// Colour with four float channels, each 0..1.
typedef struct _ccColor4F
{
    GLfloat r;
    GLfloat g;
    GLfloat b;
    GLfloat a;
} ccColor4F;

static inline ccColor4F ccc4f(const GLfloat r, const GLfloat g, const GLfloat b, const GLfloat a)
{
    ccColor4F c = {r, g, b, a};
    return c;
}

// Opaque: alpha 1.
static inline ccColor4F ccc4FFromccc3B(ccColor3B c)
{
    ccColor4F c4 = {c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f};
    return c4;
}

static inline ccColor4F ccc4FFromccc4B(ccColor4B c)
{
    ccColor4F c4 = {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
    return c4;
}

// Exact equality of all four channels.
static inline bool ccc4FEqual(ccColor4F a, ccColor4F b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A position in 3D.
typedef struct _ccVertex3F
{
    GLfloat x;
    GLfloat y;
    GLfloat z;
} ccVertex3F;

static inline ccVertex3F vertex3(const float x, const float y, const float z)
{
    ccVertex3F c = {x, y, z};
    return c;
}

// Texture coordinates.
typedef struct _ccTex2F
{
    GLfloat u;
    GLfloat v;
} ccTex2F;

static inline ccTex2F tex2(const float u, const float v)
{
    ccTex2F t = {u, v};
    return t;
}

// A point sprite: position, colour and size.
typedef struct _ccPointSprite
{
    ccVertex2F pos;
    ccColor4B color;
    GLfloat size;
} ccPointSprite;

// A 2D quad in the order top-left, top-right, bottom-left, bottom-right.
typedef struct _ccQuad2
{
    ccVertex2F tl;
    ccVertex2F tr;
    ccVertex2F bl;
    ccVertex2F br;
} ccQuad2;

// A 2D vertex with colour and texture coordinates (20 bytes).
typedef struct _ccV2F_C4B_T2F
{
    ccVertex2F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
} ccV2F_C4B_T2F;

// A 2D vertex with float colour and texture coordinates.
typedef struct _ccV2F_C4F_T2F
{
    ccVertex2F vertices;
    ccColor4F colors;
    ccTex2F texCoords;
} ccV2F_C4F_T2F;

// A 3D vertex with colour and texture coordinates (24 bytes). The GPU reads arrays of these with a
// stride of 24: position at 0, colour at 12, texture coordinates at 16.
typedef struct _ccV3F_C4B_T2F
{
    ccVertex3F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
} ccV3F_C4B_T2F;

// Four vertices in the order top-left, bottom-left, top-right, bottom-right (96 bytes): the order of a
// triangle strip, and the order the texture atlas's index pattern expects.
typedef struct _ccV3F_C4B_T2F_Quad
{
    ccV3F_C4B_T2F tl;
    ccV3F_C4B_T2F bl;
    ccV3F_C4B_T2F tr;
    ccV3F_C4B_T2F br;
} ccV3F_C4B_T2F_Quad;

// Four 2D vertices in the order bottom-left, bottom-right, top-left, top-right.
typedef struct _ccV2F_C4B_T2F_Quad
{
    ccV2F_C4B_T2F bl;
    ccV2F_C4B_T2F br;
    ccV2F_C4B_T2F tl;
    ccV2F_C4B_T2F tr;
} ccV2F_C4B_T2F_Quad;

// Four 2D vertices with float colours, bottom-left, bottom-right, top-left, top-right.
typedef struct _ccV2F_C4F_T2F_Quad
{
    ccV2F_C4F_T2F bl;
    ccV2F_C4F_T2F br;
    ccV2F_C4F_T2F tl;
    ccV2F_C4F_T2F tr;
} ccV2F_C4F_T2F_Quad;

// Texture coordinates of a quad's corners, bottom-left, bottom-right, top-left, top-right.
typedef struct _ccT2F_Quad
{
    ccTex2F bl;
    ccTex2F br;
    ccTex2F tl;
    ccTex2F tr;
} ccT2F_Quad;

// One frame of an animation: its texture coordinates, delay and size.
struct ccAnimationFrameData
{
    ccT2F_Quad texCoords;
    float delay;
    CCSize size;
};

// Quads are written straight into GPU buffers: the layout is part of the interface.
static_assert(sizeof(ccV2F_C4B_T2F) == 20, "ccV2F_C4B_T2F is 20 bytes");
static_assert(sizeof(ccV3F_C4B_T2F) == 24, "ccV3F_C4B_T2F is 24 bytes");
static_assert(offsetof(ccV3F_C4B_T2F, colors) == 12 && offsetof(ccV3F_C4B_T2F, texCoords) == 16,
              "ccV3F_C4B_T2F field offsets");
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96, "ccV3F_C4B_T2F_Quad is 96 bytes");

// Source and destination GL blend factors.
typedef struct _ccBlendFunc
{
    GLenum src;
    GLenum dst;
} ccBlendFunc;

} // namespace tern2d
