#include "draw_nodes/CCDrawNode.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/CCGLCalls.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/CCPointExtension.h"

namespace tern2d {

namespace {

const unsigned int kInitialCapacity = 512;

// Times 255, truncated toward zero; out-of-range and NaN components are clamped first, since a float
// outside a byte's range has no defined conversion.
GLubyte toByte(float component)
{
    const float value = component * 255.0f;
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<GLubyte>(value);
}

ccColor4B toColor4B(const ccColor4F &c)
{
    return ccc4(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
}

ccV2F_C4B_T2F vertex(const CCPoint &position, const ccColor4B &color, const CCPoint &texCoords)
{
    ccV2F_C4B_T2F v;
    v.vertices.x = position.x;
    v.vertices.y = position.y;
    v.colors = color;
    v.texCoords = tex2(texCoords.x, texCoords.y);
    return v;
}

} // namespace

CCDrawNode::CCDrawNode()
    : m_uVao(0)
    , m_uVbo(0)
    , m_uBufferCapacity(0)
    , m_nBufferCount(0)
    , m_pBuffer(nullptr)
    , m_sBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
    , m_bDirty(false)
{
}

CCDrawNode::~CCDrawNode()
{
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    if (m_uVbo)
        glDeleteBuffers(1, &m_uVbo);
    // Unbound through the state cache first, so it does not keep a name GL may hand out again.
    ccGLBindVAO(0);
    if (m_uVao)
        gl::deleteVertexArrays(1, &m_uVao);
    m_uVbo = 0;
    m_uVao = 0;
}

CCDrawNode *CCDrawNode::create()
{
    CCDrawNode *node = new CCDrawNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    node->release();
    return nullptr;
}

bool CCDrawNode::init()
{
    m_sBlendFunc.src = GL_ONE;
    m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;

    CCGLProgram *program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionLengthTextureColor);
    if (!program) {
        CCLog("CCDrawNode: the shader \"%s\" is missing", kCCShader_PositionLengthTextureColor);
        return false;
    }
    setShaderProgram(program);

    if (!ensureCapacity(kInitialCapacity))
        return false;

    gl::genVertexArrays(1, &m_uVao);
    ccGLBindVAO(m_uVao);

    glGenBuffers(1, &m_uVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_uVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(ccV2F_C4B_T2F) * m_uBufferCapacity, m_pBuffer, GL_STREAM_DRAW);

    const GLsizei stride = sizeof(ccV2F_C4B_T2F);
    gl::enableVertexAttribArray(kCCVertexAttrib_Position);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void *>(offsetof(ccV2F_C4B_T2F, vertices)));
    gl::enableVertexAttribArray(kCCVertexAttrib_Color);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void *>(offsetof(ccV2F_C4B_T2F, colors)));
    gl::enableVertexAttribArray(kCCVertexAttrib_TexCoords);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void *>(offsetof(ccV2F_C4B_T2F, texCoords)));

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ccGLBindVAO(0);

    m_bDirty = true;
    return true;
}

bool CCDrawNode::ensureCapacity(unsigned int count)
{
    const uint64_t needed = static_cast<uint64_t>(m_nBufferCount) + count;
    if (needed <= m_uBufferCapacity)
        return true;
    // glDrawArrays takes a signed vertex count.
    if (needed > static_cast<uint64_t>(INT_MAX)) {
        CCLog("CCDrawNode: %llu vertices are more than one node can draw; the shape is dropped",
              static_cast<unsigned long long>(needed));
        return false;
    }
    uint64_t capacity = m_uBufferCapacity + std::max<uint64_t>(m_uBufferCapacity, count);
    capacity = std::min<uint64_t>(capacity, INT_MAX);
    void *grown = std::realloc(m_pBuffer, static_cast<size_t>(capacity) * sizeof(ccV2F_C4B_T2F));
    if (!grown) {
        CCLog("CCDrawNode: no memory for %llu vertices; the shape is dropped", static_cast<unsigned long long>(capacity));
        return false;
    }
    m_pBuffer = static_cast<ccV2F_C4B_T2F *>(grown);
    // The whole array is uploaded, so the unused tail is kept defined.
    std::memset(m_pBuffer + m_uBufferCapacity, 0, (capacity - m_uBufferCapacity) * sizeof(ccV2F_C4B_T2F));
    m_uBufferCapacity = static_cast<unsigned int>(capacity);
    return true;
}

void CCDrawNode::render()
{
    if (m_bDirty) {
        glBindBuffer(GL_ARRAY_BUFFER, m_uVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(ccV2F_C4B_T2F) * m_uBufferCapacity, m_pBuffer, GL_STREAM_DRAW);
        m_bDirty = false;
    }
    ccGLBindVAO(m_uVao);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_nBufferCount));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++g_uNumberOfDraws;
}

void CCDrawNode::draw()
{
    ccGLEnable(static_cast<ccGLServerState>(m_eGLServerState));
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    render();
}

