// The tappable children of a menu: the base item, label items (plain, atlas and font text), image items
// and toggles.
#pragma once

#include <string>

#include "base_nodes/CCNodeRGBA.h"

namespace tern2d {

class CCArray;
class CCSpriteFrame;

// A menu handler: a member function of the target, called with the activated item.
typedef void (CCObject::*SEL_MenuHandler)(CCObject *);

} // namespace tern2d

// Turns `&Class::method` of any CCObject subclass into a SEL_MenuHandler.
#define menu_selector(_SELECTOR) static_cast<tern2d::SEL_MenuHandler>(&_SELECTOR)

namespace tern2d {

// Tags of the children and actions the items manage themselves.
const int kCCMenuItemToggleShownTag = static_cast<int>(0xC0C05001u);
const int kCCMenuItemZoomActionTag = static_cast<int>(0xC0C05002u);
enum {
    kCCMenuItemNormalTag = 1,
    kCCMenuItemSelectedTag = 2,
    kCCMenuItemDisabledTag = 3,
};

// Knows whether it is enabled and selected; activation calls the target's selector and then the script tap
// handler. The owning menu drives selected / unselected / activate. Main thread only.
class CCMenuItem : public CCNodeRGBA
{
public:
    CCMenuItem();
    // Gives the script tap handler back to the script engine.
    virtual ~CCMenuItem();

    // An empty item (no content) with an optional target and selector.
    static CCMenuItem *create();
    static CCMenuItem *create(CCObject *target, SEL_MenuHandler selector);
    // The initialisation every item kind starts with: anchor point (0.5, 0.5), target and selector,
    // enabled, not selected.
    bool initWithTarget(CCObject *target, SEL_MenuHandler selector);

    // The item's box in its parent's space, from position, content size and anchor point.
    CCRect rect();

    // Only when enabled: the selector (when both target and selector are set), then the script tap handler
    // (when the item was made with a script engine installed).
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    // Replaces the script tap handler; the old one goes back to the script engine.
    virtual void registerScriptTapHandler(int handler);
    virtual void unregisterScriptTapHandler();
    int getScriptTapHandler() const { return m_nScriptTapHandler; }
    virtual bool isEnabled();
    virtual void setEnabled(bool enabled);
    virtual bool isSelected();
    // The target is not retained.
    void setTarget(CCObject *target, SEL_MenuHandler selector);

protected:
    bool m_bSelected;
    bool m_bEnabled;
    CCObject *m_pListener;           // not retained
    SEL_MenuHandler m_pfnSelector;
    int m_nScriptTapHandler;

private:
    CCMenuItem(const CCMenuItem &) = delete;
    CCMenuItem &operator=(const CCMenuItem &) = delete;
};

// An item showing a label node: zooms to 1.2 times its resting scale while pressed and shows the label in
// the disabled colour while disabled.
class CCMenuItemLabel : public CCMenuItem
{
public:
    CCMenuItemLabel();

    static CCMenuItemLabel *create(CCNode *label);
    // A null label gives an item without content.
    bool initWithLabel(CCNode *label, CCObject *target, SEL_MenuHandler selector);

    // Sets the text of a label that shows text; the item takes the label's new size.
    void setString(const char *text);

    virtual const ccColor3B &getDisabledColor();
    // Stored only: it shows at the next disable.
    virtual void setDisabledColor(const ccColor3B &color);
    virtual CCNode *getLabel();
    // The new label becomes a child anchored at (0, 0) and gives the item its size; the old one is removed
    // with cleanup. Null keeps the old size and removes the old label.
    virtual void setLabel(CCNode *label);

    // A disabled label item ignores these three.
    virtual void activate() override;
    virtual void selected() override;
    virtual void unselected() override;
    virtual void setEnabled(bool enabled) override;

protected:
    ccColor3B m_tDisabledColor;
    CCNode *m_pLabel; // held as child
    ccColor3B m_tColorBackup;
    float m_fOriginalScale;
};

// A label item drawn from a character-map image.
class CCMenuItemAtlasFont : public CCMenuItemLabel
{
public:
    static CCMenuItemAtlasFont *create(const char *value, const char *charMapFile, unsigned int itemWidth,
                                       unsigned int itemHeight, unsigned int startCharMap);
    static CCMenuItemAtlasFont *create(const char *value, const char *charMapFile, unsigned int itemWidth,
                                       unsigned int itemHeight, unsigned int startCharMap, CCObject *target,
                                       SEL_MenuHandler selector);
    // False (logged) for an empty value or a map the label cannot use.
    bool initWithString(const char *value, const char *charMapFile, unsigned int itemWidth, unsigned int itemHeight,
                        unsigned int startCharMap, CCObject *target, SEL_MenuHandler selector);
};

// A label item with a text label in a named font. New items take the class-wide font name and size.
class CCMenuItemFont : public CCMenuItemLabel
{
public:
    CCMenuItemFont();

