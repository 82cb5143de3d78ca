// A push button: a title label over a nine-slice background, with its own title, title colour, label and
// background per control state (falling back to the Normal state's), sized to its title plus margins or
// to a preferred size, zooming slightly while pressed.
#pragma once

#include <string>

#include "GUI/CCControlExtension/CCControl.h"

namespace tern2d {

class CCDictionary;
class CCSpriteFrame;
class CCString;

namespace extension {

class CCScale9Sprite;

// Tag of the zoom action run while the button is pressed.
const int kZoomActionTag = static_cast<int>(0xCCCB0001u);

// Every state's labels and backgrounds are children of the button; only the current state's are visible.
// A title label is any node; its text and colour are set when it has the label and colour protocols.
// Main thread only.
class CCControlButton : public CCControl
{
public:
    CCControlButton();
    virtual ~CCControlButton();

    // Each returns an autoreleased button, or null when the initialiser fails (a null title node or
    // background, a title node without the label and colour protocols, or a label that cannot be made).
    static CCControlButton *create();
    static CCControlButton *create(CCNode *label, CCScale9Sprite *backgroundSprite);
    static CCControlButton *create(std::string title, const char *fontName, float fontSize);
    static CCControlButton *create(CCScale9Sprite *sprite);

    // An empty "Helvetica" title at size 12 over an empty background.
    virtual bool init() override;
    virtual bool initWithLabelAndBackgroundSprite(CCNode *label, CCScale9Sprite *backgroundSprite);
    virtual bool initWithTitleAndFontNameAndFontSize(std::string title, const char *fontName, float fontSize);
    // An empty "Arial" title at size 30.
    virtual bool initWithBackgroundSprite(CCScale9Sprite *sprite);

