/*
 * Draws a two-state toggle from five sprites and flips its state when a touch ends while the
 * widget has focus. An image load goes through loadImage, then a size fit, then anchor, flip and
 * tint are applied again. What shows depends on the bright style and m_bIsSelected: the
 * onPressStateChangedTo methods set the five visibilities from the state, while setSelectedState
 * touches just the cross of the current look. initRenderer must have made the sprites before
 * images load or the look changes, since those methods use the pointers directly.
 */
#include "Studio/GUI/UIWidgets/CheckBox.h"

#include "Studio/GUI/System/RendererImage.h"
#include "sprite_nodes/CCSprite.h"
#include "touch_dispatcher/CCTouch.h"

namespace tern2d {
namespace ui {

using extension::ObjectFactory;

ObjectFactory::TInfo CheckBox::Type("CheckBox", &CheckBox::createInstance);

// m_bIsSelected has to start true: init calls setSelectedState(false), which returns early when
// the state is unchanged, so a false here would skip hiding the cross.
CheckBox::CheckBox()
    : m_pBackGroundBoxRenderer(nullptr)
    , m_pBackGroundSelectedBoxRenderer(nullptr)
    , m_pFrontCrossRenderer(nullptr)
    , m_pBackGroundBoxDisabledRenderer(nullptr)
    , m_pFrontCrossDisabledRenderer(nullptr)
    , m_bIsSelected(true)
    , m_pCheckBoxEventListener(nullptr)
    , m_pfnCheckBoxEventSelector(nullptr)
    , m_eBackGroundTexType(UI_TEX_TYPE_LOCAL)
    , m_eBackGroundSelectedTexType(UI_TEX_TYPE_LOCAL)
    , m_eFrontCrossTexType(UI_TEX_TYPE_LOCAL)
    , m_eBackGroundDisabledTexType(UI_TEX_TYPE_LOCAL)
    , m_eFrontCrossDisabledTexType(UI_TEX_TYPE_LOCAL)
{
}

CheckBox::~CheckBox() {}

// A failed init deletes the object while it is still outside the autorelease pool and gives null.
// On success the caller must retain the result, or add it to a parent, to keep it.
CheckBox *CheckBox::create()
{
    CheckBox *checkBox = new CheckBox();
    if (checkBox->init()) {
        checkBox->autorelease();
        return checkBox;
    }
    delete checkBox;
    return nullptr;
}

CCObject *CheckBox::createInstance()
{
    return create();
}

bool CheckBox::init()
{
    if (!Widget::init()) {
        return false;
    }
    setSelectedState(false);
    setTouchEnabled(true);
    return true;
}

std::string CheckBox::getDescription() const
{
    return "CheckBox";
}

// The calls name CCNodeRGBA so that the sprites go in as node children without passing through a
// Widget override of addChild. All five share z -1, so z does not keep a cross above its box;
// instead each cross is added after the boxes it is drawn over.
void CheckBox::initRenderer()
{
    m_pBackGroundBoxRenderer = CCSprite::create();
    m_pBackGroundSelectedBoxRenderer = CCSprite::create();
    m_pFrontCrossRenderer = CCSprite::create();
    m_pBackGroundBoxDisabledRenderer = CCSprite::create();
    m_pFrontCrossDisabledRenderer = CCSprite::create();
    CCNodeRGBA::addChild(m_pBackGroundBoxRenderer, -1, -1);
    CCNodeRGBA::addChild(m_pBackGroundSelectedBoxRenderer, -1, -1);
    CCNodeRGBA::addChild(m_pFrontCrossRenderer, -1, -1);
    CCNodeRGBA::addChild(m_pBackGroundBoxDisabledRenderer, -1, -1);
    CCNodeRGBA::addChild(m_pFrontCrossDisabledRenderer, -1, -1);
}

// --- Images ------------------------------------------------------------------------------------------------

void CheckBox::loadTextures(const char *backGround, const char *backGroundSelected, const char *cross,
                            const char *backGroundDisabled, const char *frontCrossDisabled, TextureResType texType)
{
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

bool CheckBox::loadImage(CCSprite *renderer, const char *name, TextureResType texType, std::string &storedName,
                         TextureResType &storedType)
{
    // Name and type are stored after a successful load, so a clone reloads the image really in
    // use. The early return also keeps a null name from reaching the std::string assignment.
    if (!loadRendererImage(renderer, name, texType, "CheckBox")) {
        return false;
    }
    storedName = name;
    storedType = texType;
    return true;
}

void CheckBox::loadTextureBackGround(const char *backGround, TextureResType texType)
{
    if (!loadImage(m_pBackGroundBoxRenderer, backGround, texType, m_strBackGroundFileName, m_eBackGroundTexType)) {
        return;
    }
    // The box is the image passed with isBox true: with content adapt on, loading a 40x40 box
    // makes m_size 40x40.
    imageScaleChangedWithSize(m_pBackGroundBoxRenderer, true);
    updateAnchorPoint();
    updateFlippedX();
    updateFlippedY();
    updateRGBAToRenderer(m_pBackGroundBoxRenderer);
}

void CheckBox::loadTextureBackGroundSelected(const char *backGroundSelected, TextureResType texType)
{
    if (!loadImage(m_pBackGroundSelectedBoxRenderer, backGroundSelected, texType, m_strBackGroundSelectedFileName,
                   m_eBackGroundSelectedTexType)) {
        return;
    }
    imageScaleChangedWithSize(m_pBackGroundSelectedBoxRenderer, false);
    updateAnchorPoint();
    updateFlippedX();
    updateFlippedY();
    updateRGBAToRenderer(m_pBackGroundSelectedBoxRenderer);
}

void CheckBox::loadTextureFrontCross(const char *cross, TextureResType texType)
{
    if (!loadImage(m_pFrontCrossRenderer, cross, texType, m_strFrontCrossFileName, m_eFrontCrossTexType)) {
        return;
    }
    imageScaleChangedWithSize(m_pFrontCrossRenderer, false);
    updateAnchorPoint();
    updateFlippedX();
    updateFlippedY();
    updateRGBAToRenderer(m_pFrontCrossRenderer);
}

void CheckBox::loadTextureBackGroundDisabled(const char *backGroundDisabled, TextureResType texType)
{
    if (!loadImage(m_pBackGroundBoxDisabledRenderer, backGroundDisabled, texType, m_strBackGroundDisabledFileName,
                   m_eBackGroundDisabledTexType)) {
        return;
    }
    imageScaleChangedWithSize(m_pBackGroundBoxDisabledRenderer, false);
    updateAnchorPoint();
    updateFlippedX();
    updateFlippedY();
    updateRGBAToRenderer(m_pBackGroundBoxDisabledRenderer);
}

void CheckBox::loadTextureFrontCrossDisabled(const char *frontCrossDisabled, TextureResType texType)
{
    if (!loadImage(m_pFrontCrossDisabledRenderer, frontCrossDisabled, texType, m_strFrontCrossDisabledFileName,
                   m_eFrontCrossDisabledTexType)) {
        return;
    }
    imageScaleChangedWithSize(m_pFrontCrossDisabledRenderer, false);
    updateAnchorPoint();
    updateFlippedX();
    updateFlippedY();
    updateRGBAToRenderer(m_pFrontCrossDisabledRenderer);
}

// With content adapt on, the sprite goes back to scale 1 and the box's size becomes m_size: a
// 40x40 box and a 30x30 cross leave m_size at 40x40 and the cross at 30x30. With it off, m_size is
// the target and is not written; at 80x80, box and cross are both fitted to 80x80.
void CheckBox::imageScaleChangedWithSize(CCSprite *renderer, bool isBox)
{
    if (m_bIgnoreSize) {
        renderer->setScale(1.0f);
        if (isBox) {
            m_size = renderer->getContentSize();
        }
        return;
    }
    scaleRendererToSize(renderer, renderer->getContentSize(), m_size);
}

void CheckBox::onSizeChanged()
{
    Widget::onSizeChanged();
    // With content adapt on, this call rewrites m_size, so a size set from outside gives way to
    // the box image's size. The other four sprites do not read m_size in that mode.
    imageScaleChangedWithSize(m_pBackGroundBoxRenderer, true);
    imageScaleChangedWithSize(m_pBackGroundSelectedBoxRenderer, false);
    imageScaleChangedWithSize(m_pFrontCrossRenderer, false);
    imageScaleChangedWithSize(m_pBackGroundBoxDisabledRenderer, false);
    imageScaleChangedWithSize(m_pFrontCrossDisabledRenderer, false);
}

// --- State and touches -------------------------------------------------------------------------------------

// A disabled check box shows its state with the disabled cross, so that a state set while disabled
// neither brings up the bright cross over the disabled box nor leaves a disabled cross on an
// unselected box.
void CheckBox::setSelectedState(bool selected)
{
    if (selected == m_bIsSelected) {
        return;
    }
    // Stored before the renderer check, so a state set early is kept and shown by the next
    // onPressStateChangedTo call.
    m_bIsSelected = selected;
    if (!rendersReady()) {
        return;
    }
    // Just the current look's cross is touched; the other one catches up when the look changes and
    // its onPressStateChangedTo method reads m_bIsSelected.
    if (m_bBright) {
        m_pFrontCrossRenderer->setVisible(selected);
    } else {
        m_pFrontCrossDisabledRenderer->setVisible(selected);
    }
}

// Passing null for either argument stops the events. The owner of the target must clear the
// listener before the target goes away.
void CheckBox::addEventListenerCheckBox(CCObject *target, SEL_SelectedStateEvent selector)
{
    m_pCheckBoxEventListener = target;
    m_pfnCheckBoxEventSelector = selector;
}

void CheckBox::selectedEvent()
{
    if (m_pCheckBoxEventListener && m_pfnCheckBoxEventSelector) {
        (m_pCheckBoxEventListener->*m_pfnCheckBoxEventSelector)(this, CHECKBOX_STATE_EVENT_SELECTED);
    }
}

void CheckBox::unSelectedEvent()
{
    if (m_pCheckBoxEventListener && m_pfnCheckBoxEventSelector) {
        (m_pCheckBoxEventListener->*m_pfnCheckBoxEventSelector)(this, CHECKBOX_STATE_EVENT_UNSELECTED);
    }
}

void CheckBox::onTouchEnded(CCTouch *touch, CCEvent *)
{
    if (!touch) {
        return;
    }
    m_touchEndPos = touch->getLocation();
    if (m_bFocus) {
        // The touch listener runs before the toggle and still reads the old state. The toggle
        // tests m_bIsSelected after this call, so a change made by the listener counts: if it
        // selects an unselected box, the toggle unselects it again and sends
        // CHECKBOX_STATE_EVENT_UNSELECTED.
        sendTouchEvent(TOUCH_EVENT_ENDED);
        if (m_bIsSelected) {
            setSelectedState(false);
            unSelectedEvent();
        } else {
            setSelectedState(true);
            selectedEvent();
        }
    }
    // Runs for a release outside as well, so focus ends with the touch and the parent still gets
    // the end position.
    setFocused(false);
    if (Widget *parent = getWidgetParent()) {
        parent->checkChildInfo(2, this, m_touchEndPos);
    }
}

// --- Looks -------------------------------------------------------------------------------------------------

void CheckBox::onPressStateChangedToNormal()
{
    // The visibility of all five sprites is set here, whatever look came before, so the looks can
    // follow one another in any order.
    m_pBackGroundBoxRenderer->setVisible(true);
    m_pBackGroundSelectedBoxRenderer->setVisible(false);
    m_pBackGroundBoxDisabledRenderer->setVisible(false);
    m_pFrontCrossDisabledRenderer->setVisible(false);
    m_pFrontCrossRenderer->setVisible(m_bIsSelected);
}

void CheckBox::onPressStateChangedToPressed()
{
    m_pBackGroundBoxRenderer->setVisible(false);
    m_pBackGroundSelectedBoxRenderer->setVisible(true);
    m_pBackGroundBoxDisabledRenderer->setVisible(false);
    m_pFrontCrossDisabledRenderer->setVisible(false);
    // The pressed look has no cross image of its own, so the normal cross stays over the pressed
    // box.
    m_pFrontCrossRenderer->setVisible(m_bIsSelected);
}

void CheckBox::onPressStateChangedToDisabled()
{
    m_pBackGroundBoxRenderer->setVisible(false);
    m_pBackGroundSelectedBoxRenderer->setVisible(false);
    m_pBackGroundBoxDisabledRenderer->setVisible(true);
    m_pFrontCrossRenderer->setVisible(false);
    m_pFrontCrossDisabledRenderer->setVisible(m_bIsSelected);
}

// The base call runs even before the sprites exist, when the rest must be skipped. One shared
// anchor keeps box and cross placed on the same point.
void CheckBox::setAnchorPoint(const CCPoint &anchor)
{
    Widget::setAnchorPoint(anchor);
    if (!rendersReady()) {
        return;
    }
    m_pBackGroundBoxRenderer->setAnchorPoint(anchor);
    m_pBackGroundSelectedBoxRenderer->setAnchorPoint(anchor);
    m_pFrontCrossRenderer->setAnchorPoint(anchor);
    m_pBackGroundBoxDisabledRenderer->setAnchorPoint(anchor);
    m_pFrontCrossDisabledRenderer->setAnchorPoint(anchor);
}

// Answers the box image's unscaled size, not the fitted one: a 40x40 box stretched to 80x80 still
// gives 40x40. Before the sprites exist it falls back to m_size.
const CCSize &CheckBox::getContentSize()
{
    return m_pBackGroundBoxRenderer ? m_pBackGroundBoxRenderer->getContentSize() : m_size;
}

// Stays the normal box in the pressed and disabled looks too, when that sprite is hidden.
CCNode *CheckBox::getVirtualRenderer()
{
    return m_pBackGroundBoxRenderer;
}

// Hidden sprites are tinted too, so a later change of look needs no new tint.
void CheckBox::updateTextureColor()
{
    updateColorToRenderer(m_pBackGroundBoxRenderer);
    updateColorToRenderer(m_pBackGroundSelectedBoxRenderer);
    updateColorToRenderer(m_pFrontCrossRenderer);
    updateColorToRenderer(m_pBackGroundBoxDisabledRenderer);
    updateColorToRenderer(m_pFrontCrossDisabledRenderer);
}

void CheckBox::updateTextureOpacity()
{
    updateOpacityToRenderer(m_pBackGroundBoxRenderer);
    updateOpacityToRenderer(m_pBackGroundSelectedBoxRenderer);
    updateOpacityToRenderer(m_pFrontCrossRenderer);
    updateOpacityToRenderer(m_pBackGroundBoxDisabledRenderer);
    updateOpacityToRenderer(m_pFrontCrossDisabledRenderer);
}

void CheckBox::updateTextureRGBA()
{
    updateTextureColor();
    updateTextureOpacity();
}

// The flip uses the sprite's own flag and so leaves the scale set by the size fit alone.
void CheckBox::updateFlippedX()
{
    m_pBackGroundBoxRenderer->setFlipX(m_bFlipX);
    m_pBackGroundSelectedBoxRenderer->setFlipX(m_bFlipX);
    m_pFrontCrossRenderer->setFlipX(m_bFlipX);
    m_pBackGroundBoxDisabledRenderer->setFlipX(m_bFlipX);
    m_pFrontCrossDisabledRenderer->setFlipX(m_bFlipX);
}

void CheckBox::updateFlippedY()
{
    m_pBackGroundBoxRenderer->setFlipY(m_bFlipY);
    m_pBackGroundSelectedBoxRenderer->setFlipY(m_bFlipY);
    m_pFrontCrossRenderer->setFlipY(m_bFlipY);
    m_pBackGroundBoxDisabledRenderer->setFlipY(m_bFlipY);
    m_pFrontCrossDisabledRenderer->setFlipY(m_bFlipY);
}

// --- Clone -------------------------------------------------------------------------------------------------

Widget *CheckBox::createCloneInstance()
{
    return CheckBox::create();
}

// The images are loaded one by one, not through loadTextures, because each keeps its own resource
// type. An image the source has not loaded has an empty name, which loads nothing. A model of
// another class copies nothing.
void CheckBox::copySpecialProperties(Widget *model)
{
    CheckBox *checkBox = dynamic_cast<CheckBox *>(model);
    if (!checkBox) {
        return;
    }
    loadTextureBackGround(checkBox->m_strBackGroundFileName.c_str(), checkBox->m_eBackGroundTexType);
    loadTextureBackGroundSelected(checkBox->m_strBackGroundSelectedFileName.c_str(),
                                  checkBox->m_eBackGroundSelectedTexType);
    loadTextureFrontCross(checkBox->m_strFrontCrossFileName.c_str(), checkBox->m_eFrontCrossTexType);
    loadTextureBackGroundDisabled(checkBox->m_strBackGroundDisabledFileName.c_str(),
                                  checkBox->m_eBackGroundDisabledTexType);
    loadTextureFrontCrossDisabled(checkBox->m_strFrontCrossDisabledFileName.c_str(),
                                  checkBox->m_eFrontCrossDisabledTexType);
    setSelectedState(checkBox->m_bIsSelected);
}

} // namespace ui
} // namespace tern2d
