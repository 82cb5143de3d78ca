/*
 * Draws a rectangle of one colour over the layer's content size, from vertex and colour arrays
 * held in the object. Size changes go through setContentSize, which moves the corners, and colour
 * changes go through the setters, which let the base class work out the displayed values before
 * updateColor copies them to the corners. draw only reads those arrays, so a change to the
 * displayed fields shows once updateColor has run.
 */
#include "layers_scenes_transitions_nodes/CCLayerColor.h"

#include <GLES2/gl2.h>

#include "CCDirector.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"

namespace tern2d {

CCLayerColor::CCLayerColor()
{
    // Factories replace this with source-alpha blending in initWithColor.
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    for (int i = 0; i < 4; ++i) {
        m_pSquareVertices[i].x = 0.0f;
        m_pSquareVertices[i].y = 0.0f;
        m_pSquareColors[i] = ccc4f(0, 0, 0, 0);
    }
}

CCLayerColor::~CCLayerColor() {}

CCLayerColor *CCLayerColor::create()
{
    CCLayerColor *layer = new CCLayerColor();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CCLayerColor *CCLayerColor::create(const ccColor4B &color, float width, float height)
{
    CCLayerColor *layer = new CCLayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CCLayerColor *CCLayerColor::create(const ccColor4B &color)
{
    CCLayerColor *layer = new CCLayerColor();
    if (layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CCLayerColor::init()
{
    const CCSize &winSize = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(ccc4(0, 0, 0, 0), winSize.width, winSize.height);
}

bool CCLayerColor::initWithColor(const ccColor4B &color, float width, float height)
{
    // Calls the plain layer's init, not CCLayerRGBA's, so the cascade flags keep their current
    // values; the colour and opacity are set below.
    if (!CCLayer::init()) {
        return false;
    }
    m_tBlendFunc.src = GL_SRC_ALPHA;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;

    m_tDisplayedColor.r = m_tRealColor.r = color.r;
    m_tDisplayedColor.g = m_tRealColor.g = color.g;
    m_tDisplayedColor.b = m_tRealColor.b = color.b;
    m_cDisplayedOpacity = m_cRealOpacity = color.a;

    // setContentSize writes only the coordinates that depend on the size, so the others, such as
    // corner 1's y, must be zero beforehand.
    for (int i = 0; i < 4; ++i) {
        m_pSquareVertices[i].x = 0.0f;
        m_pSquareVertices[i].y = 0.0f;
    }
    updateColor();
    setContentSize(CCSize(width, height));
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
    return true;
}

bool CCLayerColor::initWithColor(const ccColor4B &color)
{
    const CCSize &winSize = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(color, winSize.width, winSize.height);
}

ccBlendFunc CCLayerColor::getBlendFunc()
{
    return m_tBlendFunc;
}

void CCLayerColor::setBlendFunc(ccBlendFunc blendFunc)
{
    m_tBlendFunc = blendFunc;
}

void CCLayerColor::setContentSize(const CCSize &size)
{
    // For a 100 x 50 layer the corners become (0, 0), (100, 0), (0, 50) and (100, 50).
    m_pSquareVertices[1].x = size.width;
    m_pSquareVertices[2].y = size.height;
    m_pSquareVertices[3].x = size.width;
    m_pSquareVertices[3].y = size.height;
    CCLayerRGBA::setContentSize(size);
}

void CCLayerColor::changeWidthAndHeight(GLfloat width, GLfloat height)
{
    setContentSize(CCSize(width, height));
}

void CCLayerColor::changeWidth(GLfloat width)
{
    setContentSize(CCSize(width, m_obContentSize.height));
}

void CCLayerColor::changeHeight(GLfloat height)
{
    setContentSize(CCSize(m_obContentSize.width, height));
}

void CCLayerColor::setColor(const ccColor3B &color)
{
    // The base setter must come first, because updateColor reads the displayed colour it leaves
    // behind, already scaled by the parent when cascading is on.
    CCLayerRGBA::setColor(color);
    updateColor();
}

void CCLayerColor::setOpacity(GLubyte opacity)
{
    CCLayerRGBA::setOpacity(opacity);
    updateColor();
}

void CCLayerColor::updateColor()
{
    for (int i = 0; i < 4; ++i) {
        // Bytes become floats from 0 to 1, so opacity 128 gives about 0.502. The colour is not
        // multiplied by the opacity; the source-alpha blending chosen in initWithColor does that.
        m_pSquareColors[i].r = m_tDisplayedColor.r / 255.0f;
        m_pSquareColors[i].g = m_tDisplayedColor.g / 255.0f;
        m_pSquareColors[i].b = m_tDisplayedColor.b / 255.0f;
        m_pSquareColors[i].a = m_cDisplayedOpacity / 255.0f;
    }
}

void CCLayerColor::draw()
{
    if (!m_pShaderProgram) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    // Both pointers refer to this object's own memory, so no buffer may be bound to
    // GL_ARRAY_BUFFER here, or GL would read them as offsets into it. Stride 0 means tightly
    // packed elements.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pSquareVertices);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, m_pSquareColors);

    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    // The strip forms triangles from corners 0, 1, 2 and 1, 2, 3, which share the diagonal between
    // 1 and 2; another corner order would not fill the rectangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++g_uNumberOfDraws;
}

} // namespace tern2d
