/*
 * Draws a sprite's image through a triangle fan whose points are fractions of the sprite's quad.
 * The points are the lasting state; the vertex buffer is derived from them and the quad, so
 * UpdateFan runs after a point is added and after the overridden methods that change the quad.
 * draw then sends the buffer as it stands, or leaves the work to the base class when there are too
 * few points.
 */
#include "FanSprite.h"

#include <GLES2/gl2.h>

#include "CCDirector.h"
#include "platform/CCCommon.h"
#include "shaders/CCGLProgram.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

CCFanSprite::CCFanSprite() : m_pFanVertices(new ccV3F_C4B_T2F[kMaxFanPoints]()) {}

CCFanSprite *CCFanSprite::create(const char *file)
{
    if (!file) {
        CCLog("CCFanSprite::create: the file name is null");
        return nullptr;
    }
    CCFanSprite *sprite = new CCFanSprite();
    // The new object holds one reference: release destroys it on failure, while autorelease hands
    // it to the pool on success.
    if (!sprite->initWithFile(file)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

CCFanSprite *CCFanSprite::create()
{
    CCFanSprite *sprite = new CCFanSprite();
    if (!sprite->init()) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void CCFanSprite::AddFanPoint(const CCPoint *point)
{
    if (!point) {
        CCLog("CCFanSprite::AddFanPoint: the point is null; ignored");
        return;
    }
    // The buffer has a fixed size and UpdateFan writes one vertex per point, so a longer list
    // would write past its end.
    if (m_fanPoints.size() >= kMaxFanPoints) {
        CCLog("CCFanSprite::AddFanPoint: already %u fan points; point (%g, %g) refused", kMaxFanPoints,
              static_cast<double>(point->x), static_cast<double>(point->y));
        return;
    }
    m_fanPoints.push_back(*point);
    UpdateFan();
}

void CCFanSprite::ClearFanList()
{
    // The old vertices stay in the buffer but no longer count, since the number of points decides
    // how many are current.
    m_fanPoints.clear();
}

void CCFanSprite::Copy(CCFanSprite *other)
{
    if (!other) {
        return;
    }
    // A copy from itself appends the points it had when the copy began.
    const std::vector<CCPoint> points = other->m_fanPoints;
    for (const CCPoint &point : points) {
        // Checked here as well so that a full list logs one line, not one for each point left.
        // With 98 points held and 5 to copy, two are added and the line reports 3 refused.
        if (m_fanPoints.size() >= kMaxFanPoints) {
            CCLog("CCFanSprite::Copy: already %u fan points; the remaining %u refused", kMaxFanPoints,
                  static_cast<unsigned int>(points.size() - (&point - points.data())));
            return;
        }
        AddFanPoint(&point);
    }
}

void CCFanSprite::ParsePt(CCPoint point, ccV3F_C4B_T2F *vertex)
{
    if (!vertex) {
        return;
    }
    // The quad is axis-aligned: x and u follow the bottom edge, y and v the left edge.
    const ccV3F_C4B_T2F &bl = m_sQuad.bl;
    const ccV3F_C4B_T2F &br = m_sQuad.br;
    const ccV3F_C4B_T2F &tl = m_sQuad.tl;
    // Linear interpolation without clamping: with edges at 10 and 110, a point.x of 0.25 gives 35,
    // and values outside 0 to 1 land beyond the quad.
    vertex->vertices.x = bl.vertices.x + point.x * (br.vertices.x - bl.vertices.x);
    vertex->vertices.y = bl.vertices.y + point.y * (tl.vertices.y - bl.vertices.y);
    vertex->vertices.z = bl.vertices.z;
    // Every vertex takes the bottom left corner's colour, so differing corner colours do not blend
    // across the fan.
    vertex->colors = bl.colors;
    vertex->texCoords.u = bl.texCoords.u + point.x * (br.texCoords.u - bl.texCoords.u);
    vertex->texCoords.v = bl.texCoords.v + point.y * (tl.texCoords.v - bl.texCoords.v);
}

void CCFanSprite::UpdateFan()
{
    // The constructor allocates the buffer before any base initialisation can call back here.
    if (!m_pFanVertices) {
        return;
    }
    for (size_t i = 0; i < m_fanPoints.size(); ++i) {
        ParsePt(m_fanPoints[i], &m_pFanVertices[i]);
    }
}

void CCFanSprite::setTextureRect(const CCRect &rect, bool rotated, const CCSize &untrimmedSize)
{
    // The base call goes first because UpdateFan reads the quad it leaves behind.
    CCSprite::setTextureRect(rect, rotated, untrimmedSize);
    UpdateFan();
}

void CCFanSprite::setTextureCoords(const CCRect &rect)
{
    CCSprite::setTextureCoords(rect);
    UpdateFan();
}

void CCFanSprite::updateTransform()
{
    // Read before the base call, so a flag reset in there cannot hide the need to rebuild.
    const bool wasDirty = isDirty();
    CCSprite::updateTransform();
    if (wasDirty) {
        UpdateFan();
    }
}

void CCFanSprite::draw()
{
    if (m_fanPoints.size() < 3) {
        CCSprite::draw();
        return;
    }
    if (!m_pShaderProgram) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    ccGLBindTexture2D(m_pobTexture ? m_pobTexture->getName() : 0);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);

    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    const ccV3F_C4B_T2F *vertices = m_pFanVertices.get();
    // The three attributes are interleaved in one client-side array, so each pointer starts at its
    // own field of the first vertex and advances by a whole vertex. They are plain memory
    // addresses, which requires that no array buffer is bound.
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride, &vertices[0].vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].texCoords);
    // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, &vertices[0].colors);
    // Each triangle joins the first point to two neighbouring ones, so n points give n - 2
    // triangles: 5 points draw 3.
    glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(m_fanPoints.size()));
    ++g_uNumberOfDraws;
}
