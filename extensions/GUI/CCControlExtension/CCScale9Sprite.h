// A texture rectangle stretched to any size without distorting its borders: cut into a 3 x 3 grid by cap
// insets, the corners keep their size, the edges stretch along one axis and the centre along both.
#pragma once

#include "base_nodes/CCNodeRGBA.h"

namespace tern2d {

class CCSprite;
class CCSpriteBatchNode;
class CCSpriteFrame;

namespace extension {

// The nine parts are sprites sharing one batch node, the nine-slice sprite's only child. Insets use the
// texture's orientation: an inset rect (x, y, w, h) is left border x, top border y, centre w x h.
// Layout is lazy: size changes mark the parts dirty and the next visit places them. Main thread only.
class CCScale9Sprite : public CCNodeRGBA
{
public:
    CCScale9Sprite();
    virtual ~CCScale9Sprite();

    // Factories return an autoreleased sprite, or null when the image, frame or batch node is missing.
    // A missing rect or inset argument means the zero rect: the whole texture, and the middle third as
    // the centre.
    static CCScale9Sprite *create();
    static CCScale9Sprite *create(const char *file, CCRect rect, CCRect capInsets);
    static CCScale9Sprite *create(const char *file, CCRect rect);
    static CCScale9Sprite *create(CCRect capInsets, const char *file);
    static CCScale9Sprite *create(const char *file);
    static CCScale9Sprite *createWithSpriteFrame(CCSpriteFrame *spriteFrame, CCRect capInsets);
    static CCScale9Sprite *createWithSpriteFrame(CCSpriteFrame *spriteFrame);
    static CCScale9Sprite *createWithSpriteFrameName(const char *spriteFrameName, CCRect capInsets);
    static CCScale9Sprite *createWithSpriteFrameName(const char *spriteFrameName);

    // Without image: draws nothing until setSpriteFrame gives it one.
    virtual bool init() override;
    // A null batch node leaves the sprite without image (true); otherwise the batch node is cut.
    virtual bool initWithBatchNode(CCSpriteBatchNode *batchnode, CCRect rect, bool rotated, CCRect capInsets);
    virtual bool initWithBatchNode(CCSpriteBatchNode *batchnode, CCRect rect, CCRect capInsets);
    // False when the image cannot be loaded.
    virtual bool initWithFile(const char *file, CCRect rect, CCRect capInsets);
    virtual bool initWithFile(const char *file, CCRect rect);
    virtual bool initWithFile(CCRect capInsets, const char *file);
    virtual bool initWithFile(const char *file);
    // False for a null frame or one without texture.
    virtual bool initWithSpriteFrame(CCSpriteFrame *spriteFrame, CCRect capInsets);
    virtual bool initWithSpriteFrame(CCSpriteFrame *spriteFrame);
    // False when the shared frame cache holds no such frame.
    virtual bool initWithSpriteFrameName(const char *spriteFrameName, CCRect capInsets);
    virtual bool initWithSpriteFrameName(const char *spriteFrameName);

    // A new autoreleased sprite of the same image and rectangle cut with other insets; null when this one
    // has no image. It draws through a batch node of its own on the same texture.
    CCScale9Sprite *resizableSpriteWithCapInsets(CCRect capInsets);

    // Replaces all nine parts by a new cut; content and preferred size become the rect's size. Colour and
    // opacity given earlier survive every cut but the first. False for a null batch node.
    virtual bool updateWithBatchNode(CCSpriteBatchNode *batchnode, CCRect rect, bool rotated, CCRect capInsets);
    // A new image, insets back to zero. A null frame is refused (logged).
    virtual void setSpriteFrame(CCSpriteFrame *spriteFrame);

    virtual void setContentSize(const CCSize &size) override;
    virtual void visit() override;

    virtual CCSize getOriginalSize() { return m_originalSize; }
    virtual CCSize getPreferredSize() { return m_preferredSize; }
    // The content size, remembered as preferred size.
    virtual void setPreferredSize(CCSize preferredSize);
    // The insets as given (zero when derived).
    virtual CCRect getCapInsets() { return m_capInsets; }
    // Re-cuts keeping the content size; nothing without image.
    virtual void setCapInsets(CCRect capInsets);
    virtual float getInsetLeft() { return m_insetLeft; }
    virtual void setInsetLeft(float insetLeft);
    virtual float getInsetTop() { return m_insetTop; }
    virtual void setInsetTop(float insetTop);
    virtual float getInsetRight() { return m_insetRight; }
    virtual void setInsetRight(float insetRight);
    virtual float getInsetBottom() { return m_insetBottom; }
    virtual void setInsetBottom(float insetBottom);
    virtual CCSpriteBatchNode *getScale9Image() { return m_scale9Image; }

    // Colour, opacity and premultiplication are ignored (not even stored) while there is no image;
    // otherwise they are stored and given to all nine parts.
    virtual GLubyte getOpacity() override;
    virtual void setOpacity(GLubyte opacity) override;
    // A cascading parent's values replace the sprite's own.
    virtual void updateDisplayedOpacity(GLubyte parentOpacity) override;
    virtual const ccColor3B &getColor() override;
    virtual void setColor(const ccColor3B &color) override;
    virtual void updateDisplayedColor(const ccColor3B &parentColor) override;
    virtual void setOpacityModifyRGB(bool value) override;
    virtual bool isOpacityModifyRGB() override;

protected:
    // Cap insets from the four inset values, applied with setCapInsets.
    void updateCapInset();
    // Places and scales the nine parts for the content size.
    void updatePositions();

    CCSize m_originalSize;
    CCSize m_preferredSize;
    CCRect m_capInsets;
    float m_insetLeft;
    float m_insetTop;
    float m_insetRight;
    float m_insetBottom;
    bool m_spritesGenerated;
    CCRect m_spriteRect;
    bool m_spriteFrameRotated;
    CCRect m_capInsetsInternal;
    bool m_positionsAreDirty;

    CCSpriteBatchNode *m_scale9Image; // retained
    CCSprite *m_topLeft;              // the nine parts, each retained
    CCSprite *m_top;
    CCSprite *m_topRight;
    CCSprite *m_left;
    CCSprite *m_centre;
    CCSprite *m_right;
    CCSprite *m_bottomLeft;
    CCSprite *m_bottom;
    CCSprite *m_bottomRight;

    bool m_bOpacityModifyRGB;
    GLubyte m_cOpacity;
    ccColor3B m_tColor;

private:
    void releaseParts();
    // The nine parts, for walking them.
    CCSprite **part(int index);
};

} // namespace extension
} // namespace tern2d