    // --- Touches: a targeted, swallowing delegate -------------------------------------------------------
    // Claimed when inside, enabled and visible with visible ancestors: highlight, then TouchDown.
    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    // DragEnter / DragInside / DragExit / DragOutside as the touch crosses the bounds.
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;
    // TouchUpInside or TouchUpOutside.
    virtual void ccTouchEnded(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchCancelled(CCTouch *touch, CCEvent *event) override;

    // The layer's own values; setting them reaches the backgrounds of every state too.
    virtual GLubyte getOpacity() override;
    virtual void setOpacity(GLubyte opacity) override;
    virtual const ccColor3B &getColor() override;
    virtual void setColor(const ccColor3B &color) override;

    virtual void setEnabled(bool enabled) override;
    virtual void setSelected(bool selected) override;
    // State Highlighted or Normal; with zoom on touch down, scales to 1.1 (pressed) or 1.0 in 0.05 s.
    virtual void setHighlighted(bool highlighted) override;
    // Shows the current state's title, colour, label and background and sizes the button around them.
    virtual void needsLayout() override;

    // --- Current parts and properties -------------------------------------------------------------------
    virtual CCString *getCurrentTitle() const { return m_currentTitle; }
    virtual const ccColor3B &getCurrentTitleColor() const { return m_currentTitleColor; }
    virtual CCNode *getTitleLabel() { return m_titleLabel; }
    // Retains the new node, releases the old one; nothing else.
    virtual void setTitleLabel(CCNode *titleLabel);
    virtual CCScale9Sprite *getBackgroundSprite() { return m_backgroundSprite; }
    virtual void setBackgroundSprite(CCScale9Sprite *backgroundSprite);
    virtual CCSize getPreferredSize() { return m_preferredSize; }
    // (0, 0) lets the background follow the title; any other size is given to every background.
    virtual void setPreferredSize(CCSize preferredSize);
    virtual bool getZoomOnTouchDown() { return m_zoomOnTouchDown; }
    virtual void setZoomOnTouchDown(bool zoomOnTouchDown) { m_zoomOnTouchDown = zoomOnTouchDown; }
    virtual CCPoint getLabelAnchorPoint() { return m_labelAnchorPoint; }
    virtual void setLabelAnchorPoint(CCPoint labelAnchorPoint);
    virtual CCDictionary *getTitleDispatchTable() const { return m_titleDispatchTable; }
    virtual void setTitleDispatchTable(CCDictionary *table);
    virtual CCDictionary *getTitleColorDispatchTable() const { return m_titleColorDispatchTable; }
    virtual void setTitleColorDispatchTable(CCDictionary *table);
    virtual CCDictionary *getTitleLabelDispatchTable() const { return m_titleLabelDispatchTable; }
    virtual void setTitleLabelDispatchTable(CCDictionary *table);
    virtual CCDictionary *getBackgroundSpriteDispatchTable() const { return m_backgroundSpriteDispatchTable; }
    virtual void setBackgroundSpriteDispatchTable(CCDictionary *table);
    virtual int getVerticalMargin() const { return m_marginV; }
    virtual int getHorizontalOrigin() const { return m_marginH; }
    virtual void setMargins(int marginH, int marginV);

    // --- Per-state entries: getters fall back to the Normal state's ------------------------------------
    virtual CCString *getTitleForState(CCControlState state);
    // Null removes the state's title.
    virtual void setTitleForState(CCString *title, CCControlState state);
    // White when neither the state nor Normal has one.
    virtual ccColor3B getTitleColorForState(CCControlState state);
    virtual void setTitleColorForState(ccColor3B color, CCControlState state);
    virtual CCNode *getTitleLabelForState(CCControlState state);
    // Replaces the state's label (null removes it); the label becomes a hidden child at z 1.
    virtual void setTitleLabelForState(CCNode *label, CCControlState state);
    // A new size-12 text label of the state's title in that font; an unusable font keeps the old label.
    virtual void setTitleTTFForState(const char *fontName, CCControlState state);
    // "" when the state's label is not a text label.
    virtual const char *getTitleTTFForState(CCControlState state);
    virtual void setTitleTTFSizeForState(float size, CCControlState state);
    // 0 when the state's label is not a text label.
    virtual float getTitleTTFSizeForState(CCControlState state);
    // A new bitmap-font label of the state's title; an unusable font file keeps the old label.
    virtual void setTitleBMFontForState(const char *fntFile, CCControlState state);
    // "" when the state's label is not a bitmap-font label.
    virtual const char *getTitleBMFontForState(CCControlState state);
    virtual CCScale9Sprite *getBackgroundSpriteForState(CCControlState state);
    // Replaces the state's background (null removes it); it becomes a hidden child.
    virtual void setBackgroundSpriteForState(CCScale9Sprite *sprite, CCControlState state);
    // A null frame, or one whose image is missing, keeps the old background.
    virtual void setBackgroundSpriteFrameForState(CCSpriteFrame *spriteFrame, CCControlState state);

    void setAdjustBackgroundImage(bool adjustBackgroundImage);
    bool doesAdjustBackgroundImage() { return m_doesAdjustBackgroundImage; }
    bool isPushed() { return m_isPushed; }

protected:
    CCString *m_currentTitle; // retained
    ccColor3B m_currentTitleColor;
    bool m_doesAdjustBackgroundImage;
    CCNode *m_titleLabel;               // retained
    CCScale9Sprite *m_backgroundSprite; // retained
    CCSize m_preferredSize;
    bool m_zoomOnTouchDown;
    CCPoint m_labelAnchorPoint;
    bool m_isPushed;
    bool m_parentInited;
    // The tables are reachable (and changeable) from outside, so an entry of another type reads as absent.
    CCDictionary *m_titleDispatchTable;            // retained: state -> CCString
    CCDictionary *m_titleColorDispatchTable;       // retained: state -> CCColor3bObject
    CCDictionary *m_titleLabelDispatchTable;       // retained: state -> label node
    CCDictionary *m_backgroundSpriteDispatchTable; // retained: state -> CCScale9Sprite
    int m_marginV;
    int m_marginH;
};

} // namespace extension
} // namespace tern2d
