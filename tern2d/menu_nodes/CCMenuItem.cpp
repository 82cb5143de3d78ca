/*
 * Implements the items a menu highlights and activates: a plain item that calls a selector, and
 * items that show a label, one of up to three images, or one of several sub items in turn.
 * Initialisation passes through initWithTarget, which enables the item, before a label, image or
 * sub item is attached as a child. A menu calls selected(), unselected() and activate(); the
 * overrides change what is shown and call the base versions, which keep the flag and run the
 * selector. The content size follows the node on show, because rect() and so the menu's hit test
 * are built from it. Labels and images are held as children without a retain of their own, while a
 * toggle retains the array of its sub items.
 */
#include "menu_nodes/CCMenuItem.h"

#include "actions/CCActionInterval.h"
#include "cocoa/CCArray.h"
#include "include/CCProtocols.h"
#include "label_nodes/CCLabelAtlas.h"
#include "label_nodes/CCLabelTTF.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {

namespace {

// Colour a label takes while its item is disabled, until setDisabledColor gives another.
const ccColor3B kDefaultDisabledColor = {126, 126, 126};
// First value of the colour backup, used until setEnabled(false) reads the label's real colour.
const ccColor3B kWhiteColor = {255, 255, 255};

// Defaults copied into a CCMenuItemFont when it is initialised. Changing them affects items made
// afterwards; existing items keep their own copy.
unsigned int g_globalFontSize = 32;
std::string g_globalFontName = "Marker Felt";

// Last step of the factories. `item` arrives with the reference from `new`: after a failed init it
// is released, which destroys the item, otherwise the autorelease pool takes it, and a caller
// keeps the item by retaining it or adding it to a parent.
template <class T>
T *autoreleasedOrNull(T *item, bool ok)
{
    if (!ok) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

// The images of an item are optional, so a missing one is skipped.
void showIf(CCNode *node, bool visible)
{
    if (node) {
        node->setVisible(visible);
    }
}

} // namespace

// ---- CCMenuItem --------------------------------------------------------------------------------------------

CCMenuItem::CCMenuItem()
    : m_bSelected(false)
    , m_bEnabled(false)
    , m_pListener(nullptr)
    , m_pfnSelector(nullptr)
    , m_nScriptTapHandler(0)
{
}

CCMenuItem::~CCMenuItem()
{
    // Gives the script handler back to the engine; without one this does nothing.
    unregisterScriptTapHandler();
}

CCMenuItem *CCMenuItem::create()
{
    // With no target, activate() has just the script engine to tell until setTarget is called.
    return create(nullptr, nullptr);
}

CCMenuItem *CCMenuItem::create(CCObject *target, SEL_MenuHandler selector)
{
    CCMenuItem *item = new CCMenuItem();
    return autoreleasedOrNull(item, item->initWithTarget(target, selector));
}

bool CCMenuItem::initWithTarget(CCObject *target, SEL_MenuHandler selector)
{
    // A centred anchor, which the menu's column and row layouts count on when they place an item
    // by its centre.
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    // Stored without a retain: the target must outlive the item or be cleared with setTarget
    // first.
    m_pListener = target;
    m_pfnSelector = selector;
    // Assigned directly because setEnabled() is virtual, and its overrides work on a label, images
    // or sub items that are not attached yet at this point.
    m_bEnabled = true;
    m_bSelected = false;
    // Cannot fail, so the subclasses ignore the result.
    return true;
}

CCRect CCMenuItem::rect()
{
    const CCPoint &anchor = getAnchorPoint();
    const CCSize &size = getContentSize();
    const CCPoint &position = getPosition();
    // In the parent's space and without the item's scale. An 80 by 40 item with a centred anchor
    // at (100, 50) gives the origin (60, 30).
    return CCRect(position.x - size.width * anchor.x, position.y - size.height * anchor.y, size.width,
                  size.height);
}

void CCMenuItem::activate()
{
    if (!m_bEnabled) {
        return;
    }
    // The selector may remove the item from its menu; it stays alive until the script has been told too.
    retain();
    // Both are needed for the call; with either one missing, the script below is still told.
    if (m_pListener && m_pfnSelector) {
        (m_pListener->*m_pfnSelector)(this);
    }
    if (m_eScriptType != kScriptTypeNone) {
        if (CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->executeMenuItemEvent(this);
        }
    }
    release();
}

void CCMenuItem::selected()
{
    m_bSelected = true;
}

void CCMenuItem::unselected()
{
    m_bSelected = false;
}

void CCMenuItem::registerScriptTapHandler(int handler)
{
    // The old handler is given back before the number is overwritten, as nothing would be left to
    // remove it by. An item holds one handler at most.
    unregisterScriptTapHandler();
    m_nScriptTapHandler = handler;
}

void CCMenuItem::unregisterScriptTapHandler()
{
    if (m_nScriptTapHandler == 0) {
        return;
    }
    if (CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
        engine->removeScriptHandler(m_nScriptTapHandler);
    }
    // Cleared even when there is no engine, so a second call, such as the one from the destructor,
    // finds nothing to do.
    m_nScriptTapHandler = 0;
}

bool CCMenuItem::isEnabled()
{
    return m_bEnabled;
}

void CCMenuItem::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
}

