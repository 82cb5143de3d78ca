// The node that shows one rectangle of a texture as a coloured, textured quad. Stand-alone it keeps its
// own texture and draws its quad itself; batched it belongs to a sprite batch node, draws nothing itself
// and writes its quad into the batch node's texture atlas whenever it changes. Main thread only.
#pragma once

#include <string>

#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCAffineTransform.h"
#include "include/CCProtocols.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCSpriteBatchNode;
class CCSpriteFrame;
class CCTexture2D;
class CCTextureAtlas;

// The atlas index of a sprite that has no quad in an atlas.
const unsigned int kCCSpriteIndexNotInitialized = 0xFFFFFFFF;

// The texture cache key of the 2 x 2 opaque white texture that stands in for a missing texture.
constexpr const char *kCCSpriteWhiteTextureKey = "cc_2x2_white_image";

class CCSprite : public CCNodeRGBA, public CCTextureProtocol
{
public:
    CCSprite();
    // Releases the texture.
    virtual ~CCSprite();

    // Factories return autoreleased sprites, or null when the texture, file or frame is missing.
    // The white stand-in texture and an empty rectangle.
    static CCSprite *create();
    static CCSprite *create(const char *filename);
    // `rect` in points.
    static CCSprite *create(const char *filename, const CCRect &rect);
    static CCSprite *createWithTexture(CCTexture2D *texture);
    static CCSprite *createWithTexture(CCTexture2D *texture, const CCRect &rect);
    static CCSprite *createWithSpriteFrame(CCSpriteFrame *spriteFrame);
    // The shared sprite-frame cache's frame of that name or alias; null for a name it does not hold.
    static CCSprite *createWithSpriteFrameName(const char *spriteFrameName);

    virtual bool init() override;
    // The whole texture; a null texture is refused.
    virtual bool initWithTexture(CCTexture2D *texture);
    virtual bool initWithTexture(CCTexture2D *texture, const CCRect &rect);
    // A null texture takes the white stand-in.
    virtual bool initWithTexture(CCTexture2D *texture, const CCRect &rect, bool rotated);
    // False for a null frame or one without a texture (its image cannot be loaded).
    virtual bool initWithSpriteFrame(CCSpriteFrame *spriteFrame);
    // False for a name the shared sprite-frame cache does not hold.
    virtual bool initWithSpriteFrameName(const char *spriteFrameName);
    // False when the texture cache cannot load the file.
    virtual bool initWithFile(const char *filename);
    virtual bool initWithFile(const char *filename, const CCRect &rect);

    // Ignored while batched (the batch node's texture is drawn). Null takes the white stand-in.
    virtual void setTexture(CCTexture2D *texture) override;
    virtual CCTexture2D *getTexture() override;
    virtual void setBlendFunc(ccBlendFunc blendFunc) override { m_sBlendFunc = blendFunc; }
    virtual ccBlendFunc getBlendFunc() override { return m_sBlendFunc; }

    virtual CCSpriteBatchNode *getBatchNode() { return m_pobBatchNode; }
    // Batched: the batch node's atlas becomes the sprite's. Null makes the sprite stand-alone again: no
    // atlas, no atlas index, its own vertex positions.
    virtual void setBatchNode(CCSpriteBatchNode *spriteBatchNode);

    // An upright rectangle (points) whose size becomes the content size.
    virtual void setTextureRect(const CCRect &rect);
    // The rectangle (points) shown, stored turned by 90 degrees when `rotated`, placed inside a content
    // box of `untrimmedSize` by the frame offset.
    virtual void setTextureRect(const CCRect &rect, bool rotated, const CCSize &untrimmedSize);
    virtual void setVertexRect(const CCRect &rect);

    // Shows the frame's texture and rectangle with its trim offset and untrimmed size. Null is refused.
    virtual void setDisplayFrame(CCSpriteFrame *pNewFrame);
    // Same rectangle, texture and offset (the frame object itself may differ).
    virtual bool isFrameDisplayed(CCSpriteFrame *pFrame);
    // A new autoreleased frame of what the sprite shows.
    virtual CCSpriteFrame *displayFrame();
    // Shows frame `frameIndex` of the cached animation of that name; an unknown name or an index outside
    // its frames is refused (logged).
    virtual void setDisplayFrameWithAnimationName(const char *animationName, int frameIndex);

