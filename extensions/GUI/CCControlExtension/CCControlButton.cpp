/*
 * Implements a push button made of a title label and a stretchable background, with separate
 * entries for each control state. Four tables keyed by state hold the titles, colours, labels and
 * backgrounds, and a lookup that finds no entry falls back to the Normal one. Touches change the
 * pushed and highlighted flags, the highlight changes the state, and needsLayout then picks that
 * state's entries, sizes the background and fits the button around both parts. Events go out
 * through CCControl's dispatch. The tables exist only after the base initialiser has run, so
 * layout is held back until then.
 */
#include "GUI/CCControlExtension/CCControlButton.h"

#include "GUI/CCControlExtension/CCControlUtils.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "include/CCProtocols.h"
#include "label_nodes/CCLabelBMFont.h"
#include "label_nodes/CCLabelTTF.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace extension {

namespace {

// Shared body of the create functions. The lambda runs before this returns, so capturing the
// caller's arguments by reference is fine. When initialisation fails the new button is deleted and
// the caller gets null; otherwise its one reference goes to the autorelease pool.
template <class Init>
CCControlButton *made(Init init)
{
    CCControlButton *button = new CCControlButton();
    if (!init(button)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

// Backgrounds of every state, for settings that reach them all.
template <class Apply>
void eachBackground(CCDictionary *table, Apply apply)
{
    CCDICT_FOREACH(table, element)
    {
        if (auto *sprite = dynamic_cast<CCScale9Sprite *>(element->getObject())) {
            apply(sprite);
        }
    }
}

} // namespace

// Both m_parentInited and m_zoomOnTouchDown start false because CCControl::init calls the virtual
// setters overridden here. Layout and the zoom action therefore stay off until the button's own
// initialiser turns them on.
CCControlButton::CCControlButton()
    : m_currentTitle(nullptr)
    , m_currentTitleColor(ccWHITE)
    , m_doesAdjustBackgroundImage(false)
    , m_titleLabel(nullptr)
    , m_backgroundSprite(nullptr)
    , m_zoomOnTouchDown(false)
    , m_isPushed(false)
    , m_parentInited(false)
    , m_titleDispatchTable(nullptr)
    , m_titleColorDispatchTable(nullptr)
    , m_titleLabelDispatchTable(nullptr)
    , m_backgroundSpriteDispatchTable(nullptr)
    , m_marginV(2)
    , m_marginH(8)
{
}

// A label or background may be held by its table, by the current-part field and by the child list
// at the same time. Only the button's own references are dropped here, and null fields are
// skipped.
CCControlButton::~CCControlButton()
{
    CC_SAFE_RELEASE(m_currentTitle);
    CC_SAFE_RELEASE(m_titleLabel);
    CC_SAFE_RELEASE(m_backgroundSpriteDispatchTable);
    CC_SAFE_RELEASE(m_titleLabelDispatchTable);
    CC_SAFE_RELEASE(m_titleDispatchTable);
    CC_SAFE_RELEASE(m_titleColorDispatchTable);
    CC_SAFE_RELEASE(m_backgroundSprite);
}

// --- Factories and initialisers --------------------------------------------------------------------------

CCControlButton *CCControlButton::create()
{
    return made([](CCControlButton *b) { return b->init(); });
}

CCControlButton *CCControlButton::create(CCNode *label, CCScale9Sprite *backgroundSprite)
{
    return made([&](CCControlButton *b) { return b->initWithLabelAndBackgroundSprite(label, backgroundSprite); });
}

CCControlButton *CCControlButton::create(std::string title, const char *fontName, float fontSize)
{
    return made([&](CCControlButton *b) { return b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize); });
}

CCControlButton *CCControlButton::create(CCScale9Sprite *sprite)
{
    return made([&](CCControlButton *b) { return b->initWithBackgroundSprite(sprite); });
}

bool CCControlButton::init()
{
    // The default parts go through the same checks as a caller's, so a label or sprite that could
    // not be made fails the initialisation.
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create("", "Helvetica", 12), CCScale9Sprite::create());
}

bool CCControlButton::initWithTitleAndFontNameAndFontSize(std::string title, const char *fontName, float fontSize)
{
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create(title.c_str(), fontName, fontSize),
                                            CCScale9Sprite::create());
}

bool CCControlButton::initWithBackgroundSprite(CCScale9Sprite *sprite)
{
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create("", "Arial", 30), sprite);
}

