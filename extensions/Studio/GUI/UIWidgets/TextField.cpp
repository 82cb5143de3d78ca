/*
 * Lets the user type into a label through the system keyboard, with an optional length limit and
 * password mask, and reports what happened to a listener. UICCTextField is the renderer: acting as
 * its own delegate, it raises a flag for each keyboard event. TextField is the widget around it:
 * its update polls those flags once a frame, sends the matching events and clears them, so
 * listeners run from update and not inside the keyboard's call. Text changes are followed by a
 * rescale, because the label's content size changes with its text. Lengths count UTF-8 characters,
 * not bytes.
 */
#include "Studio/GUI/UIWidgets/TextField.h"

#include <cstring>
#include <new>

#include "Studio/GUI/System/Utf8Text.h"

namespace tern2d {
namespace ui {

using extension::ObjectFactory;

// --- UICCTextField -----------------------------------------------------------------------------------------

UICCTextField::UICCTextField()
    : m_bMaxLengthEnabled(false)
    , m_nMaxLength(0)
    , m_bPasswordEnabled(false)
    , m_strPasswordStyleText("*")
    , m_bAttachWithIME(false)
    , m_bDetachWithIME(false)
    , m_bInsertText(false)
    , m_bDeleteBackward(false)
{
}

UICCTextField::~UICCTextField() {}

// Returns an autoreleased field, or null when allocation or initWithString fails. The text starts
// empty, and a null placeholder skips setPlaceHolder.
UICCTextField *UICCTextField::create(const char *placeholder, const char *fontName, float fontSize)
{
    UICCTextField *field = new (std::nothrow) UICCTextField();
    if (!field) {
        return nullptr;
    }
    if (!field->initWithString("", fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (placeholder) {
        field->setPlaceHolder(placeholder);
    }
    return field;
}

void UICCTextField::onEnter()
{
    // Without this the onTextField callbacks below would not be reached, no flag would be raised
    // and TextField::update would have nothing to report.
    setDelegate(this);
}

void UICCTextField::insertText(const char *text, int len)
{
    if (!text || len <= 0) {
        return;
    }
    // The input method gives len bytes, not necessarily terminated there.
    std::string input(text, static_cast<size_t>(len));
    // A lone newline passes even when the field is full, because the limit applies to text only.
    if (input != "\n" && m_bMaxLengthEnabled) {
        const int count = getCharCount();
        if (count >= m_nMaxLength) {
            // Nothing is added to a full field, but the mask is drawn again so that the label
            // keeps hiding the text.
            if (m_bPasswordEnabled) {
                setPasswordText(getString());
            }
            return;
        }
        if (count + utf8CharacterCount(input) > m_nMaxLength) {
            // Keeps only the characters that still fit, cut at a character boundary. With a limit
            // of 5 and 3 characters present, "abcd" becomes "ab".
            input.resize(utf8PrefixLength(input, m_nMaxLength - count));
        }
    }
    CCTextFieldTTF::insertText(input.c_str(), static_cast<int>(input.size()));
    // The mask covers only what the label shows, so it has to be renewed after each edit made by
    // the base class. An empty field is left as the base class shows it, because masking it would
    // blank the label.
    if (m_bPasswordEnabled && getCharCount() > 0) {
        setPasswordText(getString());
    }
}

void UICCTextField::deleteBackward()
{
    CCTextFieldTTF::deleteBackward();
    if (m_bPasswordEnabled && getCharCount() > 0) {
        setPasswordText(getString());
    }
}

// Only notes the event for the next TextField::update; returning false lets the keyboard attach.
// Detaching and deleting work the same way.
bool UICCTextField::onTextFieldAttachWithIME(CCTextFieldTTF *)
{
    m_bAttachWithIME = true;
    return false;
}

bool UICCTextField::onTextFieldDetachWithIME(CCTextFieldTTF *)
{
    m_bDetachWithIME = true;
    return false;
}

bool UICCTextField::onTextFieldInsertText(CCTextFieldTTF *, const char *text, int len)
{
    // A newline raises no insert flag, so the listener is not told of inserted text for it.
    if (len == 1 && text && text[0] == '\n') {
        return false;
    }
    m_bInsertText = true;
    // True turns the insertion down. insertText has already shortened the input, and the count
    // here is the one before the new text is added.
    return m_bMaxLengthEnabled && getCharCount() >= m_nMaxLength;
}

bool UICCTextField::onTextFieldDeleteBackward(CCTextFieldTTF *, const char *, int)
{
    m_bDeleteBackward = true;
    return false;
}

// Takes exactly one visible ASCII character, from '!' (33) to '~' (126). A space, an empty string
// or a multi-byte character such as a bullet is ignored and the earlier mask character stays. The
// label is not redrawn here.
void UICCTextField::setPasswordStyleText(const char *styleText)
{
    if (!styleText || std::strlen(styleText) != 1) {
        return;
    }
    // The unsigned type keeps bytes above 127 from turning negative where char is signed.
    const unsigned char code = static_cast<unsigned char>(styleText[0]);
    if (code < 33 || code > 126) {
        return;
    }
    m_strPasswordStyleText = styleText;
}

void UICCTextField::setPasswordText(const char *text)
{
    // One mask character stands for each text character, not for each byte: "né" is three bytes
    // long but shows as "**".
    int count = text ? utf8CharacterCount(text) : 0;
    if (m_bMaxLengthEnabled && count > m_nMaxLength) {
        // A negative limit counts as zero, which leaves the mask empty.
        count = m_nMaxLength > 0 ? m_nMaxLength : 0;
    }
    std::string display;
    for (int i = 0; i < count; ++i) {
        display += m_strPasswordStyleText;
    }
    // Calling CCLabelTTF directly changes only the label on screen; the typed text stays in the
    // field, where getString still finds it.
    CCLabelTTF::setString(display.c_str());
}

// --- TextField ---------------------------------------------------------------------------------------------

ObjectFactory::TInfo TextField::Type("TextField", &TextField::createInstance);

// The renderer is null until initRenderer has run, which is the case the null tests in the methods
// below answer for.
TextField::TextField()
    : m_pTextFieldRenderer(nullptr)
    , m_fTouchWidth(0.0f)
    , m_fTouchHeight(0.0f)
    , m_bUseTouchArea(false)
    , m_pTextFieldEventListener(nullptr)
    , m_pfnTextFieldEventSelector(nullptr)
{
}

TextField::~TextField() {}

TextField *TextField::create()
{
    TextField *field = new TextField();
    if (field->init()) {
        field->autorelease();
        return field;
    }
    delete field;
    return nullptr;
}

CCObject *TextField::createInstance()
{
    return create();
}

bool TextField::init()
{
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

std::string TextField::getDescription() const
{
    return "TextField";
}

void TextField::initRenderer()
{
    m_pTextFieldRenderer = UICCTextField::create("input words here", "Thonburi", 20);
    // Added as a plain node child, bypassing any addChild override in Widget; z -1 puts it behind
    // children at z 0 or higher.
    CCNodeRGBA::addChild(m_pTextFieldRenderer, -1, -1);
}

void TextField::onEnter()
{
    Widget::onEnter();
    // Events depend on this: update is where the renderer's flags are read and sent on.
    scheduleUpdate();
}

// --- Text ----------------------------------------------------------------------------------------------------

void TextField::setText(const std::string &text)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    std::string kept = text;
    if (m_pTextFieldRenderer->isMaxLengthEnabled()) {
        // Cuts the text to the limit at a character boundary, so "abcdef" under a limit of 4 is
        // stored as "abcd".
        kept.resize(utf8PrefixLength(kept, m_pTextFieldRenderer->getMaxLength()));
    }
    if (m_pTextFieldRenderer->isPasswordEnabled()) {
        m_pTextFieldRenderer->setPasswordText(kept.c_str());
        // The field is emptied first because insertText appends. Going through insertText rather
        // than setString has the mask drawn after the text is stored. Empty text ends with the
        // cleared field, since insertText returns at once for a length of zero.
        m_pTextFieldRenderer->setString("");
        m_pTextFieldRenderer->insertText(kept.c_str(), static_cast<int>(kept.size()));
    } else {
        m_pTextFieldRenderer->setString(kept.c_str());
    }
    // The new text has a new content size, so the widget's size or the label's scale must be
    // worked out again. The placeholder and font setters do the same for the same reason.
    textfieldRendererScaleChangedWithSize();
}

const char *TextField::getStringValue()
{
    if (!m_pTextFieldRenderer) {
        return "";
    }
    return m_pTextFieldRenderer->getString();
}

void TextField::setPlaceHolder(const std::string &value)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->setPlaceHolder(value.c_str());
    textfieldRendererScaleChangedWithSize();
}

const char *TextField::getPlaceHolder()
{
    if (!m_pTextFieldRenderer) {
        return "";
    }
    return m_pTextFieldRenderer->getPlaceHolder();
}

void TextField::setFontSize(int size)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->setFontSize(static_cast<float>(size));
    textfieldRendererScaleChangedWithSize();
}

int TextField::getFontSize()
{
    if (!m_pTextFieldRenderer) {
        return 0;
    }
    // Any fraction in the renderer's size is dropped.
    return static_cast<int>(m_pTextFieldRenderer->getFontSize());
}

void TextField::setFontName(const std::string &name)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->setFontName(name.c_str());
    textfieldRendererScaleChangedWithSize();
}

const char *TextField::getFontName()
{
    if (!m_pTextFieldRenderer) {
        return "";
    }
    return m_pTextFieldRenderer->getFontName();
}

void TextField::setTextAreaSize(const CCSize &size)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->setDimensions(size);
}