    virtual bool isDirty() { return m_bDirty; }
    virtual void setDirty(bool bDirty) { m_bDirty = bDirty; }
    // Texture coordinates of the four corners for `rect` (points) of the current texture.
    virtual void setTextureCoords(const CCRect &rect);
    // Premultiplied textures blend with (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) and premultiply the vertex
    // colours; others blend with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) and do not.
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool bValue);

    // Node operations that mark a batched sprite's quad stale.
    virtual void setVertexZ(float fVertexZ) override;
    virtual void setScaleX(float fScaleX) override;
    virtual void setScaleY(float fScaleY) override;
    virtual void setScale(float fScale) override;
    using CCNode::setScale;
    virtual void setPosition(const CCPoint &pos) override;
    using CCNode::setPosition;
    virtual void setSkewX(float sx) override;
    virtual void setSkewY(float sy) override;
    virtual void setAnchorPoint(const CCPoint &anchor) override;
    virtual void setVisible(bool bVisible) override;
    virtual void setRotation(float fRotation) override;
    virtual void setRotationX(float fRotationX) override;
    virtual void setRotationY(float fRotationY) override;
    virtual void ignoreAnchorPointForPosition(bool value) override;

    // The one- and two-argument forms reach this one. A batched sprite's children join its batch node's
    // atlas, so they must be sprites drawn from the batch node's texture (anything else is refused).
    virtual void addChild(CCNode *pChild, int zOrder, int tag) override;
    using CCNode::addChild;
    virtual void removeChild(CCNode *pChild, bool bCleanup) override;
    using CCNode::removeChild;
    virtual void removeAllChildrenWithCleanup(bool bCleanup) override;
    virtual void reorderChild(CCNode *pChild, int zOrder) override;
    virtual void sortAllChildren() override;

    // Stand-alone drawing: one triangle strip, one count in g_uNumberOfDraws. A sprite without a texture
    // or program draws nothing.
    virtual void draw() override;
    // Batched: recomputes the quad relative to the batch node when dirty and writes it to the atlas,
    // then recurses into the children.
    virtual void updateTransform() override;

    virtual void setOpacity(GLubyte opacity) override;
    virtual void updateDisplayedOpacity(GLubyte parentOpacity) override;
    virtual void setColor(const ccColor3B &color3) override;
    virtual void updateDisplayedColor(const ccColor3B &parentColor) override;
    virtual void setOpacityModifyRGB(bool modify) override;
    virtual bool isOpacityModifyRGB() override;

    unsigned int getAtlasIndex() const { return m_uAtlasIndex; }
    void setAtlasIndex(unsigned int uAtlasIndex) { m_uAtlasIndex = uAtlasIndex; }
    // Not retained.
    CCTextureAtlas *getTextureAtlas() { return m_pobTextureAtlas; }
    void setTextureAtlas(CCTextureAtlas *pobTextureAtlas) { m_pobTextureAtlas = pobTextureAtlas; }
    const CCRect &getTextureRect() const { return m_obRect; }
    bool isTextureRectRotated() const { return m_bRectRotated; }
    const CCPoint &getOffsetPosition() const { return m_obOffsetPosition; }
    ccV3F_C4B_T2F_Quad getQuad() const { return m_sQuad; }
    bool isFlipX() const { return m_bFlipX; }
    void setFlipX(bool bFlipX);
    bool isFlipY() const { return m_bFlipY; }
    void setFlipY(bool bFlipY);

    // Writes the displayed colour (premultiplied by opacity when asked) to the four vertices.
    void updateColor();

protected:
    // After a geometry change: a batched sprite's quad is stale, once for the whole subtree.
    void markDirtyAfterGeometryChange();
    // Stand-alone vertex positions from the offset and rectangle, z 0.
    void updateStandAloneVertices();
    // The quad's vertex positions from the offset and rectangle under `t`, at the node's vertex z.
    void placeVertices(const CCAffineTransform &t);

    // What a batched sprite's quad update reads and writes comes first and together, the quad last.
    CCTextureAtlas *m_pobTextureAtlas; // the batch node's atlas while batched; not retained
    unsigned int m_uAtlasIndex;
    bool m_bDirty;
    bool m_bRecursiveDirty;
    bool m_bHasChildren;
    bool m_bShouldBeHidden;
    CCSpriteBatchNode *m_pobBatchNode; // not retained
    CCAffineTransform m_transformToBatch;
    CCPoint m_obOffsetPosition;
    CCRect m_obRect; // points
    ccV3F_C4B_T2F_Quad m_sQuad;

    ccBlendFunc m_sBlendFunc;
    CCTexture2D *m_pobTexture; // retained
    bool m_bRectRotated;
    CCPoint m_obUnflippedOffsetPositionFromCenter;
    bool m_bOpacityModifyRGB;
    bool m_bFlipX;
    bool m_bFlipY;

private:
    CCSprite(const CCSprite &) = delete;
    CCSprite &operator=(const CCSprite &) = delete;
};

} // namespace tern2d