    // Class-wide defaults for items created afterwards ("Marker Felt", 32 at start). A null name is
    // refused.
    static void setFontSize(unsigned int size);
    static unsigned int fontSize();
    static void setFontName(const char *name);
    static const char *fontName();

    static CCMenuItemFont *create(const char *value);
    // False (logged) when the text label cannot be made.
    bool initWithString(const char *value, CCObject *target, SEL_MenuHandler selector);

    // This item's own size and name; each rebuilds the label with the same text.
    void setFontSizeObj(unsigned int size);
    unsigned int fontSizeObj();
    void setFontNameObj(const char *name);
    const char *fontNameObj();

protected:
    void recreateLabel();

    unsigned int m_uFontSize;
    std::string m_strFontName;
};

// An item showing one of three images: normal, selected (while pressed) and disabled. The images are
// children of the item; any of them may be missing.
class CCMenuItemSprite : public CCMenuItem
{
public:
    CCMenuItemSprite();

    // Without a disabled image.
    static CCMenuItemSprite *create(CCNode *normalSprite, CCNode *selectedSprite);
    static CCMenuItemSprite *create(CCNode *normalSprite, CCNode *selectedSprite, CCNode *disabledSprite);
    static CCMenuItemSprite *create(CCNode *normalSprite, CCNode *selectedSprite, CCNode *disabledSprite,
                                    CCObject *target, SEL_MenuHandler selector);
    bool initWithNormalSprite(CCNode *normalSprite, CCNode *selectedSprite, CCNode *disabledSprite,
                              CCObject *target, SEL_MenuHandler selector);

    // Each setter ignores the image it already shows and refuses (logged) an image that belongs to another
    // parent. The normal image gives the item its size; no normal image keeps the old size.
    virtual CCNode *getNormalImage();
    virtual void setNormalImage(CCNode *image);
    virtual CCNode *getSelectedImage();
    // The normal image is ignored here.
    virtual void setSelectedImage(CCNode *image);
    virtual CCNode *getDisabledImage();
    // The normal image is ignored here.
    virtual void setDisabledImage(CCNode *image);
    // Disabled with a disabled image: only that shows; otherwise only the normal image.
    virtual void updateImagesVisibility();

    virtual void selected() override;
    virtual void unselected() override;
    virtual void setEnabled(bool enabled) override;

protected:
    CCNode *m_pNormalImage;   // held as child
    CCNode *m_pSelectedImage; // held as child
    CCNode *m_pDisabledImage; // held as child

private:
    // Puts `image` in `slot` as child with `tag`; false when nothing may change.
    bool replaceImage(CCNode *&slot, CCNode *image, int tag, const char *operation);
};

// A sprite item that loads its images from files or sprite frames.
class CCMenuItemImage : public CCMenuItemSprite
{
public:
    static CCMenuItemImage *create();
    static CCMenuItemImage *create(const char *normalImage, const char *selectedImage);
    static CCMenuItemImage *create(const char *normalImage, const char *selectedImage, const char *disabledImage);
    static CCMenuItemImage *create(const char *normalImage, const char *selectedImage, const char *disabledImage,
                                   CCObject *target, SEL_MenuHandler selector);
    // No images, target or selector.
    virtual bool init() override;
    // A null name is no image; a file that does not load is logged and left out.
    bool initWithNormalImage(const char *normalImage, const char *selectedImage, const char *disabledImage,
                             CCObject *target, SEL_MenuHandler selector);

    void setNormalSpriteFrame(CCSpriteFrame *frame);
    void setSelectedSpriteFrame(CCSpriteFrame *frame);
    void setDisabledSpriteFrame(CCSpriteFrame *frame);
};

// An item that shows one of its sub items at a time; each activation advances to the next one before the
// selector runs. Without sub items it ignores selected, unselected and activate.
class CCMenuItemToggle : public CCMenuItem
{
public:
    // No selected index: the first sub item shows once there is one.
    static constexpr unsigned int kNoIndex = 0xFFFFFFFFu;

    CCMenuItemToggle();
    virtual ~CCMenuItemToggle();

    // A toggle with `item` (may be null) as its first sub item.
    static CCMenuItemToggle *create(CCMenuItem *item);
    bool initWithItem(CCMenuItem *item);

    // A null item is refused.
    void addSubItem(CCMenuItem *item);
    // The sub item at the selected index, or null.
    CCMenuItem *selectedItem();

    virtual unsigned int getSelectedIndex();
    // Shows the sub item at `index` and takes its size. An unchanged or out-of-range index, or a sub item
    // that is not a menu item or belongs to another node, is ignored.
    virtual void setSelectedIndex(unsigned int index);
    virtual CCArray *getSubItems();
    // Retains the new list and releases the old one.
    virtual void setSubItems(CCArray *subItems);

    virtual void activate() override;
    virtual void selected() override;
    virtual void unselected() override;
    virtual void setEnabled(bool enabled) override;

protected:
    unsigned int subItemCount();

    unsigned int m_uSelectedIndex;
    CCArray *m_pSubItems; // retained
};

} // namespace tern2d