bool CCMenuItem::isSelected()
{
    return m_bSelected;
}

void CCMenuItem::setTarget(CCObject *target, SEL_MenuHandler selector)
{
    m_pListener = target;
    m_pfnSelector = selector;
}

// ---- CCMenuItemLabel ---------------------------------------------------------------------------------------

CCMenuItemLabel::CCMenuItemLabel()
    : m_tDisabledColor(kDefaultDisabledColor)
    , m_pLabel(nullptr)
    , m_tColorBackup(kWhiteColor)
    , m_fOriginalScale(1.0f)
{
}

// Makes the item without a target; setTarget can add one later.
CCMenuItemLabel *CCMenuItemLabel::create(CCNode *label)
{
    CCMenuItemLabel *item = new CCMenuItemLabel();
    return autoreleasedOrNull(item, item->initWithLabel(label, nullptr, nullptr));
}

bool CCMenuItemLabel::initWithLabel(CCNode *label, CCObject *target, SEL_MenuHandler selector)
{
    initWithTarget(target, selector);
    m_fOriginalScale = 1.0f;
    m_tColorBackup = kWhiteColor;
    setDisabledColor(kDefaultDisabledColor);
    // setLabel may refuse a label that already has a parent. The item is then made without a
    // label, just as for a null one, and the init still succeeds.
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemLabel::setString(const char *text)
{
    // The cast gives null both for a missing label and for a node that is not a text label.
    CCLabelProtocol *label = dynamic_cast<CCLabelProtocol *>(m_pLabel);
    if (!label) {
        CCLog("CCMenuItemLabel::setString: the label shows no text");
        return;
    }
    label->setString(text);
    // The new text may be wider or narrower, and the touch box is taken from this size.
    setContentSize(m_pLabel->getContentSize());
}

const ccColor3B &CCMenuItemLabel::getDisabledColor()
{
    return m_tDisabledColor;
}

void CCMenuItemLabel::setDisabledColor(const ccColor3B &color)
{
    // Only stored: a label already shown as disabled keeps its colour until the item is enabled
    // and disabled again.
    m_tDisabledColor = color;
}

CCNode *CCMenuItemLabel::getLabel()
{
    return m_pLabel;
}

void CCMenuItemLabel::setLabel(CCNode *label)
{
    // Adding the shown label again and then removing the old one would drop the label itself.
    if (label == m_pLabel) {
        return;
    }
    // A null label skips this block: the old label is removed below and the item keeps its last
    // size.
    if (label) {
        // Tested before anything changes, so a refused label leaves the old one in place.
        if (label->getParent()) {
            CCLog("CCMenuItemLabel::setLabel: the label already has a parent");
            return;
        }
        addChild(label);
        // With its corner at the item's origin and the item taking its size, the label fills the
        // touch box exactly.
        label->setAnchorPoint(CCPoint(0, 0));
        setContentSize(label->getContentSize());
    }
    if (m_pLabel) {
        // The parent's reference may be the last one, so m_pLabel is replaced right after this and
        // not used in between.
        removeChild(m_pLabel, true);
    }
    m_pLabel = label;
}

void CCMenuItemLabel::activate()
{
    if (!m_bEnabled) {
        return;
    }
    // Ends the zoom that unselected() has just started, and any other action on the item with it.
    // The next line jumps to the resting scale, so the selector finds the item at its normal size.
    stopAllActions();
    setScale(m_fOriginalScale);
    CCMenuItem::activate();
}

void CCMenuItemLabel::selected()
{
    if (!m_bEnabled) {
        return;
    }
    CCMenuItem::selected();
    // While a zoom is under way the scale is between sizes: keep the resting scale read before it began.
    if (CCAction *zoom = getActionByTag(kCCMenuItemZoomActionTag)) {
        stopAction(zoom);
    } else {
        // No zoom is running, so the current scale is the resting one, including a scale set by
        // the owner since the last press.
        m_fOriginalScale = getScale();
    }
    // Computed from the resting scale, not the current one. Pressed again at 1.1 on the way back
    // to 1.0, the item still grows to 1.2 and not to 1.32.
    CCAction *zoomIn = CCScaleTo::create(0.1f, m_fOriginalScale * 1.2f);
    // The tag is how the next selected() or unselected() finds this zoom.
    zoomIn->setTag(kCCMenuItemZoomActionTag);
    runAction(zoomIn);
}

void CCMenuItemLabel::unselected()
{
    if (!m_bEnabled) {
        return;
    }
    CCMenuItem::unselected();
    // Two zooms running together would both set the scale, so the old one has to go first.
    stopActionByTag(kCCMenuItemZoomActionTag);
    // Shrinks back to the scale selected() recorded, from wherever the growth had got to.
    CCAction *zoomOut = CCScaleTo::create(0.1f, m_fOriginalScale);
    zoomOut->setTag(kCCMenuItemZoomActionTag);
    runAction(zoomOut);
}

void CCMenuItemLabel::setEnabled(bool enabled)
{
    // Acts on a change of state only. A second setEnabled(false) would otherwise back up the
    // disabled colour, and the real one would be lost.
    if (m_bEnabled != enabled) {
        if (CCRGBAProtocol *label = dynamic_cast<CCRGBAProtocol *>(m_pLabel)) {
            if (!enabled) {
                // Read before the colour is overwritten on the next line; enabling the item puts
                // it back.
                m_tColorBackup = label->getColor();
                label->setColor(m_tDisabledColor);
            } else {
                label->setColor(m_tColorBackup);
            }
        }
    }
    CCMenuItem::setEnabled(enabled);
}

// ---- CCMenuItemAtlasFont -----------------------------------------------------------------------------------

CCMenuItemAtlasFont *CCMenuItemAtlasFont::create(const char *value, const char *charMapFile,
                                                 unsigned int itemWidth, unsigned int itemHeight,
                                                 unsigned int startCharMap)
{
    return create(value, charMapFile, itemWidth, itemHeight, startCharMap, nullptr, nullptr);
}

CCMenuItemAtlasFont *CCMenuItemAtlasFont::create(const char *value, const char *charMapFile,
                                                 unsigned int itemWidth, unsigned int itemHeight,
                                                 unsigned int startCharMap, CCObject *target,
                                                 SEL_MenuHandler selector)
{
    CCMenuItemAtlasFont *item = new CCMenuItemAtlasFont();
    return autoreleasedOrNull(
        item, item->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector));
}

