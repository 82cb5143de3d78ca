/*
 * A button that acts as a text field by driving a platform edit box. The setters keep a value here
 * where needed and forward it to the platform box if there is one; the node overrides do the same
 * after calling the button's version, so that both stay at the same place, size and visibility. A
 * touch released inside opens the keyboard, and the keyboard notifications come back here to shift
 * the view when the keyboard would cover the box.
 */
#include "GUI/CCEditBox/CCEditBox.h"

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "GUI/CCEditBox/CCEditBoxImpl.h"
#include "cocoa/CCAffineTransform.h"
#include "script_support/CCScriptSupport.h"

namespace tern2d {
namespace extension {

CCEditBox::CCEditBox()
    : m_pEditBoxImpl(nullptr)
    , m_pDelegate(nullptr)
    , m_eEditBoxInputMode(kEditBoxInputModeSingleLine)
    , m_eEditBoxInputFlag(kEditBoxInputFlagInitialCapsAllCharacters)
    , m_eKeyboardReturnType(kKeyboardReturnTypeDefault)
    , m_nFontSize(-1)
    , m_nPlaceholderFontSize(-1)
    , m_colText(ccWHITE)
    , m_colPlaceHolder(ccGRAY)
    , m_nMaxLength(0)
    , m_fAdjustHeight(0.0f)
    , m_nScriptEditBoxHandler(0)
{
}

CCEditBox::~CCEditBox()
{
    unregisterScriptEditBoxHandler();
    if (m_pEditBoxImpl) {
        // The platform box closes its field without telling anyone; a keyboard going down on the way
        // still reaches keyboardWillHide here, which returns the GL view, so the pointer stays set until
        // the platform box is gone.
        m_pEditBoxImpl->setDelegate(nullptr);
        delete m_pEditBoxImpl;
        m_pEditBoxImpl = nullptr;
    }
}

CCEditBox *CCEditBox::create(const CCSize &size, CCScale9Sprite *normal, CCScale9Sprite *pressed,
                             CCScale9Sprite *disabled)
{
    // Only the normal background takes part in initialisation; the pressed and disabled ones are
    // optional and are set once that has succeeded. A box that fails to initialise is deleted
    // directly, as it has not been autoreleased yet.
    CCEditBox *box = new CCEditBox();
    if (!box->initWithSizeAndBackgroundSprite(size, normal)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    if (pressed) {
        box->setBackgroundSpriteForState(pressed, CCControlStateHighlighted);
    }
    if (disabled) {
        box->setBackgroundSpriteForState(disabled, CCControlStateDisabled);
    }
    return box;
}

bool CCEditBox::initWithSizeAndBackgroundSprite(const CCSize &size, CCScale9Sprite *normal)
{
    if (!initWithBackgroundSprite(normal)) {
        return false;
    }
    delete m_pEditBoxImpl; // a second initialisation replaces the platform box
    // The platform box is created before the size and position are set below, because setPosition
    // forwards to it. Its delegate is set here too, so that one registered before initialisation
    // is not lost.
    m_pEditBoxImpl = __createSystemEditBox(this);
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->initWithSize(size);
        m_pEditBoxImpl->setDelegate(m_pDelegate);
    }
    setZoomOnTouchDown(false);
    setPreferredSize(size);
    setPosition(CCPoint(0, 0));
    // The box is its own target. The control does not retain targets, so this makes no reference
    // cycle.
    addTargetWithActionForControlEvent(this, cccontrol_selector(CCEditBox::touchDownAction),
                                       CCControlEventTouchUpInside);
    return true;
}

// Runs on CCControlEventTouchUpInside, so the keyboard opens when the finger is lifted inside the
// box, not when it first touches it.
void CCEditBox::touchDownAction(CCObject *, unsigned int)
{
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->openKeyboard();
    }
}

void CCEditBox::setDelegate(CCEditBoxDelegate *delegate)
{
    m_pDelegate = delegate;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setDelegate(delegate);
    }
}

// A null text is ignored and leaves the old one in place; clearing the box takes an empty string.
void CCEditBox::setText(const char *text)
{
    if (!text) {
        return;
    }
    m_strText = text;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setText(text);
    }
}

// Asks the platform box rather than m_strText. A missing box or a null answer becomes an empty
// string, so callers never receive null.
const char *CCEditBox::getText()
{
    if (m_pEditBoxImpl) {
        const char *text = m_pEditBoxImpl->getText();
        if (text) {
            return text;
        }
    }
    return "";
}

void CCEditBox::setPlaceHolder(const char *text)
{
    if (!text) {
        return;
    }
    m_strPlaceHolder = text;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setPlaceHolder(text);
    }
}

void CCEditBox::setFont(const char *fontName, int fontSize)
{
    if (!fontName) {
        return;
    }
    m_strFontName = fontName;
    m_nFontSize = fontSize;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setFont(fontName, fontSize);
    }
}

void CCEditBox::setFontName(const char *fontName)
{
    if (!fontName) {
        return;
    }
    m_strFontName = fontName;
    // The platform box takes name and size together, and -1 marks a size not chosen yet. Calling
    // setFontName("Arial") first only stores the name; setFontSize(20) then forwards ("Arial",
    // 20). In the other order setFontName does the forwarding. The placeholder font works the same
    // way with its own pair of members.
    if (m_pEditBoxImpl && m_nFontSize != -1) {
        m_pEditBoxImpl->setFont(fontName, m_nFontSize);
    }
}

void CCEditBox::setFontSize(int fontSize)
{
    m_nFontSize = fontSize;
    if (m_pEditBoxImpl && !m_strFontName.empty()) {
        m_pEditBoxImpl->setFont(m_strFontName.c_str(), fontSize);
    }
}