void TextField::setTextHorizontalAlignment(CCTextAlignment alignment)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->setHorizontalAlignment(alignment);
}

void TextField::setTextVerticalAlignment(CCVerticalTextAlignment alignment)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->setVerticalAlignment(alignment);
}

void TextField::setMaxLengthEnabled(bool enable)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    // Only switches the rule on or off; text already present is not cut here but by the next
    // setText or setMaxLength.
    m_pTextFieldRenderer->setMaxLengthEnabled(enable);
}

bool TextField::isMaxLengthEnabled()
{
    if (!m_pTextFieldRenderer) {
        return false;
    }
    return m_pTextFieldRenderer->isMaxLengthEnabled();
}

void TextField::setMaxLength(int length)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->setMaxLength(length);
    // Setting the text again applies the new limit to what is already there: with the limit
    // enabled, going from 10 to 3 turns "abcdef" into "abc". The string is copied because setText
    // rewrites the renderer the pointer came from.
    setText(std::string(getStringValue()));
}

int TextField::getMaxLength()
{
    if (!m_pTextFieldRenderer) {
        return 0;
    }
    return m_pTextFieldRenderer->getMaxLength();
}

void TextField::setPasswordEnabled(bool enable)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->setPasswordEnabled(enable);
    // The same text is set again so that the label switches between mask and plain text at once.
    setText(std::string(getStringValue()));
}

