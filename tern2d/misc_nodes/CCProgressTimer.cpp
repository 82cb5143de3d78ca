/*
 * Builds and draws the vertex list for a partly shown sprite. setPercentage clamps the value and
 * has updateProgress lay out the vertices for the current type; draw later sends them to GL with
 * the sprite's texture and blend function. Shapes are worked out in alpha space, then mapped
 * through the sprite's quad to positions and texture coordinates. An empty list means nothing is
 * laid out: setSprite, setType and setReverseProgress empty it, draw then shows nothing, and the
 * next update builds it again at the size it needs.
 */
#include "misc_nodes/CCProgressTimer.h"

#include <cfloat>
#include <utility>

#include "CCDirector.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCPointExtension.h"
#include "textures/CCTexture2D.h"

namespace tern2d {

namespace {

// Corners of alpha space as bit pairs: forward reads (bit 2i+1, bit 2i), reverse (bit 7-2i, bit 6-2i).
const char kProgressTextureCoords = 0x4b;

const int kVerticesPerBarStrip = 4;

} // namespace

// The null sprite and zero percentage must be in place before initWithSprite, because setSprite
// releases whatever sprite is held and setPercentage compares with the stored value.
CCProgressTimer::CCProgressTimer()
    : m_eType(kCCProgressTimerTypeRadial)
    , m_fPercentage(0.0f)
    , m_pSprite(nullptr)
    , m_tMidpoint(0, 0)
    , m_tBarChangeRate(0, 0)
    , m_bReverseDirection(false)
    , m_tLaidOutMidpoint(0, 0)
{
}

CCProgressTimer::~CCProgressTimer()
{
    if (m_pSprite)
        m_pSprite->release();
}

CCProgressTimer *CCProgressTimer::create(CCSprite *sprite)
{
    CCProgressTimer *timer = new CCProgressTimer();
    if (timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    timer->release();
    return nullptr;
}

// Returns true even for a null sprite. It leaves the percentage at 0 and the vertices empty, so
// nothing shows until setPercentage lays them out.
bool CCProgressTimer::initWithSprite(CCSprite *sprite)
{
    setPercentage(0.0f);
    freeVertexData();
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_eType = kCCProgressTimerTypeRadial;
    m_bReverseDirection = false;
    setMidpoint(CCPoint(0.5f, 0.5f));
    setBarChangeRate(CCPoint(1, 1));
    setSprite(sprite);
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

void CCProgressTimer::setPercentage(float percentage)
{
    // The argument is compared before clamping: with 100 stored, passing 100 returns here, while
    // 150 goes on and lays out 100 again.
    if (m_fPercentage == percentage)
        return;
    m_fPercentage = clampf(percentage, 0, 100);
    updateProgress();
}

void CCProgressTimer::setSprite(CCSprite *sprite)
{
    if (m_pSprite == sprite)
        return;
    if (sprite)
        sprite->retain();
    if (m_pSprite)
        m_pSprite->release();
    m_pSprite = sprite;
    // Without a sprite there is no size to take: the old one stays.
    if (m_pSprite)
        setContentSize(m_pSprite->getContentSize());
    freeVertexData();
}

void CCProgressTimer::setType(CCProgressTimerType type)
{
    if (type == m_eType)
        return;
    // updateBar sizes the list only when it is empty, so three vertices left over from a radial
    // timer would be too few for the four a bar writes.
    freeVertexData();
    m_eType = type;
}

void CCProgressTimer::setReverseProgress(bool reverse)
{
    if (m_bReverseDirection == reverse)
        return;
    m_bReverseDirection = reverse;
    // A reversed bar has eight vertices instead of four, and a reversed fan passes the corners in
    // another order, so the old layout cannot be reused.
    freeVertexData();
}

void CCProgressTimer::setMidpoint(CCPoint point)
{
    m_tMidpoint = ccpClamp(point, CCPointZero, CCPoint(1, 1));
}

void CCProgressTimer::setColor(const ccColor3B &color)
{
    if (!m_pSprite)
        return;
    m_pSprite->setColor(color);
    updateColor();
}

void CCProgressTimer::setOpacity(GLubyte opacity)
{
    if (!m_pSprite)
        return;
    m_pSprite->setOpacity(opacity);
    updateColor();
}

const ccColor3B &CCProgressTimer::getColor() const
{
    return m_pSprite ? m_pSprite->getColor() : m_tRealColor;
}

GLubyte CCProgressTimer::getOpacity() const
{
    return m_pSprite ? m_pSprite->getOpacity() : m_cRealOpacity;
}

void CCProgressTimer::freeVertexData()
{
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
    std::vector<ccV2F_C4B_T2F>().swap(m_vVertexData);
}

// ---- Alpha space ---------------------------------------------------------------------------------------------

ccTex2F CCProgressTimer::textureCoordFromAlphaPoint(CCPoint alpha)
{
    if (!m_pSprite)
        return tex2(0, 0);
    const ccV3F_C4B_T2F_Quad quad = m_pSprite->getQuad();
    const CCPoint min(quad.bl.texCoords.u, quad.bl.texCoords.v);
    const CCPoint max(quad.tr.texCoords.u, quad.tr.texCoords.v);
    // A rotated frame is stored turned by 90 degrees: alpha x runs along v.
    if (m_pSprite->isTextureRectRotated())
        std::swap(alpha.x, alpha.y);
    // Blends linearly between the frame's bottom-left and top-right corners: with u running from
    // 0.2 to 0.6, an alpha x of 0.25 gives 0.2 * 0.75 + 0.6 * 0.25 = 0.3.
    return tex2(min.x * (1.f - alpha.x) + max.x * alpha.x, min.y * (1.f - alpha.y) + max.y * alpha.y);
}

ccVertex2F CCProgressTimer::vertexFromAlphaPoint(CCPoint alpha)
{
    ccVertex2F result = {0, 0};
    if (!m_pSprite)
        return result;
    const ccV3F_C4B_T2F_Quad quad = m_pSprite->getQuad();
    const CCPoint min(quad.bl.vertices.x, quad.bl.vertices.y);
    const CCPoint max(quad.tr.vertices.x, quad.tr.vertices.y);
    result.x = min.x * (1.f - alpha.x) + max.x * alpha.x;
    result.y = min.y * (1.f - alpha.y) + max.y * alpha.y;
    return result;
}

CCPoint CCProgressTimer::boundaryTexCoord(char index)
{
    if (index < 0 || index > 3)
        return CCPointZero;
    if (m_bReverseDirection)
        return CCPoint((kProgressTextureCoords >> (7 - (index << 1))) & 1,
                       (kProgressTextureCoords >> (7 - ((index << 1) + 1))) & 1);
    // Index 1 reads bits 3 and 2, which are 1 and 0: the bottom-right corner (1, 0).
    return CCPoint((kProgressTextureCoords >> ((index << 1) + 1)) & 1, (kProgressTextureCoords >> (index << 1)) & 1);
}

void CCProgressTimer::setVertexFromAlphaPoint(int index, CCPoint alpha)
{
    m_vVertexData[index].texCoords = textureCoordFromAlphaPoint(alpha);
    m_vVertexData[index].vertices = vertexFromAlphaPoint(alpha);
}

// ---- Vertices ------------------------------------------------------------------------------------------------

void CCProgressTimer::updateProgress()
{
    switch (m_eType) {
    case kCCProgressTimerTypeRadial:
        updateRadial();
        break;
    case kCCProgressTimerTypeBar:
        updateBar();
        break;
    default:
        break;
    }
}

void CCProgressTimer::updateColor()
{
    if (!m_pSprite || m_vVertexData.empty())
        return;
    // The top-left colour goes to the whole list, so a sprite with differently coloured corners
    // still shows in a single colour.
    const ccColor4B color = m_pSprite->getQuad().tl.colors;
    for (ccV2F_C4B_T2F &vertex : m_vVertexData)
        vertex.colors = color;
}

void CCProgressTimer::updateRadial()
{
    if (!m_pSprite)
        return;

    const float alpha = m_fPercentage / 100.f;
    // The rotation is counter-clockwise, so a forward sweep turns by the remainder: 25 percent
    // gives 270 degrees, which points to 3 o'clock.
    const float angle = 6.2831855f * (m_bReverseDirection ? alpha : 1.0f - alpha);

    // 12 o'clock, turned counter-clockwise by `angle`: forward therefore sweeps clockwise.
    const CCPoint topMid(m_tMidpoint.x, 1.f);
    const CCPoint percentagePt = ccpRotateByAngle(topMid, m_tMidpoint, angle);

    int index = 0;
    CCPoint hit = CCPointZero;
    // At both ends the ray points straight up and cannot tell an empty sweep from a full one, so
    // the edge is set by hand. Index 0 gives one triangle without area; index 4 takes in all four
    // corners.
    if (alpha == 0.f) {
        hit = topMid;
        index = 0;
    } else if (alpha == 1.f) {
        hit = topMid;
        index = 4;
    } else {
        // Where the ray from the midpoint through percentagePt leaves the square. The top edge is
        // split at 12 o'clock into edge 0 (right half) and edge 4 (left half).
        float min_t = FLT_MAX;
        for (int i = 0; i <= 4; ++i) {
            // Edge i runs from corner i back to the corner before it.
            CCPoint edgePtA = boundaryTexCoord(static_cast<char>(i % 4));
            CCPoint edgePtB = boundaryTexCoord(static_cast<char>((i + 3) % 4));
            if (i == 0)
                edgePtB = topMid;
            else if (i == 4)
                edgePtA = topMid;

            float s = 0, t = 0;
            if (ccpLineIntersect(edgePtA, edgePtB, m_tMidpoint, percentagePt, &s, &t)) {
                // Edges 0 and 4 lie on one line, so s has to tell which half was hit. The other
                // edges need no such test: the midpoint is clamped to the square, and the nearest
                // line ahead of it is the edge the ray leaves through.
                if ((i == 0 || i == 4) && !(0.f <= s && s <= 1.f))
                    continue;
                // A negative t lies behind the midpoint. On a tie, when the ray passes through a
                // corner, the earlier edge stays and the corner serves as the hit point itself.
                if (t >= 0.f && t < min_t) {
                    min_t = t;
                    index = i;
                }
            }
        }
        // A ray that meets no edge (a midpoint on the square's border pointing out of it) ends where
        // it starts rather than at the largest float along it.
        if (min_t == FLT_MAX)
            min_t = 0;
        hit = ccpAdd(m_tMidpoint, ccpMult(ccpSub(percentagePt, m_tMidpoint), min_t));
    }

    // The midpoint, 12 o'clock, every corner passed, and the hit point.
    bool sameIndexCount = true;
    // With a central midpoint, 25 percent forward hits the right edge, index 1, and gives four
    // vertices: the midpoint, 12 o'clock, corner (1, 1) and the hit at (1, 0.5).
    const size_t count = static_cast<size_t>(index) + 3;
    // While the sweep stays on one edge the list is kept and just its last vertex moves. Reaching
    // another edge changes the number of corners, so everything is laid out again.
    if (m_vVertexData.size() != count) {
        sameIndexCount = false;
        freeVertexData();
    }
    if (m_vVertexData.empty())
        m_vVertexData.resize(count);
    // Newly added vertices are zeroed, hence fully transparent, until this copies the sprite's
    // colour into them.
    updateColor();

    // The fan's first vertices hang on the midpoint too: a moved midpoint lays them out again.
    if (!sameIndexCount || !m_tLaidOutMidpoint.equals(m_tMidpoint)) {
        setVertexFromAlphaPoint(0, m_tMidpoint);
        setVertexFromAlphaPoint(1, topMid);
        for (int i = 0; i < index; ++i)
            setVertexFromAlphaPoint(i + 2, boundaryTexCoord(static_cast<char>(i)));
        m_tLaidOutMidpoint = m_tMidpoint;
    }
    setVertexFromAlphaPoint(static_cast<int>(count) - 1, hit);
}

void CCProgressTimer::updateBar()
{
    if (!m_pSprite)
        return;

    const float alpha = m_fPercentage / 100.0f;
    // Half the bar's size on each axis. At 40 percent with a rate of (1, 0) it is (0.2, 0.5): the
    // width follows the percentage and the height stays full.
    const CCPoint alphaOffset = ccpMult(CCPoint(1.0f * (1.0f - m_tBarChangeRate.x) + alpha * m_tBarChangeRate.x,
                                                1.0f * (1.0f - m_tBarChangeRate.y) + alpha * m_tBarChangeRate.y),
                                        0.5f);
    CCPoint min = ccpSub(m_tMidpoint, alphaOffset);
    CCPoint max = ccpAdd(m_tMidpoint, alphaOffset);

    // A box that would leave the square slides back inside it instead of shrinking.
    if (min.x < 0.f) {
        // With that half size and a midpoint of (0, 0), x runs from -0.2 to 0.2 and slides to 0 to
        // 0.4, so the bar grows rightwards from the left edge at its full width.
        max.x += -min.x;
        min.x = 0.f;
    }
    if (max.x > 1.f) {
        min.x -= max.x - 1.f;
        max.x = 1.f;
    }
    if (min.y < 0.f) {
        max.y += -min.y;
        min.y = 0.f;
    }
    if (max.y > 1.f) {
        min.y -= max.y - 1.f;
        max.y = 1.f;
    }

    if (!m_bReverseDirection) {
        if (m_vVertexData.empty())
            m_vVertexData.resize(kVerticesPerBarStrip);
        setVertexFromAlphaPoint(0, CCPoint(min.x, max.y));
        setVertexFromAlphaPoint(1, CCPoint(min.x, min.y));
        setVertexFromAlphaPoint(2, CCPoint(max.x, max.y));
        setVertexFromAlphaPoint(3, CCPoint(max.x, min.y));
    } else {
        // Two strips: from the left edge of the sprite to the bar's left side, and from the bar's
        // right side to the right edge.
        if (m_vVertexData.empty()) {
            // Vertices 0, 1, 6 and 7 sit on the sprite's outer edges and are written once per
            // build; 2 to 5 follow the bar on each update.
            m_vVertexData.resize(2 * kVerticesPerBarStrip);
            setVertexFromAlphaPoint(0, CCPoint(0, 1));
            setVertexFromAlphaPoint(1, CCPoint(0, 0));
            setVertexFromAlphaPoint(6, CCPoint(1, 1));
            setVertexFromAlphaPoint(7, CCPoint(1, 0));
        }
        setVertexFromAlphaPoint(2, CCPoint(min.x, max.y));
        setVertexFromAlphaPoint(3, CCPoint(min.x, min.y));
        setVertexFromAlphaPoint(4, CCPoint(max.x, max.y));
        setVertexFromAlphaPoint(5, CCPoint(max.x, min.y));
    }
    updateColor();
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CCProgressTimer::draw()
{
    if (m_vVertexData.empty() || !m_pSprite || !m_pShaderProgram)
        return;
    CCTexture2D *texture = m_pSprite->getTexture();
    if (!texture)
        return;

    ccGLEnable(m_eGLServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();

    const ccBlendFunc blend = m_pSprite->getBlendFunc();
    ccGLBlendFunc(blend.src, blend.dst);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    ccGLBindTexture2D(texture->getName());

    const GLsizei stride = sizeof(ccV2F_C4B_T2F);
    const ccV2F_C4B_T2F *data = m_vVertexData.data();
    // The attribute pointers lead straight into the interleaved list, which GL reads during
    // glDrawArrays, so the list must not change size before then.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride, &data->vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride, &data->texCoords);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, &data->colors);

    const GLsizei count = static_cast<GLsizei>(m_vVertexData.size());
    if (m_eType == kCCProgressTimerTypeRadial) {
        glDrawArrays(GL_TRIANGLE_FAN, 0, count);
        ++g_uNumberOfDraws;
    } else if (m_eType == kCCProgressTimerTypeBar) {
        if (!m_bReverseDirection) {
            glDrawArrays(GL_TRIANGLE_STRIP, 0, kVerticesPerBarStrip);
            ++g_uNumberOfDraws;
        } else {
            // Two separate calls, because a single strip of eight vertices would also draw
            // triangles across the bar between the two parts.
            glDrawArrays(GL_TRIANGLE_STRIP, 0, kVerticesPerBarStrip);
            glDrawArrays(GL_TRIANGLE_STRIP, kVerticesPerBarStrip, kVerticesPerBarStrip);
            g_uNumberOfDraws += 2;
        }
    }
}

} // namespace tern2d