bool CCControlButton::initWithLabelAndBackgroundSprite(CCNode *label, CCScale9Sprite *backgroundSprite)
{
    // The title is read from the node before anything is built, so a missing or unsuitable node (a label
    // whose font or image failed to load, a plain node from a script) leaves no half-made button.
    auto *labelText = dynamic_cast<CCLabelProtocol *>(label);
    // A dynamic_cast of null gives null, so the one test below covers both a missing node and one
    // of the wrong type.
    auto *labelColour = dynamic_cast<CCRGBAProtocol *>(label);
    if (!labelText || !labelColour) {
        CCLog("CCControlButton: the title node must be a label with a colour");
        return false;
    }
    if (!backgroundSprite) {
        CCLog("CCControlButton: a background sprite is required");
        return false;
    }
    if (!CCControl::init()) {
        return false;
    }
    // From here on needsLayout does its work. The calls it received from CCControl::init were
    // ignored.
    m_parentInited = true;

    setTitleDispatchTable(CCDictionary::create());
    setTitleColorDispatchTable(CCDictionary::create());
    setTitleLabelDispatchTable(CCDictionary::create());
    setBackgroundSpriteDispatchTable(CCDictionary::create());

    setTouchEnabled(true);
    m_isPushed = false;
    m_zoomOnTouchDown = true;
    CC_SAFE_RELEASE_NULL(m_currentTitle);
    setAdjustBackgroundImage(true);

    setPreferredSize(CCSizeZero);
    m_zoomOnTouchDown = true;
    // Together with the anchor point below, this makes the button's position refer to its centre.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(CCPoint(0.5f, 0.5f));

    setTitleLabel(label);
    setBackgroundSprite(backgroundSprite);

    setColor(ccWHITE);
    setOpacity(255);
    setOpacityModifyRGB(true);

    const char *text = labelText->getString();
    // Each of these four calls sets an entry for the current state and so lays out at once. Until
    // the label and the background are in their tables, those layouts find none and clear the
    // current-part fields, so the caller's references must keep both nodes alive up to that point.
    setTitleForState(CCString::create(text ? text : ""), CCControlStateNormal);
    setTitleColorForState(labelColour->getColor(), CCControlStateNormal);
    setTitleLabelForState(label, CCControlStateNormal);
    setBackgroundSpriteForState(backgroundSprite, CCControlStateNormal);

    setLabelAnchorPoint(CCPoint(0.5f, 0.5f));
    needsLayout();
    return true;
}

// --- Touches ---------------------------------------------------------------------------------------------

bool CCControlButton::ccTouchBegan(CCTouch *touch, CCEvent *)
{
    // Returning false leaves the touch to other delegates; returning true claims it, and the
    // moved, ended or cancelled calls then follow. hasVisibleParents does not look at the button
    // itself, hence the separate isVisible test.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) {
        return false;
    }
    m_isPushed = true;
    setHighlighted(true);
    // The flags are set first so that callbacks see the pressed state. In the touch handlers no
    // member is used after a send, because a callback may have dropped the last outside reference
    // to the button.
    sendActionsForControlEvents(CCControlEventTouchDown);
    return true;
}

void CCControlButton::ccTouchMoved(CCTouch *touch, CCEvent *)
{
    // A callback may disable or select the button during a touch. From then on moves send no
    // events, and the highlight is dropped once; testing it first avoids restarting the zoom on
    // each move.
    if (!isEnabled() || !isPushed() || isSelected()) {
        if (isHighlighted()) {
            setHighlighted(false);
        }
        return;
    }
    // The highlight flag remembers whether the previous position was inside. After a touch down,
    // moves that go inside, outside, outside, inside send DragInside, DragExit, DragOutside,
    // DragEnter.
    const bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(CCControlEventTouchDragEnter);
    } else if (inside && isHighlighted()) {
        sendActionsForControlEvents(CCControlEventTouchDragInside);
    } else if (!inside && isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(CCControlEventTouchDragExit);
    } else {
        sendActionsForControlEvents(CCControlEventTouchDragOutside);
    }
}

void CCControlButton::ccTouchEnded(CCTouch *touch, CCEvent *)
{
    m_isPushed = false;
    setHighlighted(false);
    // The position is tested against the box left by the layout that setHighlighted has just made,
    // before any callback runs.
    sendActionsForControlEvents(isTouchInside(touch) ? CCControlEventTouchUpInside : CCControlEventTouchUpOutside);
}