bool TextField::isPasswordEnabled()
{
    if (!m_pTextFieldRenderer) {
        return false;
    }
    return m_pTextFieldRenderer->isPasswordEnabled();
}

void TextField::setPasswordStyleText(const char *styleText)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    if (!styleText) {
        return;
    }
    m_pTextFieldRenderer->setPasswordStyleText(styleText);
    m_strPasswordStyleText = styleText;
    // Draws an existing mask again with the new character.
    setText(std::string(getStringValue()));
}

// --- Touches and the keyboard --------------------------------------------------------------------------------

void TextField::setTouchSize(const CCSize &size)
{
    // Takes effect in hitTest only while m_bUseTouchArea is set; the drawn size does not change.
    m_fTouchWidth = size.width;
    m_fTouchHeight = size.height;
}

bool TextField::hitTest(const CCPoint &point)
{
    if (!m_bUseTouchArea) {
        return Widget::hitTest(point);
    }
    const CCPoint local = convertToNodeSpace(point);
    // The touch area hangs on the anchor point like the widget itself. For a 200 by 40 area
    // anchored at (0.5, 0.5), left is -100 and bottom is -20, so local (90, -15) hits and (110, 0)
    // misses. The edges count as inside.
    const float left = -m_fTouchWidth * m_obAnchorPoint.x;
    const float bottom = -m_fTouchHeight * m_obAnchorPoint.y;
    return local.x >= left && local.x <= m_fTouchWidth + left && local.y >= bottom &&
           local.y <= m_fTouchHeight + bottom;
}