void CCEditBox::setFontColor(const ccColor3B &color)
{
    m_colText = color;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setFontColor(color);
    }
}

void CCEditBox::setPlaceholderFont(const char *fontName, int fontSize)
{
    if (!fontName) {
        return;
    }
    m_strPlaceholderFontName = fontName;
    m_nPlaceholderFontSize = fontSize;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setPlaceholderFont(fontName, fontSize);
    }
}

void CCEditBox::setPlaceholderFontName(const char *fontName)
{
    if (!fontName) {
        return;
    }
    m_strPlaceholderFontName = fontName;
    if (m_pEditBoxImpl && m_nPlaceholderFontSize != -1) {
        m_pEditBoxImpl->setPlaceholderFont(fontName, m_nPlaceholderFontSize);
    }
}

void CCEditBox::setPlaceholderFontSize(int fontSize)
{
    m_nPlaceholderFontSize = fontSize;
    if (m_pEditBoxImpl && !m_strPlaceholderFontName.empty()) {
        m_pEditBoxImpl->setPlaceholderFont(m_strPlaceholderFontName.c_str(), fontSize);
    }
}

void CCEditBox::setPlaceholderFontColor(const ccColor3B &color)
{
    m_colPlaceHolder = color;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setPlaceholderFontColor(color);
    }
}

void CCEditBox::setInputMode(EditBoxInputMode inputMode)
{
    m_eEditBoxInputMode = inputMode;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setInputMode(inputMode);
    }
}

void CCEditBox::setInputFlag(EditBoxInputFlag inputFlag)
{
    m_eEditBoxInputFlag = inputFlag;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setInputFlag(inputFlag);
    }
}

void CCEditBox::setMaxLength(int maxLength)
{
    m_nMaxLength = maxLength;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setMaxLength(maxLength);
    }
}

void CCEditBox::setReturnType(KeyboardReturnType returnType)
{
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setReturnType(returnType);
    }
}

void CCEditBox::registerScriptEditBoxHandler(int handler)
{
    // Registering the handler already held would give it back and keep it.
    if (handler == m_nScriptEditBoxHandler) {
        return;
    }
    // The handler held so far is given back to the script engine before its number is overwritten,
    // since nothing else here remembers it.
    unregisterScriptEditBoxHandler();
    m_nScriptEditBoxHandler = handler;
}

void CCEditBox::unregisterScriptEditBoxHandler()
{
    if (m_nScriptEditBoxHandler == 0) {
        return;
    }
    const int handler = m_nScriptEditBoxHandler;
    // Cleared before the engine is called, so that a nested or repeated call finds 0, the mark for
    // no handler, and does not remove the same handler twice. Without a script engine the number
    // is simply forgotten.
    m_nScriptEditBoxHandler = 0;
    if (CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
        engine->removeScriptHandler(handler);
    }
}

void CCEditBox::setPosition(const CCPoint &pos)
{
    CCControlButton::setPosition(pos);
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setPosition(pos);
    }
}

void CCEditBox::setAnchorPoint(const CCPoint &anchorPoint)
{
    CCControlButton::setAnchorPoint(anchorPoint);
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setAnchorPoint(anchorPoint);
    }
}

void CCEditBox::setContentSize(const CCSize &size)
{
    CCControlButton::setContentSize(size);
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setContentSize(size);
    }
}

void CCEditBox::setVisible(bool visible)
{
    CCControlButton::setVisible(visible);
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setVisible(visible);
    }
}

// The button draws its background first, and the platform box gets its turn afterwards.
void CCEditBox::visit()
{
    CCControlButton::visit();
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->visit();
    }
}

void CCEditBox::onEnter()
{
    CCControlButton::onEnter();
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->onEnter();
    }
}

void CCEditBox::onExit()
{
    CCControlButton::onExit();
    if (m_pEditBoxImpl) {
        // Leaving the scene closes the keyboard, which would otherwise stay open for a box no
        // longer shown.
        m_pEditBoxImpl->closeKeyboard();
    }
}

void CCEditBox::keyboardWillShow(CCIMEKeyboardNotificationInfo &info)
{
    const CCSize size = getContentSize();
    // The content rectangle is taken to world coordinates so that it can be compared with the
    // keyboard's final rectangle, whatever parents the box has.
    CCRect tracked = CCRectApplyAffineTransform(CCRect(0, 0, size.width, size.height), nodeToWorldTransform());
    tracked.origin.y -= 4;
    if (!tracked.intersectsRect(info.end)) {
        return;
    }
    // The distance runs from the lowered bottom edge to the keyboard's top. A box whose bottom is
    // at 100 is tracked from 96; with the keyboard's top at 250 the distance is 154, which would
    // put the box's real bottom at 254, 4 above the keyboard. A box the keyboard does not touch
    // has already returned, without any animation.
    m_fAdjustHeight = info.end.getMaxY() - tracked.getMinY();
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->doAnimationWhenKeyboardMove(info.duration, m_fAdjustHeight);
    }
}

void CCEditBox::keyboardDidShow(CCIMEKeyboardNotificationInfo &) {}

void CCEditBox::keyboardWillHide(CCIMEKeyboardNotificationInfo &info)
{
    if (m_pEditBoxImpl) {
        // Passes the distance stored by keyboardWillShow with its sign reversed, so a shift of 154
        // is answered by one of -154.
        m_pEditBoxImpl->doAnimationWhenKeyboardMove(info.duration, -m_fAdjustHeight);
    }
}

void CCEditBox::keyboardDidHide(CCIMEKeyboardNotificationInfo &) {}

} // namespace extension
} // namespace tern2d
