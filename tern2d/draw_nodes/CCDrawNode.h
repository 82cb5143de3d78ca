// A node that collects solid shapes (thick segments with round ends, filled polygons with an optional
// border) in one growing vertex buffer and draws them all with one GL draw call a frame. Shapes stay
// until clear(). Colours are straight (not premultiplied) alpha: the shader premultiplies them, and the
// node blends with (GL_ONE, GL_ONE_MINUS_SRC_ALPHA). Main (GL) thread only.
#pragma once

#include <GLES2/gl2.h>

#include "base_nodes/CCNode.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCDrawNode : public CCNode
{
public:
    CCDrawNode();
    // Frees the vertices and deletes the GL buffer and vertex array.
    virtual ~CCDrawNode();

    // Autoreleased, or null when init() fails.
    static CCDrawNode *create();
    // Room for 512 vertices, the GL buffer and vertex array; false (logged) when the shader is missing
    // or memory runs out.
    virtual bool init();
    // One draw call for every shape, uploading the vertices first when they changed.
    virtual void draw();

    // A line of half-width `radius` from `from` to `to` with half-disc caps: 18 vertices.
    void drawSegment(const CCPoint &from, const CCPoint &to, float radius, const ccColor4F &color);
    // A filled polygon through `count` points (at least 2), with a border band of 2 x borderWidth
    // centred on its edges when borderWidth > 0 and borderColor is not transparent; without a border
    // the fill reaches half a unit beyond the edges. 9 x count - 6 vertices. Points in counter-clockwise
    // order give inward-facing mitre offsets.
    void drawPolygon(const CCPoint *verts, unsigned int count, const ccColor4F &fillColor, float borderWidth,
                     const ccColor4F &borderColor);
    // Forgets every shape; the vertex array keeps its capacity.
    void clear();

protected:
    // Grows the vertex array (at least doubling it) until `count` more vertices fit. False (logged,
    // nothing changed) when the array cannot grow that far.
    bool ensureCapacity(unsigned int count);
    // Uploads the whole array when dirty, then draws every vertex as triangles.
    void render();

    GLuint m_uVao;
    GLuint m_uVbo;
    unsigned int m_uBufferCapacity; // vertices the array holds room for
    unsigned int m_nBufferCount;    // vertices in use
    ccV2F_C4B_T2F *m_pBuffer;       // owned; triangles, three vertices each
    ccBlendFunc m_sBlendFunc;
    bool m_bDirty; // the GL buffer is behind m_pBuffer
};

} // namespace tern2d