void CCControlButton::ccTouchCancelled(CCTouch *, CCEvent *)
{
    m_isPushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(CCControlEventTouchCancel);
}

// --- Colour, opacity, state ------------------------------------------------------------------------------

GLubyte CCControlButton::getOpacity()
{
    return m_cRealOpacity;
}

void CCControlButton::setOpacity(GLubyte opacity)
{
    CCLayerRGBA::setOpacity(opacity);
    // Reaches the backgrounds of states that are not shown as well, so a later change of state
    // does not bring up an old value.
    eachBackground(m_backgroundSpriteDispatchTable, [opacity](CCScale9Sprite *sprite) { sprite->setOpacity(opacity); });
}

const ccColor3B &CCControlButton::getColor()
{
    return m_tRealColor;
}

void CCControlButton::setColor(const ccColor3B &color)
{
    CCLayerRGBA::setColor(color);
    eachBackground(m_backgroundSpriteDispatchTable, [&color](CCScale9Sprite *sprite) { sprite->setColor(color); });
}

void CCControlButton::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    needsLayout();
}

void CCControlButton::setSelected(bool selected)
{
    CCControl::setSelected(selected);
    needsLayout();
}

void CCControlButton::setHighlighted(bool highlighted)
{
    // The state has to be set before the base call, which lays out through the virtual needsLayout
    // and picks entries by getState.
    m_eState = highlighted ? CCControlStateHighlighted : CCControlStateNormal;
    CCControl::setHighlighted(highlighted);

    // A zoom still running is stopped first, or two actions would drive the scale at the same
    // time.
    if (getActionByTag(kZoomActionTag)) {
        stopActionByTag(kZoomActionTag);
    }
    needsLayout();
    if (m_zoomOnTouchDown) {
        // The scale is absolute: a button 100 wide is shown 110 wide while pressed and goes back
        // to 100. A scale set on the button by its owner is therefore replaced at the next
        // highlight change while zooming is on.
        const float scale = (isHighlighted() && isEnabled() && !isSelected()) ? 1.1f : 1.0f;
        CCAction *zoom = CCScaleTo::create(0.05f, scale);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

// --- Layout ----------------------------------------------------------------------------------------------

void CCControlButton::needsLayout()
{
    if (!m_parentInited) {
        return;
    }
    // The parts shown so far are hidden before the fields are switched, because the new state may
    // use other nodes and the old ones remain children of the button.
    if (m_titleLabel) {
        m_titleLabel->setVisible(false);
    }
    if (m_backgroundSprite) {
        m_backgroundSprite->setVisible(false);
    }
    setLabelAnchorPoint(m_labelAnchorPoint);

    const CCControlState state = getState();
    // The title may be null when neither this state nor Normal has one; the label then keeps the
    // text it has.
    replaceRetained(m_currentTitle, getTitleForState(state));
    m_currentTitleColor = getTitleColorForState(state);

    setTitleLabel(getTitleLabelForState(state));
    // A provisional centre taken from the previous content size. It puts label and background on
    // the same point, so that the union below measures how they overlap; the final position
    // follows once the new size is known.
    const CCPoint centre(getContentSize().width / 2, getContentSize().height / 2);
    if (m_titleLabel) {
        // Text and colour are written at each layout because one label may serve several states
        // through the Normal fallback.
        if (auto *text = dynamic_cast<CCLabelProtocol *>(m_titleLabel)) {
            if (m_currentTitle) {
                text->setString(m_currentTitle->getCString());
            }
        }
        if (auto *rgba = dynamic_cast<CCRGBAProtocol *>(m_titleLabel)) {
            rgba->setColor(m_currentTitleColor);
        }
        m_titleLabel->setPosition(centre);
    }

    setBackgroundSprite(getBackgroundSpriteForState(state));
    if (m_backgroundSprite) {
        m_backgroundSprite->setPosition(centre);
    }

    // Measured only after the text has been set, since the text decides the label's size.
    const CCSize titleSize = m_titleLabel ? m_titleLabel->boundingBox().size : CCSizeZero;
    if (m_backgroundSprite) {
        if (m_doesAdjustBackgroundImage) {
            // A title of 60 x 20 with the default margins 8 and 2 gives a background of 76 x 24.
            m_backgroundSprite->setContentSize(
                CCSize(titleSize.width + m_marginH * 2, titleSize.height + m_marginV * 2));
        } else {
            // A preferred side of zero or less takes the title's size, without margins: a
            // preferred 200 x 0 around a 60 x 20 title gives 200 x 20.
            CCSize size = m_backgroundSprite->getPreferredSize();
            if (size.width <= 0) {
                size.width = titleSize.width;
            }
            if (size.height <= 0) {
                size.height = titleSize.height;
            }
            m_backgroundSprite->setContentSize(size);
        }
    }

    // The button covers its label and background where they stand. A part that is missing (a state
    // whose entries were cleared) adds nothing, rather than stretching the union to the origin.
    CCRect covered;
    // In preferred-size mode the title may be larger than the background. Centred on one point, a
    // 60 x 20 title and a 40 x 30 background give a button of 60 x 30.
    if (m_titleLabel && m_backgroundSprite) {
        covered = CCControlUtils::CCRectUnion(m_titleLabel->boundingBox(), m_backgroundSprite->boundingBox());
    } else if (m_titleLabel) {
        covered = m_titleLabel->boundingBox();
    } else if (m_backgroundSprite) {
        covered = m_backgroundSprite->boundingBox();
    }
    // This also sets the area that reacts to touches, because isTouchInside tests the button's
    // bounding box.
    setContentSize(covered.size);

    const CCPoint newCentre(getContentSize().width / 2, getContentSize().height / 2);
    if (m_titleLabel) {
        m_titleLabel->setPosition(newCentre);
        m_titleLabel->setVisible(true);
    }
    if (m_backgroundSprite) {
        m_backgroundSprite->setPosition(newCentre);
        m_backgroundSprite->setVisible(true);
    }
}

// --- Properties ------------------------------------------------------------------------------------------

void CCControlButton::setTitleLabel(CCNode *titleLabel)
{
    replaceRetained(m_titleLabel, titleLabel);
}

void CCControlButton::setBackgroundSprite(CCScale9Sprite *backgroundSprite)
{
    replaceRetained(m_backgroundSprite, backgroundSprite);
}

// Like the other three table setters, this swaps the table without laying out. With a null table
// the per-state setters do nothing and the getters return a default or null.
void CCControlButton::setTitleDispatchTable(CCDictionary *table)
{
    replaceRetained(m_titleDispatchTable, table);
}

void CCControlButton::setTitleColorDispatchTable(CCDictionary *table)
{
    replaceRetained(m_titleColorDispatchTable, table);
}

void CCControlButton::setTitleLabelDispatchTable(CCDictionary *table)
{
    replaceRetained(m_titleLabelDispatchTable, table);
}

void CCControlButton::setBackgroundSpriteDispatchTable(CCDictionary *table)
{
    replaceRetained(m_backgroundSpriteDispatchTable, table);
}

void CCControlButton::setPreferredSize(CCSize preferredSize)
{
    // Only zero on both sides selects fitting to the title; 200 x 0 counts as a preferred size.
    if (preferredSize.width == 0 && preferredSize.height == 0) {
        m_doesAdjustBackgroundImage = true;
    } else {
        m_doesAdjustBackgroundImage = false;
        // The sprites must have the size before needsLayout runs, since the layout reads it back
        // from them.
        eachBackground(m_backgroundSpriteDispatchTable,
                       [&preferredSize](CCScale9Sprite *sprite) { sprite->setPreferredSize(preferredSize); });
    }
    // Remembered for backgrounds registered later, which receive it in
    // setBackgroundSpriteForState.
    m_preferredSize = preferredSize;
    needsLayout();
}

void CCControlButton::setAdjustBackgroundImage(bool adjustBackgroundImage)
{
    m_doesAdjustBackgroundImage = adjustBackgroundImage;
    needsLayout();
}

// The margins count only while the background is fitted to the title; with a preferred size they
// have no effect.
void CCControlButton::setMargins(int marginH, int marginV)
{
    m_marginV = marginV;
    m_marginH = marginH;
    needsLayout();
}

void CCControlButton::setLabelAnchorPoint(CCPoint labelAnchorPoint)
{
    m_labelAnchorPoint = labelAnchorPoint;
    if (m_titleLabel) {
        m_titleLabel->setAnchorPoint(labelAnchorPoint);
    }
}

// --- Per-state entries -----------------------------------------------------------------------------------

CCString *CCControlButton::getTitleForState(CCControlState state)
{
    if (!m_titleDispatchTable) {
        return CCString::create("");
    }
    // A missing entry and one of another type both come out of the cast as null and lead to the
    // Normal entry. The result is still null when Normal has no title, so callers test it.
    auto *title = dynamic_cast<CCString *>(m_titleDispatchTable->objectForKey(static_cast<long>(state)));
    if (!title) {
        title = dynamic_cast<CCString *>(m_titleDispatchTable->objectForKey(static_cast<long>(CCControlStateNormal)));
    }
    return title;
}

void CCControlButton::setTitleForState(CCString *title, CCControlState state)
{
    if (!m_titleDispatchTable) {
        return;
    }
    // Kept alive across the removal, in case it is the title stored there now.
    if (title) {
        title->retain();
    }
    // A null title only removes the entry, after which the state shows the Normal title again.
    m_titleDispatchTable->removeObjectForKey(static_cast<long>(state));
    if (title) {
        m_titleDispatchTable->setObject(title, static_cast<long>(state));
        title->release();
    }
    if (getState() == state) {
        needsLayout();
    }
}

ccColor3B CCControlButton::getTitleColorForState(CCControlState state)
{
    if (!m_titleColorDispatchTable) {
        return ccWHITE;
    }
    auto *colour = dynamic_cast<CCColor3bObject *>(m_titleColorDispatchTable->objectForKey(static_cast<long>(state)));
    if (!colour) {
        colour = dynamic_cast<CCColor3bObject *>(
            m_titleColorDispatchTable->objectForKey(static_cast<long>(CCControlStateNormal)));
    }
    return colour ? colour->value : ccWHITE;
}

void CCControlButton::setTitleColorForState(ccColor3B color, CCControlState state)
{
    if (!m_titleColorDispatchTable) {
        return;
    }
    // The colour is wrapped in an object because the dictionary stores object pointers. After
    // autorelease the table's reference is the one that keeps it.
    CCColor3bObject *colour = new CCColor3bObject(color);
    colour->autorelease();
    m_titleColorDispatchTable->removeObjectForKey(static_cast<long>(state));
    m_titleColorDispatchTable->setObject(colour, static_cast<long>(state));
    if (getState() == state) {
        needsLayout();
    }
}

CCNode *CCControlButton::getTitleLabelForState(CCControlState state)
{
    if (!m_titleLabelDispatchTable) {
        return nullptr;
    }
    auto *label = dynamic_cast<CCNode *>(m_titleLabelDispatchTable->objectForKey(static_cast<long>(state)));
    if (!label) {
        label =
            dynamic_cast<CCNode *>(m_titleLabelDispatchTable->objectForKey(static_cast<long>(CCControlStateNormal)));
    }
    return label;
}

void CCControlButton::setTitleLabelForState(CCNode *label, CCControlState state)
{
    if (!m_titleLabelDispatchTable) {
        return;
    }
    if (label) {
        label->retain(); // it may be the label being replaced
    }
    if (auto *previous = dynamic_cast<CCNode *>(m_titleLabelDispatchTable->objectForKey(static_cast<long>(state)))) {
        // The old node leaves the child list as well as the table. A label should therefore not be
        // registered under two states, since replacing it for one would also take it out of the
        // button for the other.
        removeChild(previous, true);
        m_titleLabelDispatchTable->removeObjectForKey(static_cast<long>(state));
    }
    if (label) {
        m_titleLabelDispatchTable->setObject(label, static_cast<long>(state));
        // Stays hidden until a layout chooses it, so that the labels of other states do not show
        // through.
        label->setVisible(false);
        label->setAnchorPoint(CCPoint(0.5f, 0.5f));
        // A node that already has a parent is not added again. If the label is the one just
        // removed, it has no parent now and is put back. Order 1 places it above the backgrounds,
        // which are added without an order.
        if (!label->getParent()) {
            addChild(label, 1);
        }
        label->release();
    }
    if (getState() == state) {
        needsLayout();
    }
}

void CCControlButton::setTitleTTFForState(const char *fontName, CCControlState state)
{
    CCString *title = getTitleForState(state);
    // A new label starts at size 12, so setTitleTTFSizeForState has to be called after this and
    // not before.
    CCLabelTTF *label = CCLabelTTF::create(title ? title->getCString() : "", fontName, 12);
    // On failure the state keeps the label it had.
    if (!label) {
        CCLog("CCControlButton: cannot make a label in the font \"%s\"", fontName ? fontName : "(null)");
        return;
    }
    setTitleLabelForState(label, state);
}

const char *CCControlButton::getTitleTTFForState(CCControlState state)
{
    auto *label = dynamic_cast<CCLabelTTF *>(getTitleLabelForState(state));
    return label ? label->getFontName() : "";
}

void CCControlButton::setTitleTTFSizeForState(float size, CCControlState state)
{
    // For a state without a label of its own the lookup returns the Normal label, and that is the
    // one resized. Labels that are not CCLabelTTF are left alone. The button's own size follows at
    // the next layout.
    if (auto *label = dynamic_cast<CCLabelTTF *>(getTitleLabelForState(state))) {
        label->setFontSize(size);
    }
}

float CCControlButton::getTitleTTFSizeForState(CCControlState state)
{
    auto *label = dynamic_cast<CCLabelTTF *>(getTitleLabelForState(state));
    // Zero means that the label is missing or is not a CCLabelTTF.
    return label ? label->getFontSize() : 0;
}

void CCControlButton::setTitleBMFontForState(const char *fntFile, CCControlState state)
{
    CCString *title = getTitleForState(state);
    // Takes the title the state has now; later titles reach the label through needsLayout.
    CCLabelBMFont *label = CCLabelBMFont::create(title ? title->getCString() : "", fntFile);
    if (!label) {
        CCLog("CCControlButton: cannot make a label with the font file \"%s\"", fntFile ? fntFile : "(null)");
        return;
    }
    setTitleLabelForState(label, state);
}

const char *CCControlButton::getTitleBMFontForState(CCControlState state)
{
    auto *label = dynamic_cast<CCLabelBMFont *>(getTitleLabelForState(state));
    return label ? label->getFntFile() : "";
}

CCScale9Sprite *CCControlButton::getBackgroundSpriteForState(CCControlState state)
{
    if (!m_backgroundSpriteDispatchTable) {
        return nullptr;
    }
    // Same lookup as for labels: the state's own sprite, then the Normal one, then null.
    auto *sprite =
        dynamic_cast<CCScale9Sprite *>(m_backgroundSpriteDispatchTable->objectForKey(static_cast<long>(state)));
    if (!sprite) {
        sprite = dynamic_cast<CCScale9Sprite *>(
            m_backgroundSpriteDispatchTable->objectForKey(static_cast<long>(CCControlStateNormal)));
    }
    return sprite;
}

void CCControlButton::setBackgroundSpriteForState(CCScale9Sprite *sprite, CCControlState state)
{
    if (!m_backgroundSpriteDispatchTable) {
        return;
    }
    if (sprite) {
        sprite->retain(); // it may be the background being replaced
    }
    const CCSize oldPreferredSize = m_preferredSize;
    if (auto *previous = dynamic_cast<CCScale9Sprite *>(
            m_backgroundSpriteDispatchTable->objectForKey(static_cast<long>(state)))) {
        // The current-part field may still hold this sprite, which lets the layout below hide it
        // before switching.
        removeChild(previous, true);
        m_backgroundSpriteDispatchTable->removeObjectForKey(static_cast<long>(state));
    }
    if (sprite) {
        m_backgroundSpriteDispatchTable->setObject(sprite, static_cast<long>(state));
        sprite->setVisible(false);
        sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
        if (!sprite->getParent()) {
            addChild(sprite);
        }
        // With a preferred size of 200 x 50 the sprite is first given 201 x 51 and then 200 x 50.
        // With zero on both sides the sprite's own preferred size is left as it is.
        if (oldPreferredSize.width != 0 || oldPreferredSize.height != 0) {
            // A different size first, so that the sprite lays itself out again at the preferred one.
            sprite->setPreferredSize(CCSize(oldPreferredSize.width + 1, oldPreferredSize.height + 1));
            sprite->setPreferredSize(oldPreferredSize);
        }
        // Balances the retain above; from here the table and the child list keep the sprite.
        sprite->release();
    }
    // An entry for another state needs no layout now, as the change to that state brings its own.
    if (getState() == state) {
        needsLayout();
    }
}

void CCControlButton::setBackgroundSpriteFrameForState(CCSpriteFrame *spriteFrame, CCControlState state)
{
    CCScale9Sprite *sprite = CCScale9Sprite::createWithSpriteFrame(spriteFrame);
    // When no sprite can be made, the state's present background stays in place.
    if (!sprite) {
        CCLog("CCControlButton: cannot make a background of that sprite frame");
        return;
    }
    setBackgroundSpriteForState(sprite, state);
}

} // namespace extension
} // namespace tern2d