bool TextField::onTouchBegan(CCTouch *touch, CCEvent *event)
{
    if (!m_pTextFieldRenderer) {
        return false;
    }
    const bool taken = Widget::onTouchBegan(touch, event);
    // m_bHitted is read after the base call, so only a touch that landed on the field opens the
    // keyboard.
    if (m_bHitted) {
        m_pTextFieldRenderer->attachWithIME();
    }
    return taken;
}

void TextField::attachWithIME()
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->attachWithIME();
}

void TextField::didNotSelectSelf()
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    // Gives up the keyboard that onTouchBegan or attachWithIME asked for.
    m_pTextFieldRenderer->detachWithIME();
}

// --- Events --------------------------------------------------------------------------------------------------

void TextField::addEventListenerTextField(CCObject *target, SEL_TextFieldEvent selector)
{
    // The target is stored without a retain, so whoever registers it must clear it here before it
    // is destroyed. A new pair replaces the old one.
    m_pTextFieldEventListener = target;
    m_pfnTextFieldEventSelector = selector;
}

void TextField::update(float)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    // A listener may drop the field from its parent, and with it the last reference.
    retain();
    // Events go out in this fixed order, whatever order they happened in. A flag holds no count,
    // so three insertions between two frames give one event. Each flag is cleared after its
    // listener returns, so raising the same flag inside that listener does not cause another
    // event.
    if (getAttachWithIME()) {
        attachWithIMEEvent();
        setAttachWithIME(false);
    }
    if (getDetachWithIME()) {
        detachWithIMEEvent();
        setDetachWithIME(false);
    }
    if (getInsertText()) {
        insertTextEvent();
        setInsertText(false);
        // Typing changes the label's content size without passing through setText, so the fit is
        // renewed here, after the listener has had its chance to change the text.
        textfieldRendererScaleChangedWithSize();
    }
    if (getDeleteBackward()) {
        deleteBackwardEvent();
        setDeleteBackward(false);
        textfieldRendererScaleChangedWithSize();
    }
    // This may destroy the field, so nothing after it may use a member.
    release();
}

void TextField::sendTextFieldEvent(TextFiledEventType type)
{
    if (m_pTextFieldEventListener && m_pfnTextFieldEventSelector) {
        (m_pTextFieldEventListener->*m_pfnTextFieldEventSelector)(this, type);
    }
}

void TextField::attachWithIMEEvent()
{
    sendTextFieldEvent(TEXTFIELD_EVENT_ATTACH_WITH_IME);
}

void TextField::detachWithIMEEvent()
{
    sendTextFieldEvent(TEXTFIELD_EVENT_DETACH_WITH_IME);
}

void TextField::insertTextEvent()
{
    sendTextFieldEvent(TEXTFIELD_EVENT_INSERT_TEXT);
}

void TextField::deleteBackwardEvent()
{
    sendTextFieldEvent(TEXTFIELD_EVENT_DELETE_BACKWARD);
}

bool TextField::getAttachWithIME()
{
    if (!m_pTextFieldRenderer) {
        return false;
    }
    return m_pTextFieldRenderer->getAttachWithIME();
}

void TextField::setAttachWithIME(bool attach)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->setAttachWithIME(attach);
}

bool TextField::getDetachWithIME()
{
    if (!m_pTextFieldRenderer) {
        return false;
    }
    return m_pTextFieldRenderer->getDetachWithIME();
}

void TextField::setDetachWithIME(bool detach)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->setDetachWithIME(detach);
}

bool TextField::getInsertText()
{
    if (!m_pTextFieldRenderer) {
        return false;
    }
    return m_pTextFieldRenderer->getInsertText();
}

void TextField::setInsertText(bool insert)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->setInsertText(insert);
}

bool TextField::getDeleteBackward()
{
    if (!m_pTextFieldRenderer) {
        return false;
    }
    return m_pTextFieldRenderer->getDeleteBackward();
}