bool CCMenuItemAtlasFont::initWithString(const char *value, const char *charMapFile, unsigned int itemWidth,
                                         unsigned int itemHeight, unsigned int startCharMap, CCObject *target,
                                         SEL_MenuHandler selector)
{
    // An empty text is refused before a label is made, and create() then returns null.
    if (!value || !*value) {
        CCLog("CCMenuItemAtlasFont: the value is empty");
        return false;
    }
    CCLabelAtlas *label = new CCLabelAtlas();
    if (!label->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap)) {
        CCLog("CCMenuItemAtlasFont: cannot make a label from '%s'", charMapFile ? charMapFile : "(null)");
        label->release();
        return false;
    }
    // Gives up the reference from `new`; from here the label lives on because setLabel adds it as
    // a child.
    label->autorelease();
    return initWithLabel(label, target, selector);
}

// ---- CCMenuItemFont ----------------------------------------------------------------------------------------

CCMenuItemFont::CCMenuItemFont()
    : m_uFontSize(0)
{
}

void CCMenuItemFont::setFontSize(unsigned int size)
{
    // The default for items made later; setFontSizeObj changes a single item.
    g_globalFontSize = size;
}

unsigned int CCMenuItemFont::fontSize()
{
    return g_globalFontSize;
}

void CCMenuItemFont::setFontName(const char *name)
{
    // Assigning a null pointer to a std::string is undefined, so it is refused here.
    if (!name) {
        CCLog("CCMenuItemFont::setFontName: the name is null");
        return;
    }
    g_globalFontName = name;
}

