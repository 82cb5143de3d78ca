/*
 * Draws equal-sized cells of one texture as quads of a texture atlas, tinted through a colour
 * uniform. initWithTileFile loads the image and passes it to initWithTexture, which builds the
 * atlas, derives blending and premultiplication from the texture, counts the cells and picks the
 * shader. draw then works from those fields and returns early while the atlas, texture or program
 * is missing. The colour as given is kept apart from the one multiplied by opacity, so a later
 * opacity change starts again from the full value.
 */
#include "base_nodes/CCAtlasNode.h"

#include <climits>

#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

namespace {

// Whole cells of `cell` in `length`; 0 when the length is not a usable size (a content scale factor of
// 0 makes it infinite).
unsigned int cellsIn(float length, unsigned int cell)
{
    // 100 / 32 = 3.125 gives 3 cells; the part left over is dropped. The negated comparison also
    // catches NaN, which fails every ordered comparison, and values too large for an unsigned int
    // are turned away because casting them is undefined.
    const float cells = length / cell;
    if (!(cells >= 0.0f) || cells >= static_cast<float>(UINT_MAX))
        return 0;
    return static_cast<unsigned int>(cells);
}

} // namespace

CCAtlasNode::CCAtlasNode()
    : m_uItemsPerRow(0)
    , m_uItemsPerColumn(0)
    , m_uItemWidth(0)
    , m_uItemHeight(0)
    , m_tColorUnmodified(ccWHITE)
    , m_pTextureAtlas(nullptr)
    , m_bIsOpacityModifyRGB(false)
    , m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
    , m_uQuadsToDraw(0)
    , m_nUniformColor(0)
    , m_bIgnoreContentScaleFactor(false)
{
}

CCAtlasNode::~CCAtlasNode()
{
    CC_SAFE_RELEASE(m_pTextureAtlas);
}

CCAtlasNode *CCAtlasNode::create(const char *tile, unsigned int tileWidth, unsigned int tileHeight,
                                 unsigned int items)
{
    CCAtlasNode *node = new CCAtlasNode();
    if (node->initWithTileFile(tile, tileWidth, tileHeight, items)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool CCAtlasNode::initWithTileFile(const char *tile, unsigned int tileWidth, unsigned int tileHeight,
                                   unsigned int items)
{
    if (!tile) {
        CCLog("CCAtlasNode::initWithTileFile: no file given");
        return false;
    }
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage(tile);
    if (!texture) {
        CCLog("CCAtlasNode::initWithTileFile: cannot load \"%s\"", tile);
        return false;
    }
    return initWithTexture(texture, tileWidth, tileHeight, items);
}

bool CCAtlasNode::initWithTexture(CCTexture2D *texture, unsigned int tileWidth, unsigned int tileHeight,
                                  unsigned int items)
{
    // The grid and the blend function are read from the texture, and a zero cell has no grid: such a
    // node would only ever draw nothing, so it is refused instead.
    if (!texture) {
        CCLog("CCAtlasNode::initWithTexture: no texture given");
        return false;
    }
    if (tileWidth == 0 || tileHeight == 0) {
        CCLog("CCAtlasNode::initWithTexture: cell size %u x %u is empty", tileWidth, tileHeight);
        return false;
    }

    m_uItemWidth = tileWidth;
    m_uItemHeight = tileHeight;
    m_tColorUnmodified = ccWHITE;
    m_bIsOpacityModifyRGB = true;
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;

    // The new atlas replaces the old one only after it has initialised, so a failure leaves
    // m_pTextureAtlas as it was. The reference from new becomes the node's own, hence no retain.
    CCTextureAtlas *atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(texture, items)) {
        CCLog("CCAtlasNode::initWithTexture: no atlas for %u items", items);
        atlas->release();
        return false;
    }
    CC_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = atlas;

    // These three read the texture through getTexture, so they must follow the assignment of the
    // atlas.
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    m_uQuadsToDraw = items;

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_uColor));
    // GL answers -1 for a uniform it cannot find, and the same value stands in when there is no
    // program to ask.
    m_nUniformColor = m_pShaderProgram ? glGetUniformLocation(m_pShaderProgram->getProgram(), "u_color") : -1;
    return true;
}

