/*
 * Draws a fading ribbon behind a moving point. setPosition only stores the head position, and each
 * update then ages the recorded points, drops the dead ones, appends the head if it has moved far
 * enough and refreshes the vertex, colour and texture arrays that draw sends as one triangle
 * strip. The arrays run in parallel, oldest point first: one position and one life value per
 * point, but two vertices, one for each edge of the ribbon. initWithFade sizes them and must
 * succeed before the other methods are useful.
 */
#include "misc_nodes/CCMotionStreak.h"

#include "CCDirector.h"
#include "platform/CCCommon.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/CCPointExtension.h"
#include "support/CCVertex.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

namespace {

// Capacity is 60 points a second of fade; beyond this many the fade time is refused rather than
// allocated (about 18 minutes of fade, far past any visible ribbon).
const unsigned int kMaxStreakPoints = 65536;

} // namespace

CCMotionStreak::CCMotionStreak()
    : m_bFastMode(false)
    , m_bStartingPositionInitialized(false)
    , m_pTexture(nullptr)
    , m_tBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}
    , m_tPositionR(CCPointZero)
    , m_fStroke(0.0f)
    , m_fFadeDelta(0.0f)
    , m_fMinSeg(0.0f)
    , m_uMaxPoints(0)
    , m_uNuPoints(0)
    , m_uPreviousNuPoints(0)
{
}

CCMotionStreak::~CCMotionStreak()
{
    if (m_pTexture)
        m_pTexture->release();
}

CCMotionStreak *CCMotionStreak::create(float fade, float minSeg, float stroke, const ccColor3B &color,
                                       const char *path)
{
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage(path);
    if (!texture)
        CCLog("CCMotionStreak: cannot load \"%s\"; the streak has no texture and will not draw", path ? path : "");
    // A failed load still gives a streak: the null texture is passed on, and draw does nothing
    // until setTexture supplies one.
    return create(fade, minSeg, stroke, color, texture);
}

CCMotionStreak *CCMotionStreak::create(float fade, float minSeg, float stroke, const ccColor3B &color,
                                       CCTexture2D *texture)
{
    CCMotionStreak *streak = new CCMotionStreak();
    if (streak->initWithFade(fade, minSeg, stroke, color, texture)) {
        streak->autorelease();
        return streak;
    }
    // Initialisation can only fail before the texture is retained, so dropping the single
    // reference from new is enough.
    streak->release();
    return nullptr;
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float stroke, const ccColor3B &color,
                                  CCTexture2D *texture)
{
    // A fade that is not positive would size the point arrays from a negative or endless count.
    if (!(fade > 0.0f) || fade * 60.0f + 2.0f > static_cast<float>(kMaxStreakPoints)) {
        CCLog("CCMotionStreak: fade time %g refused (must be above 0 and at most %u points long)", fade,
              kMaxStreakPoints);
        return false;
    }

    // The node itself stays at the origin, because the recorded points are already in the parent's
    // space; moving the node as well would shift the whole ribbon.
    CCNode::setPosition(CCPointZero);
    setAnchorPoint(CCPointZero);
    ignoreAnchorPointForPosition(true);
    m_bStartingPositionInitialized = false;

    m_tPositionR = CCPointZero;
    m_bFastMode = true;
    // A minSeg of -1 means a fifth of the stroke. The value is then squared to compare with
    // squared distances: a stroke of 20 gives 4, stored as 16.
    m_fMinSeg = (minSeg == -1.0f) ? stroke / 5.0f : minSeg;
    m_fMinSeg *= m_fMinSeg;

    m_fStroke = stroke;
    // Life lost per second, so that a point goes from 1 to 0 in exactly the fade time.
    m_fFadeDelta = 1.0f / fade;

    // A fade of 0.5 gives 32 points, hence 64 vertices, 64 texture coordinates and 256 colour
    // bytes (two RGBA colours a point).
    m_uMaxPoints = static_cast<unsigned int>(fade * 60.0f) + 2;
    m_uNuPoints = 0;
    m_uPreviousNuPoints = 0;
    m_vPoints.assign(m_uMaxPoints, CCPointZero);
    m_vPointState.assign(m_uMaxPoints, 0.0f);
    m_vVertices.assign(m_uMaxPoints * 2, ccVertex2F{0, 0});
    m_vColors.assign(m_uMaxPoints * 8, 0);
    m_vTexCoords.assign(m_uMaxPoints * 2, tex2(0, 0));

    m_tBlendFunc.src = GL_SRC_ALPHA;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));

    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void CCMotionStreak::setPosition(const CCPoint &position)
{
    // Until this is set, update records nothing; otherwise the ribbon would start at the origin.
    m_bStartingPositionInitialized = true;
    m_tPositionR = position;
}

void CCMotionStreak::tintWithColor(ccColor3B colors)
{
    setColor(colors);
    // Recolours both vertices of every live point and leaves the fourth byte alone, since it holds
    // the point's fade.
    for (unsigned int i = 0; i < m_uNuPoints * 2; ++i) {
        m_vColors[i * 4] = colors.r;
        m_vColors[i * 4 + 1] = colors.g;
        m_vColors[i * 4 + 2] = colors.b;
    }
}

void CCMotionStreak::reset()
{
    // The head position is kept, so the next update starts a new ribbon there.
    m_uNuPoints = 0;
}

