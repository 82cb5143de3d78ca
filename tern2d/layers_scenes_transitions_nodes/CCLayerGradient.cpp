/*
 * Colours a layer's four corners so that they blend between two colours along a direction vector.
 * The create functions and the shorter init overloads end in the three-argument initWithColor,
 * which stores the end colour, both opacities and the vector and gives the start colour to the
 * base layer. The setters for the end colour, opacities, vector and interpolation store a value
 * and call updateColor, which works out the corner colours afresh from the stored state.
 */
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"

#include <cmath>

#include "CCDirector.h"
#include "support/CCPointExtension.h"

namespace tern2d {

CCLayerGradient::CCLayerGradient()
    : m_endColor(ccBLACK)
    , m_cStartOpacity(0)
    , m_cEndOpacity(0)
    , m_AlongVector(CCPointZero)
    , m_bCompressedInterpolation(false)
{
}

CCLayerGradient::~CCLayerGradient() {}

CCLayerGradient *CCLayerGradient::create()
{
    CCLayerGradient *layer = new CCLayerGradient();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CCLayerGradient *CCLayerGradient::create(const ccColor4B &start, const ccColor4B &end)
{
    CCLayerGradient *layer = new CCLayerGradient();
    if (layer->initWithColor(start, end)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CCLayerGradient *CCLayerGradient::create(const ccColor4B &start, const ccColor4B &end, const CCPoint &vector)
{
    CCLayerGradient *layer = new CCLayerGradient();
    if (layer->initWithColor(start, end, vector)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CCLayerGradient::init()
{
    return initWithColor(ccc4(0, 0, 0, 255), ccc4(0, 0, 0, 255));
}

bool CCLayerGradient::initWithColor(const ccColor4B &start, const ccColor4B &end)
{
    return initWithColor(start, end, ccp(0, -1));
}

bool CCLayerGradient::initWithColor(const ccColor4B &start, const ccColor4B &end, const CCPoint &vector)
{
    // The gradient's fields are filled before the base init runs, so an updateColor made during
    // that call would already work with the final values.
    m_endColor.r = end.r;
    m_endColor.g = end.g;
    m_endColor.b = end.b;
    m_cEndOpacity = end.a;
    m_cStartOpacity = start.a;
    m_AlongVector = vector;
    m_bCompressedInterpolation = true;

    const CCSize &winSize = CCDirector::sharedDirector()->getWinSize();
    return CCLayerColor::initWithColor(ccc4(start.r, start.g, start.b, 255), winSize.width, winSize.height);
}

void CCLayerGradient::updateColor()
{
    // The base pass comes first because its result is what remains when the vector has zero
    // length; the early return also keeps a zero h out of the divisions below.
    CCLayerColor::updateColor();

    const float h = ccpLength(m_AlongVector);
    if (h == 0.0f) {
        return;
    }
    // A unit vector's |x| + |y| is at most the square root of 2, so with this c the weights below
    // stay between 0 and 1.
    const float c = sqrtf(2.0f);
    CCPoint u = ccp(m_AlongVector.x / h, m_AlongVector.y / h);
    if (m_bCompressedInterpolation) {
        // Stretches u until |x| + |y| equals c. For the vector (0, -1), u becomes (0, -1.414) and
        // t comes out as 0, 0, 1, 1; unstretched it would be about 0.146, 0.146, 0.854, 0.854.
        u = ccpMult(u, c / (fabsf(u.x) + fabsf(u.y)));
    }

    const float opacityf = m_cDisplayedOpacity / 255.0f;
    const ccColor4F S = {m_tDisplayedColor.r / 255.0f, m_tDisplayedColor.g / 255.0f, m_tDisplayedColor.b / 255.0f,
                         m_cStartOpacity * opacityf / 255.0f};
    const ccColor4F E = {m_endColor.r / 255.0f, m_endColor.g / 255.0f, m_endColor.b / 255.0f,
                         m_cEndOpacity * opacityf / 255.0f};

    // Corners in strip order: (0, 0), (width, 0), (0, height), (width, height).
    const float t[4] = {
        (c + u.x + u.y) / (2.0f * c),
        (c - u.x + u.y) / (2.0f * c),
        (c + u.x - u.y) / (2.0f * c),
        (c - u.x - u.y) / (2.0f * c),
    };
    // t is the share of the start colour: 1 gives S and 0 gives E.
    for (int i = 0; i < 4; ++i) {
        m_pSquareColors[i].r = E.r + (S.r - E.r) * t[i];
        m_pSquareColors[i].g = E.g + (S.g - E.g) * t[i];
        m_pSquareColors[i].b = E.b + (S.b - E.b) * t[i];
        m_pSquareColors[i].a = E.a + (S.a - E.a) * t[i];
    }
}

const ccColor3B &CCLayerGradient::getStartColor()
{
    // This is the colour set on the layer, while updateColor blends from the displayed colour, so
    // the two can differ.
    return m_tRealColor;
}

void CCLayerGradient::setStartColor(const ccColor3B &color)
{
    setColor(color);
}

const ccColor3B &CCLayerGradient::getEndColor()
{
    return m_endColor;
}

void CCLayerGradient::setEndColor(const ccColor3B &color)
{
    m_endColor = color;
    updateColor();
}

GLubyte CCLayerGradient::getStartOpacity()
{
    return m_cStartOpacity;
}

void CCLayerGradient::setStartOpacity(GLubyte opacity)
{
    m_cStartOpacity = opacity;
    updateColor();
}

GLubyte CCLayerGradient::getEndOpacity()
{
    return m_cEndOpacity;
}

void CCLayerGradient::setEndOpacity(GLubyte opacity)
{
    m_cEndOpacity = opacity;
    updateColor();
}

const CCPoint &CCLayerGradient::getVector()
{
    return m_AlongVector;
}

void CCLayerGradient::setVector(const CCPoint &vector)
{
    m_AlongVector = vector;
    updateColor();
}

void CCLayerGradient::setCompressedInterpolation(bool compressed)
{
    m_bCompressedInterpolation = compressed;
    updateColor();
}

bool CCLayerGradient::isCompressedInterpolation()
{
    return m_bCompressedInterpolation;
}

} // namespace tern2d