void CCAtlasNode::calculateMaxItems()
{
    CCTexture2D *texture = getTexture();
    if (!texture || m_uItemWidth == 0 || m_uItemHeight == 0) {
        m_uItemsPerRow = m_uItemsPerColumn = 0;
        return;
    }
    // The cell size has to be in the same unit as the size chosen here. A 256 x 128 texture with
    // 32 x 32 cells gives 8 cells per row and 4 per column.
    const CCSize size = m_bIgnoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    m_uItemsPerColumn = cellsIn(size.height, m_uItemHeight);
    m_uItemsPerRow = cellsIn(size.width, m_uItemWidth);
}

void CCAtlasNode::updateAtlasValues()
{
}

void CCAtlasNode::draw()
{
    if (!m_pTextureAtlas || !m_pTextureAtlas->getTexture() || !m_pShaderProgram)
        return;

    ccGLEnable(m_eGLServerState);
    // GL writes uniforms to the program in use, so this comes before the uniform calls below.
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();

    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);

    GLfloat colors[4] = {m_tDisplayedColor.r / 255.0f, m_tDisplayedColor.g / 255.0f, m_tDisplayedColor.b / 255.0f,
                         m_cDisplayedOpacity / 255.0f};
    m_pShaderProgram->setUniformLocationWith4fv(m_nUniformColor, colors, 1);

    m_pTextureAtlas->drawNumberOfQuads(m_uQuadsToDraw, 0);
}

// ---- Colour and opacity ---------------------------------------------------------------------------------

void CCAtlasNode::setColor(const ccColor3B &color)
{
    m_tColorUnmodified = color;
    ccColor3B modified = color;
    if (m_bIsOpacityModifyRGB) {
        // The product is computed as int, so it cannot overflow a byte before the division: 200 at
        // opacity 128 gives 25600 / 255 = 100, with the fraction dropped.
        modified.r = static_cast<GLubyte>(color.r * m_cDisplayedOpacity / 255);
        modified.g = static_cast<GLubyte>(color.g * m_cDisplayedOpacity / 255);
        modified.b = static_cast<GLubyte>(color.b * m_cDisplayedOpacity / 255);
    }
    CCNodeRGBA::setColor(modified);
}

const ccColor3B &CCAtlasNode::getColor()
{
    if (m_bIsOpacityModifyRGB)
        return m_tColorUnmodified;
    return CCNodeRGBA::getColor();
}

void CCAtlasNode::setOpacity(GLubyte opacity)
{
    // Must run before setColor, which multiplies by m_cDisplayedOpacity.
    CCNodeRGBA::setOpacity(opacity);
    // The premultiplied colour follows the new opacity.
    if (m_bIsOpacityModifyRGB)
        setColor(m_tColorUnmodified);
}

void CCAtlasNode::setOpacityModifyRGB(bool value)
{
    // A copy: getColor may answer the very field that setColor writes.
    const ccColor3B oldColor = getColor();
    // Changed before setColor, which reads the flag to decide whether to multiply by the opacity.
    m_bIsOpacityModifyRGB = value;
    setColor(oldColor);
}

// ---- Texture ------------------------------------------------------------------------------------------------

CCTexture2D *CCAtlasNode::getTexture()
{
    return m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr;
}

void CCAtlasNode::setTexture(CCTexture2D *texture)
{
    if (!m_pTextureAtlas) {
        CCLog("CCAtlasNode::setTexture: the node has no atlas yet");
        return;
    }
    m_pTextureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

void CCAtlasNode::setTextureAtlas(CCTextureAtlas *textureAtlas)
{
    // Retaining first keeps the atlas alive when the one already held is passed in again.
    CC_SAFE_RETAIN(textureAtlas);
    CC_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = textureAtlas;
}

void CCAtlasNode::updateBlendFunc()
{
    CCTexture2D *texture = getTexture();
    // Straight alpha has to be multiplied into the colour by the blend unit, hence GL_SRC_ALPHA as
    // the source factor; premultiplied colour already carries it.
    if (texture && !texture->hasPremultipliedAlpha()) {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

void CCAtlasNode::updateOpacityModifyRGB()
{
    // Without a texture the flag stays as it was.
    if (CCTexture2D *texture = getTexture())
        m_bIsOpacityModifyRGB = texture->hasPremultipliedAlpha();
}

} // namespace tern2d