void CCDrawNode::drawSegment(const CCPoint &from, const CCPoint &to, float radius, const ccColor4F &color)
{
    const unsigned int vertexCount = 18;
    if (!ensureCapacity(vertexCount))
        return;

    const CCPoint n = ccpNormalize(ccpPerp(ccpSub(to, from)));
    const CCPoint t = ccpPerp(n);
    const CCPoint nw = ccpMult(n, radius);
    const CCPoint tw = ccpMult(t, radius);

    // A, B close the cap beyond `to`, G, H the cap beyond `from`; C to F bound the body. The texture
    // coordinates place each corner on the unit square around the centre line, so the shader's
    // unit-circle test rounds the caps.
    const ccColor4B rgba = toColor4B(color);
    const ccV2F_C4B_T2F a = vertex(ccpSub(to, ccpAdd(nw, tw)), rgba, ccpNeg(ccpAdd(n, t)));
    const ccV2F_C4B_T2F b = vertex(ccpAdd(to, ccpSub(nw, tw)), rgba, ccpSub(n, t));
    const ccV2F_C4B_T2F c = vertex(ccpSub(to, nw), rgba, ccpNeg(n));
    const ccV2F_C4B_T2F d = vertex(ccpAdd(to, nw), rgba, n);
    const ccV2F_C4B_T2F e = vertex(ccpSub(from, nw), rgba, ccpNeg(n));
    const ccV2F_C4B_T2F f = vertex(ccpAdd(from, nw), rgba, n);
    const ccV2F_C4B_T2F g = vertex(ccpSub(from, ccpSub(nw, tw)), rgba, ccpSub(t, n));
    const ccV2F_C4B_T2F h = vertex(ccpAdd(from, ccpAdd(nw, tw)), rgba, ccpAdd(n, t));

    const ccV2F_C4B_T2F triangles[vertexCount] = {a, b, c, d, b, c, d, e, c, d, e, f, g, e, f, g, h, f};
    std::memcpy(m_pBuffer + m_nBufferCount, triangles, sizeof(triangles));
    m_nBufferCount += vertexCount;
    m_bDirty = true;
}

void CCDrawNode::drawPolygon(const CCPoint *verts, unsigned int count, const ccColor4F &fillColor, float borderWidth,
                             const ccColor4F &borderColor)
{
    // Fewer than two points have no edge, and the vertex count 9 x count - 6 would go negative.
    if (!verts || count < 2) {
        if (verts)
            CCLog("CCDrawNode::drawPolygon: needs at least 2 points, got %u; nothing is drawn", count);
        else
            CCLog("CCDrawNode::drawPolygon: needs at least 2 points, got a null array; nothing is drawn");
        return;
    }
    const uint64_t wanted = 9ull * count - 6;
    if (wanted > static_cast<uint64_t>(INT_MAX)) {
        CCLog("CCDrawNode::drawPolygon: %u points are more than one node can draw; nothing is drawn", count);
        return;
    }
    if (!ensureCapacity(static_cast<unsigned int>(wanted)))
        return;
    const unsigned int vertexCount = static_cast<unsigned int>(wanted);

    // Per point: the mitre vector (moving the point by d times it moves both adjacent edges by d along
    // their normals) and the normal of the edge that starts there. Normals point to the left of each
    // edge: inward for counter-clockwise points.
    struct Extrude
    {
        CCPoint offset;
        CCPoint n;
    };
    std::vector<Extrude> extrude(count);
    for (unsigned int i = 0; i < count; ++i) {
        const CCPoint v0 = verts[(i + count - 1) % count];
        const CCPoint v1 = verts[i];
        const CCPoint v2 = verts[(i + 1) % count];
        const CCPoint n1 = ccpNormalize(ccpPerp(ccpSub(v1, v0)));
        const CCPoint n2 = ccpNormalize(ccpPerp(ccpSub(v2, v1)));
        const double denominator = ccpDot(n1, n2) + 1.0;
        // Where an edge turns straight back (every point of a two-point polygon) the two normals
        // cancel and the mitre has no direction: the point stays where it is instead of becoming NaN.
        const CCPoint offset =
            denominator == 0.0 ? CCPoint() : ccpMult(ccpAdd(n1, n2), static_cast<float>(1.0 / denominator));
        extrude[i] = {offset, n2};
    }

    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    const ccColor4B fill = toColor4B(fillColor);
    const CCPoint zero;
    ccV2F_C4B_T2F *cursor = m_pBuffer + m_nBufferCount;

    // A fan from the first point, pulled in half a unit when there is no border to cover its rim.
    const float inset = outline ? 0.0f : 0.5f;
    for (unsigned int i = 0; i + 2 < count; ++i) {
        *cursor++ = vertex(ccpSub(verts[0], ccpMult(extrude[0].offset, inset)), fill, zero);
        *cursor++ = vertex(ccpSub(verts[i + 1], ccpMult(extrude[i + 1].offset, inset)), fill, zero);
        *cursor++ = vertex(ccpSub(verts[i + 2], ccpMult(extrude[i + 2].offset, inset)), fill, zero);
    }

    // A band along every edge: the border of half-width borderWidth, or else a half-unit fringe in
    // the fill colour.
    const float w = outline ? borderWidth : 0.5f;
    const ccColor4B band = outline ? toColor4B(borderColor) : fill;
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int j = (i + 1) % count;
        const CCPoint n = extrude[i].n;
        const CCPoint innerTex = outline ? ccpNeg(n) : zero;
        const CCPoint inner0 = ccpSub(verts[i], ccpMult(extrude[i].offset, w));
        const CCPoint inner1 = ccpSub(verts[j], ccpMult(extrude[j].offset, w));
        const CCPoint outer0 = ccpAdd(verts[i], ccpMult(extrude[i].offset, w));
        const CCPoint outer1 = ccpAdd(verts[j], ccpMult(extrude[j].offset, w));
        *cursor++ = vertex(inner0, band, innerTex);
        *cursor++ = vertex(inner1, band, innerTex);
        *cursor++ = vertex(outer1, band, n);
        *cursor++ = vertex(inner0, band, innerTex);
        *cursor++ = vertex(outer0, band, n);
        *cursor++ = vertex(outer1, band, n);
    }

    m_nBufferCount += vertexCount;
    m_bDirty = true;
}

void CCDrawNode::clear()
{
    m_nBufferCount = 0;
    m_bDirty = true;
}

} // namespace tern2d