void CCMotionStreak::setTexture(CCTexture2D *texture)
{
    if (m_pTexture == texture)
        return;
    // Retained before the old texture is released, and either may be null.
    if (texture)
        texture->retain();
    if (m_pTexture)
        m_pTexture->release();
    m_pTexture = texture;
}

// Opacity is ignored because each point's alpha comes from its remaining life.
void CCMotionStreak::setOpacity(GLubyte) {}

GLubyte CCMotionStreak::getOpacity()
{
    return 0;
}

void CCMotionStreak::setOpacityModifyRGB(bool) {}

bool CCMotionStreak::isOpacityModifyRGB()
{
    return false;
}

void CCMotionStreak::update(float delta)
{
    if (!m_bStartingPositionInitialized)
        return;

    // From seconds to a share of life: with a fade of 2, a frame of 0.1 s takes 0.05 from each
    // point.
    delta *= m_fFadeDelta;

    // Fade every point; drop the dead ones and move the survivors down over the gaps.
    unsigned int mov = 0;
    for (unsigned int i = 0; i < m_uNuPoints; ++i) {
        m_vPointState[i] -= delta;
        if (m_vPointState[i] <= 0) {
            ++mov;
            continue;
        }
        const unsigned int newIdx = i - mov;
        // Vertices move along with their points because fast mode does not compute them again.
        // With two dead points at the front, point 2 moves to slot 0. Alpha is not copied, as it
        // is rewritten below for every survivor.
        if (mov > 0) {
            m_vPointState[newIdx] = m_vPointState[i];
            m_vPoints[newIdx] = m_vPoints[i];
            m_vVertices[newIdx * 2] = m_vVertices[i * 2];
            m_vVertices[newIdx * 2 + 1] = m_vVertices[i * 2 + 1];
            for (unsigned int c = 0; c < 3; ++c) {
                m_vColors[newIdx * 8 + c] = m_vColors[i * 8 + c];
                m_vColors[newIdx * 8 + 4 + c] = m_vColors[i * 8 + 4 + c];
            }
        }
        const GLubyte alpha = static_cast<GLubyte>(m_vPointState[newIdx] * 255.0f);
        m_vColors[newIdx * 8 + 3] = alpha;
        m_vColors[newIdx * 8 + 7] = alpha;
    }
    m_uNuPoints -= mov;

    // Record the head unless the arrays are full or it is too close to the last point (or, once there
    // are two, to the one before it: a point doubling back is not worth a segment).
    bool appendNewPoint = m_uNuPoints < m_uMaxPoints;
    if (appendNewPoint && m_uNuPoints > 0) {
        const bool nearLast = ccpDistanceSQ(m_vPoints[m_uNuPoints - 1], m_tPositionR) < m_fMinSeg;
        const bool nearPrevious =
            m_uNuPoints >= 2 && ccpDistanceSQ(m_vPoints[m_uNuPoints - 2], m_tPositionR) < m_fMinSeg * 2.0f;
        if (nearLast || nearPrevious)
            appendNewPoint = false;
    }

    if (appendNewPoint) {
        m_vPoints[m_uNuPoints] = m_tPositionR;
        m_vPointState[m_uNuPoints] = 1.0f;

        const unsigned int offset = m_uNuPoints * 8;
        const ccColor3B &color = getDisplayedColor();
        const GLubyte rgba[4] = {color.r, color.g, color.b, 255};
        for (unsigned int c = 0; c < 4; ++c) {
            m_vColors[offset + c] = rgba[c];
            m_vColors[offset + 4 + c] = rgba[c];
        }

        if (m_bFastMode) {
            // A lone point has no direction and gets no edges. The second point therefore computes
            // both pairs from index 0, and later points add only their own.
            if (m_uNuPoints > 1)
                ccVertexLineToPolygon(m_vPoints.data(), m_fStroke, m_vVertices.data(), m_uNuPoints, 1);
            else if (m_uNuPoints == 1)
                ccVertexLineToPolygon(m_vPoints.data(), m_fStroke, m_vVertices.data(), 0, 2);
        }
        ++m_uNuPoints;
    }

    if (!m_bFastMode)
        ccVertexLineToPolygon(m_vPoints.data(), m_fStroke, m_vVertices.data(), 0, m_uNuPoints);

    // The texture stretches along the whole ribbon: v runs from 0 at the oldest point.
    if (m_uNuPoints && m_uPreviousNuPoints != m_uNuPoints) {
        // The coordinates depend only on index and count, so they stay valid while the count is
        // unchanged, even if one point died and another was added. Four points get v = 0, 0.25,
        // 0.5 and 0.75.
        const float texDelta = 1.0f / m_uNuPoints;
        for (unsigned int i = 0; i < m_uNuPoints; ++i) {
            m_vTexCoords[i * 2] = tex2(0, texDelta * i);
            m_vTexCoords[i * 2 + 1] = tex2(1, texDelta * i);
        }
        m_uPreviousNuPoints = m_uNuPoints;
    }
}

void CCMotionStreak::draw()
{
    // A strip needs at least two points, that is four vertices.
    if (m_uNuPoints <= 1 || !m_pTexture || !m_pShaderProgram)
        return;

    ccGLEnable(m_eGLServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    ccGLBindTexture2D(m_pTexture->getName());

    // These pointers lead straight into the vectors, which must not be resized before glDrawArrays
    // has read them.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_vVertices.data());
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, m_vTexCoords.data());
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, m_vColors.data());

    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(m_uNuPoints * 2));
    ++g_uNumberOfDraws;
}

} // namespace tern2d