const char *CCMenuItemFont::fontName()
{
    // Points into the global string, so a later setFontName may make it invalid; copy it to keep
    // it.
    return g_globalFontName.c_str();
}

CCMenuItemFont *CCMenuItemFont::create(const char *value)
{
    CCMenuItemFont *item = new CCMenuItemFont();
    return autoreleasedOrNull(item, item->initWithString(value, nullptr, nullptr));
}

bool CCMenuItemFont::initWithString(const char *value, CCObject *target, SEL_MenuHandler selector)
{
    // The item takes its own copy of the defaults, and recreateLabel builds from that copy, so
    // later changes to the defaults do not reach it.
    m_strFontName = g_globalFontName;
    m_uFontSize = g_globalFontSize;
    CCLabelTTF *label = CCLabelTTF::create(value, m_strFontName.c_str(), static_cast<float>(m_uFontSize));
    // Fails before initWithLabel, so create() returns null and not an item without text.
    if (!label) {
        CCLog("CCMenuItemFont: cannot make a label for '%s'", value ? value : "(null)");
        return false;
    }
    return initWithLabel(label, target, selector);
}

void CCMenuItemFont::setFontSizeObj(unsigned int size)
{
    // Kept even when the label cannot be rebuilt; the old label then stays on show and the next
    // rebuild uses this size.
    m_uFontSize = size;
    recreateLabel();
}

unsigned int CCMenuItemFont::fontSizeObj()
{
    return m_uFontSize;
}

void CCMenuItemFont::setFontNameObj(const char *name)
{
    if (!name) {
        CCLog("CCMenuItemFont::setFontNameObj: the name is null");
        return;
    }
    m_strFontName = name;
    recreateLabel();
}

const char *CCMenuItemFont::fontNameObj()
{
    // Valid until the item's font name is set again or the item is destroyed.
    return m_strFontName.c_str();
}

void CCMenuItemFont::recreateLabel()
{
    CCLabelProtocol *text = dynamic_cast<CCLabelProtocol *>(m_pLabel);
    if (!text) {
        CCLog("CCMenuItemFont: the label shows no text to rebuild");
        return;
    }
    // The text comes from the label still on show, so this has to run before setLabel removes it.
    // A failure leaves the item with its old label.
    CCLabelTTF *label = CCLabelTTF::create(text->getString(), m_strFontName.c_str(), static_cast<float>(m_uFontSize));
    if (!label) {
        CCLog("CCMenuItemFont: cannot rebuild the label");
        return;
    }
    // Removes the old label and gives the item the size of the new one.
    setLabel(label);
}

// ---- CCMenuItemSprite --------------------------------------------------------------------------------------

CCMenuItemSprite::CCMenuItemSprite()
    : m_pNormalImage(nullptr)
    , m_pSelectedImage(nullptr)
    , m_pDisabledImage(nullptr)
{
}

CCMenuItemSprite *CCMenuItemSprite::create(CCNode *normalSprite, CCNode *selectedSprite)
{
    return create(normalSprite, selectedSprite, nullptr, nullptr, nullptr);
}

CCMenuItemSprite *CCMenuItemSprite::create(CCNode *normalSprite, CCNode *selectedSprite, CCNode *disabledSprite)
{
    return create(normalSprite, selectedSprite, disabledSprite, nullptr, nullptr);
}

CCMenuItemSprite *CCMenuItemSprite::create(CCNode *normalSprite, CCNode *selectedSprite, CCNode *disabledSprite,
                                           CCObject *target, SEL_MenuHandler selector)
{
    CCMenuItemSprite *item = new CCMenuItemSprite();
    return autoreleasedOrNull(
        item, item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector));
}

