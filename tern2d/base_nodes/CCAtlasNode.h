// The base node of everything that draws a run of equal-sized cells cut from one texture laid out as a
// grid: it owns the texture atlas its subclasses fill, knows the grid geometry and draws the quads with
// its colour as a shader uniform. Main thread only.
#pragma once

#include <GLES2/gl2.h>

#include "base_nodes/CCNodeRGBA.h"
#include "include/CCProtocols.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCTexture2D;
class CCTextureAtlas;

class CCAtlasNode : public CCNodeRGBA, public CCTextureProtocol
{
public:
    CCAtlasNode();
    // Releases the texture atlas.
    virtual ~CCAtlasNode();

    // The image through the texture cache; autoreleased, or null when the image cannot be loaded or the
    // cell size is 0.
    static CCAtlasNode *create(const char *tile, unsigned int tileWidth, unsigned int tileHeight, unsigned int items);

    bool initWithTileFile(const char *tile, unsigned int tileWidth, unsigned int tileHeight, unsigned int items);
    // A cell size in points (pixels when content scaling is ignored) and an atlas of `items` quads, all of
    // them drawn. False, with a log line, for a null texture or a zero cell size.
    bool initWithTexture(CCTexture2D *texture, unsigned int tileWidth, unsigned int tileHeight, unsigned int items);

    virtual CCTextureAtlas *getTextureAtlas() { return m_pTextureAtlas; }
    // Retains the new atlas, releases the old one.
    virtual void setTextureAtlas(CCTextureAtlas *textureAtlas);
    virtual ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    virtual void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    virtual unsigned int getQuadsToDraw() { return m_uQuadsToDraw; }
    virtual void setQuadsToDraw(unsigned int quadsToDraw) { m_uQuadsToDraw = quadsToDraw; }
    // Subclasses rewrite the atlas quads from their content; nothing here.
    virtual void updateAtlasValues();
    // The atlas's texture; null when there is no atlas.
    virtual CCTexture2D *getTexture() override;
    // Hands the texture to the atlas; a texture without premultiplied alpha switches blending to
    // (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) and opacity-modifies-RGB follows the texture's flag.
    virtual void setTexture(CCTexture2D *texture) override;

    // Draws the first quads-to-draw quads with the displayed colour and opacity as the colour uniform.
    // Nothing without an atlas, a texture or a program.
    virtual void draw() override;

    // With opacity-modifies-RGB the colour kept by the node is the given one times the displayed opacity
    // / 255, while getColor answers the colour as given.
    virtual void setColor(const ccColor3B &color) override;
    virtual const ccColor3B &getColor() override;
    virtual void setOpacity(GLubyte opacity) override;
    virtual void setOpacityModifyRGB(bool value) override;
    virtual bool isOpacityModifyRGB() override { return m_bIsOpacityModifyRGB; }

    // Only stores the flag: grid counts already computed stay as they are.
    void setIgnoreContentScaleFactor(bool ignore) { m_bIgnoreContentScaleFactor = ignore; }
    bool isIgnoreContentScaleFactor() const { return m_bIgnoreContentScaleFactor; }

    unsigned int getItemsPerRow() const { return m_uItemsPerRow; }
    unsigned int getItemsPerColumn() const { return m_uItemsPerColumn; }
    unsigned int getItemWidth() const { return m_uItemWidth; }
    unsigned int getItemHeight() const { return m_uItemHeight; }

protected:
    // How many cells fit across and down the texture.
    void calculateMaxItems();
    void updateBlendFunc();
    void updateOpacityModifyRGB();

    unsigned int m_uItemsPerRow;
    unsigned int m_uItemsPerColumn;
    unsigned int m_uItemWidth;
    unsigned int m_uItemHeight;
    ccColor3B m_tColorUnmodified;
    CCTextureAtlas *m_pTextureAtlas; // retained
    bool m_bIsOpacityModifyRGB;
    ccBlendFunc m_tBlendFunc;
    unsigned int m_uQuadsToDraw;
    GLint m_nUniformColor;
    bool m_bIgnoreContentScaleFactor;

private:
    CCAtlasNode(const CCAtlasNode &) = delete;
    CCAtlasNode &operator=(const CCAtlasNode &) = delete;
};

} // namespace tern2d