void TextField::setDeleteBackward(bool deleteBackward)
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    m_pTextFieldRenderer->setDeleteBackward(deleteBackward);
}

// --- Size and renderer ---------------------------------------------------------------------------------------

void TextField::onSizeChanged()
{
    Widget::onSizeChanged();
    textfieldRendererScaleChangedWithSize();
}

// Either the label sets the widget's size or the widget's size is forced on the label, depending
// on m_bIgnoreSize. It runs after resizing and after changes to the text, placeholder or font.
void TextField::textfieldRendererScaleChangedWithSize()
{
    if (!m_pTextFieldRenderer) {
        return;
    }
    if (m_bIgnoreSize) {
        // Zero dimensions let the label take the natural size of its text, which then becomes the
        // widget's size.
        m_pTextFieldRenderer->setDimensions(CCSizeZero);
        m_pTextFieldRenderer->setScale(1.0f);
        m_size = m_pTextFieldRenderer->getContentSize();
        return;
    }
    m_pTextFieldRenderer->setDimensions(m_size);
    const CCSize text = m_pTextFieldRenderer->getContentSize();
    // An empty label has no extent to divide by, so it keeps a scale of 1.
    if (text.width <= 0 || text.height <= 0) {
        m_pTextFieldRenderer->setScale(1.0f);
        return;
    }
    // Stretches what the label measured to the widget's box: a 200 by 40 widget over a 100 by 40
    // label gets scales 2 and 1.
    m_pTextFieldRenderer->setScaleX(m_size.width / text.width);
    m_pTextFieldRenderer->setScaleY(m_size.height / text.height);
}

void TextField::setAnchorPoint(const CCPoint &anchor)
{
    Widget::setAnchorPoint(anchor);
    if (m_pTextFieldRenderer) {
        // The label gets the same anchor, so it stays aligned with the widget's box and with the
        // touch area in hitTest.
        m_pTextFieldRenderer->setAnchorPoint(anchor);
    }
}

const CCSize &TextField::getContentSize()
{
    if (!m_pTextFieldRenderer) {
        return m_size;
    }
    // This is the label's size before the scale set by textfieldRendererScaleChangedWithSize, so
    // it can differ from m_size.
    return m_pTextFieldRenderer->getContentSize();
}

CCNode *TextField::getVirtualRenderer()
{
    return m_pTextFieldRenderer;
}

void TextField::updateTextureColor()
{
    updateColorToRenderer(m_pTextFieldRenderer);
}

void TextField::updateTextureOpacity()
{
    updateOpacityToRenderer(m_pTextFieldRenderer);
}

void TextField::updateTextureRGBA()
{
    updateRGBAToRenderer(m_pTextFieldRenderer);
}

Widget *TextField::createCloneInstance()
{
    return TextField::create();
}

void TextField::copySpecialProperties(Widget *model)
{
    TextField *field = dynamic_cast<TextField *>(model);
    if (!field) {
        return;
    }
    UICCTextField *renderer = field->m_pTextFieldRenderer;
    // On a fresh clone the text goes in before the limit and the mask, and the setters below then
    // apply both to it.
    setText(renderer->getString());
    setPlaceHolder(renderer->getPlaceHolder());
    setFontSize(static_cast<int>(renderer->getFontSize()));
    setFontName(renderer->getFontName());
    // The limit is enabled before its length is copied, so the setText inside setMaxLength already
    // cuts by it. Enabling alone cuts nothing, which matters while a fresh clone's limit is still
    // 0.
    setMaxLengthEnabled(renderer->isMaxLengthEnabled());
    setMaxLength(renderer->getMaxLength());
    setPasswordEnabled(renderer->isPasswordEnabled());
    setPasswordStyleText(field->m_strPasswordStyleText.c_str());
    // The flags come last, so they overwrite any that the setters above raised. An event still
    // pending on the source is then pending on the clone too.
    setAttachWithIME(renderer->getAttachWithIME());
    setDetachWithIME(renderer->getDetachWithIME());
    setInsertText(renderer->getInsertText());
    setDeleteBackward(renderer->getDeleteBackward());
}

} // namespace ui
} // namespace tern2d