bool CCMenuItemSprite::initWithNormalSprite(CCNode *normalSprite, CCNode *selectedSprite, CCNode *disabledSprite,
                                            CCObject *target, SEL_MenuHandler selector)
{
    initWithTarget(target, selector);
    // The normal image goes in first because the other two setters compare against it. The same
    // node passed as normal and selected image fills the normal slot only, and the item then looks
    // the same when pressed.
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    if (m_pNormalImage) {
        setContentSize(m_pNormalImage->getContentSize());
    }
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Swaps one of the three image members, passed by reference as `slot`. True means the slot changed
// and the caller must refresh what is visible; false means nothing was touched. `operation` names
// the setter in the log.
bool CCMenuItemSprite::replaceImage(CCNode *&slot, CCNode *image, int tag, const char *operation)
{
    // Also covers null for an empty slot. Going on with the shown image would add a child a second
    // time or remove it.
    if (image == slot) {
        return false;
    }
    if (image) {
        // Already a child (another image of this item) or another node's child: taking it would leave two
        // owners of one node.
        if (image->getParent()) {
            CCLog("CCMenuItemSprite::%s: the image already has a parent", operation);
            return false;
        }
        addChild(image, 0, tag);
        // Puts the image's corner at the item's origin, so the normal image fills the box the item
        // takes from its size.
        image->setAnchorPoint(CCPoint(0, 0));
    }
    // The old image leaves after the new one was accepted, so a refusal above keeps it. A null
    // `image` comes straight here and empties the slot.
    if (slot) {
        removeChild(slot, true);
    }
    slot = image;
    return true;
}

CCNode *CCMenuItemSprite::getNormalImage()
{
    return m_pNormalImage;
}

void CCMenuItemSprite::setNormalImage(CCNode *image)
{
    if (!replaceImage(m_pNormalImage, image, kCCMenuItemNormalTag, "setNormalImage")) {
        return;
    }
    // Without a normal image the item keeps the size it had.
    if (m_pNormalImage) {
        setContentSize(m_pNormalImage->getContentSize());
    }
    // A newly added image is visible by default and could cover the one that should show.
    updateImagesVisibility();
}

CCNode *CCMenuItemSprite::getSelectedImage()
{
    return m_pSelectedImage;
}

void CCMenuItemSprite::setSelectedImage(CCNode *image)
{
    // One node cannot be the normal and the selected image at once, as showing one would mean
    // hiding the other. The slot keeps what it had.
    if (image && image == m_pNormalImage) {
        return;
    }
    if (replaceImage(m_pSelectedImage, image, kCCMenuItemSelectedTag, "setSelectedImage")) {
        updateImagesVisibility();
    }
}

CCNode *CCMenuItemSprite::getDisabledImage()
{
    return m_pDisabledImage;
}

void CCMenuItemSprite::setDisabledImage(CCNode *image)
{
    // Same rule as for the selected image. An image already used as the selected one is not caught
    // here but in replaceImage, because it has a parent by then.
    if (image && image == m_pNormalImage) {
        return;
    }
    if (replaceImage(m_pDisabledImage, image, kCCMenuItemDisabledTag, "setDisabledImage")) {
        updateImagesVisibility();
    }
}

void CCMenuItemSprite::updateImagesVisibility()
{
    // A disabled item without a disabled image goes on showing the normal one, so it does not
    // vanish.
    const bool showDisabled = !m_bEnabled && m_pDisabledImage;
    showIf(m_pNormalImage, !showDisabled);
    // Changing an image or the enabled state brings back the resting look, even during a press;
    // the next selected() shows this image again.
    showIf(m_pSelectedImage, false);
    showIf(m_pDisabledImage, showDisabled);
}

void CCMenuItemSprite::selected()
{
    CCMenuItem::selected();
    // Without a normal image no picture is switched; just the flag set above changes.
    if (!m_pNormalImage) {
        return;
    }
    showIf(m_pDisabledImage, false);
    if (m_pSelectedImage) {
        m_pNormalImage->setVisible(false);
        m_pSelectedImage->setVisible(true);
    } else {
        // With no selected image the normal one stays on show during the press.
        m_pNormalImage->setVisible(true);
    }
}

void CCMenuItemSprite::unselected()
{
    CCMenuItem::unselected();
    if (!m_pNormalImage) {
        return;
    }
    // Undoes selected(): the normal image returns and the other two are hidden.
    m_pNormalImage->setVisible(true);
    showIf(m_pSelectedImage, false);
    showIf(m_pDisabledImage, false);
}

void CCMenuItemSprite::setEnabled(bool enabled)
{
    if (m_bEnabled != enabled) {
        // Stored first, since updateImagesVisibility reads m_bEnabled to choose the picture.
        CCMenuItem::setEnabled(enabled);
        updateImagesVisibility();
    }
}

// ---- CCMenuItemImage ---------------------------------------------------------------------------------------

CCMenuItemImage *CCMenuItemImage::create()
{
    CCMenuItemImage *item = new CCMenuItemImage();
    return autoreleasedOrNull(item, item->init());
}

CCMenuItemImage *CCMenuItemImage::create(const char *normalImage, const char *selectedImage)
{
    return create(normalImage, selectedImage, nullptr, nullptr, nullptr);
}

CCMenuItemImage *CCMenuItemImage::create(const char *normalImage, const char *selectedImage,
                                         const char *disabledImage)
{
    return create(normalImage, selectedImage, disabledImage, nullptr, nullptr);
}

CCMenuItemImage *CCMenuItemImage::create(const char *normalImage, const char *selectedImage,
                                         const char *disabledImage, CCObject *target, SEL_MenuHandler selector)
{
    CCMenuItemImage *item = new CCMenuItemImage();
    return autoreleasedOrNull(item,
                              item->initWithNormalImage(normalImage, selectedImage, disabledImage, target, selector));
}

bool CCMenuItemImage::init()
{
    // Succeeds with no images at all. The item has no picture or size from one until
    // setNormalImage or setNormalSpriteFrame supplies it.
    return initWithNormalSprite(nullptr, nullptr, nullptr, nullptr, nullptr);
}

namespace {

CCNode *spriteFromFile(const char *file)
{
    // A null name means the image is not wanted, so it is not logged. A failed load is logged
    // below, and both give null, which leaves that slot of the item empty.
    if (!file) {
        return nullptr;
    }
    CCSprite *sprite = CCSprite::create(file);
    if (!sprite) {
        CCLog("CCMenuItemImage: cannot load the image '%s'", file);
    }
    return sprite;
}

} // namespace

bool CCMenuItemImage::initWithNormalImage(const char *normalImage, const char *selectedImage,
                                          const char *disabledImage, CCObject *target, SEL_MenuHandler selector)
{
    return initWithNormalSprite(spriteFromFile(normalImage), spriteFromFile(selectedImage),
                                spriteFromFile(disabledImage), target, selector);
}

void CCMenuItemImage::setNormalSpriteFrame(CCSpriteFrame *frame)
{
    // A new sprite is made at each call, so replaceImage swaps the picture even for the frame
    // already in use.
    setNormalImage(CCSprite::createWithSpriteFrame(frame));
}

void CCMenuItemImage::setSelectedSpriteFrame(CCSpriteFrame *frame)
{
    setSelectedImage(CCSprite::createWithSpriteFrame(frame));
}

void CCMenuItemImage::setDisabledSpriteFrame(CCSpriteFrame *frame)
{
    setDisabledImage(CCSprite::createWithSpriteFrame(frame));
}

// ---- CCMenuItemToggle --------------------------------------------------------------------------------------

CCMenuItemToggle::CCMenuItemToggle()
    : m_uSelectedIndex(0)
    , m_pSubItems(nullptr)
{
}

CCMenuItemToggle::~CCMenuItemToggle()
{
    // Drops the reference setSubItems took; the sub item on show is also held as a child.
    CC_SAFE_RELEASE(m_pSubItems);
}

CCMenuItemToggle *CCMenuItemToggle::create(CCMenuItem *item)
{
    CCMenuItemToggle *toggle = new CCMenuItemToggle();
    return autoreleasedOrNull(toggle, toggle->initWithItem(item));
}

bool CCMenuItemToggle::initWithItem(CCMenuItem *item)
{
    initWithTarget(nullptr, nullptr);
    CCArray *list = new CCArray();
    setSubItems(list);
    // setSubItems has retained the list, so this gives up the reference from `new` and leaves the
    // toggle as its owner.
    list->release();
    if (item) {
        m_pSubItems->addObject(item);
    }
    // Not 0, because setSelectedIndex returns at once for the index already selected and the first
    // sub item would never be added as a child.
    m_uSelectedIndex = kNoIndex;
    // With a null `item` the list is empty, so this does nothing and the index stays kNoIndex.
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemToggle::addSubItem(CCMenuItem *item)
{
    if (!item) {
        CCLog("CCMenuItemToggle::addSubItem: the item is null");
        return;
    }
    // The list is missing before initialisation or after setSubItems was given null.
    if (!m_pSubItems) {
        CCArray *list = new CCArray();
        setSubItems(list);
        list->release();
    }
    // Only appended: the item is not shown until setSelectedIndex or activate() reaches it, even
    // when it is the first one.
    m_pSubItems->addObject(item);
}

unsigned int CCMenuItemToggle::subItemCount()
{
    return m_pSubItems ? m_pSubItems->count() : 0;
}

CCMenuItem *CCMenuItemToggle::selectedItem()
{
    // Covers kNoIndex as well as an index left over from a longer list that setSubItems has
    // replaced.
    if (m_uSelectedIndex >= subItemCount()) {
        return nullptr;
    }
    return dynamic_cast<CCMenuItem *>(m_pSubItems->objectAtIndex(m_uSelectedIndex));
}

unsigned int CCMenuItemToggle::getSelectedIndex()
{
    return m_uSelectedIndex;
}

void CCMenuItemToggle::setSelectedIndex(unsigned int index)
{
    if (index == m_uSelectedIndex || subItemCount() == 0) {
        return;
    }
    if (index >= subItemCount()) {
        CCLog("CCMenuItemToggle::setSelectedIndex: index %u is beyond the %u sub items", index, subItemCount());
        return;
    }
    CCMenuItem *item = dynamic_cast<CCMenuItem *>(m_pSubItems->objectAtIndex(index));
    if (!item) {
        CCLog("CCMenuItemToggle::setSelectedIndex: sub item %u is not a menu item", index);
        return;
    }
    // The shown sub item is found by its tag and not by the index, which may no longer match after
    // the list was replaced.
    CCNode *shown = getChildByTag(kCCMenuItemToggleShownTag);
    if (item->getParent() && item != shown) {
        // Another node's child cannot be shown here without being taken from it.
        CCLog("CCMenuItemToggle::setSelectedIndex: sub item %u already has a parent", index);
        return;
    }
    // Set after the checks, so a refused index leaves both the selection and the item on show as
    // they were.
    m_uSelectedIndex = index;
    if (shown) {
        // Without cleanup, as the item may be shown again later. It comes off before the addChild
        // below because the list may hold the same item at two indexes, and a node must not be
        // added while it has a parent.
        shown->removeFromParentAndCleanup(false);
    }
    addChild(item, 0, kCCMenuItemToggleShownTag);
    const CCSize &size = item->getContentSize();
    setContentSize(size);
    // The toggle takes the sub item's size and puts it in the middle, which suits a centred
    // anchor: a 100 by 40 sub item goes to (50, 20) and fills the touch box.
    item->setPosition(CCPoint(size.width / 2, size.height / 2));
}

CCArray *CCMenuItemToggle::getSubItems()
{
    return m_pSubItems;
}

void CCMenuItemToggle::setSubItems(CCArray *subItems)
{
    // Retained before the old list is released: given the same array again, the release could
    // otherwise destroy it first.
    CC_SAFE_RETAIN(subItems);
    CC_SAFE_RELEASE(m_pSubItems);
    m_pSubItems = subItems;
}

void CCMenuItemToggle::activate()
{
    // An empty list also has to stop here because the count is the divisor below.
    if (!m_bEnabled || subItemCount() == 0) {
        return;
    }
    // From no index (kNoIndex) the sum wraps to 0: the first sub item.
    setSelectedIndex((m_uSelectedIndex + 1) % subItemCount());
    // The toggle's own selector runs after the switch and so sees the new index: with two sub
    // items, index 1 has become 0. The sub item's selector is not called.
    CCMenuItem::activate();
}

void CCMenuItemToggle::selected()
{
    // With nothing selected there is no picture to highlight, and the toggle does not mark itself
    // selected either.
    CCMenuItem *item = selectedItem();
    if (!item) {
        return;
    }
    CCMenuItem::selected();
    item->selected();
}

void CCMenuItemToggle::unselected()
{
    CCMenuItem *item = selectedItem();
    if (!item) {
        return;
    }
    CCMenuItem::unselected();
    // The menu calls this before activate(), so the highlight is taken off the sub item that
    // received it and not off the next one.
    item->unselected();
}

void CCMenuItemToggle::setEnabled(bool enabled)
{
    if (m_bEnabled == enabled) {
        return;
    }
    CCMenuItem::setEnabled(enabled);
    // Covers the hidden sub items too, so one shown later matches the toggle. A sub item added
    // afterwards keeps its own state until the next change.
    for (unsigned int i = 0; i < subItemCount(); ++i) {
        if (CCMenuItem *item = dynamic_cast<CCMenuItem *>(m_pSubItems->objectAtIndex(i))) {
            item->setEnabled(enabled);
        }
    }
}

} // namespace tern2d
