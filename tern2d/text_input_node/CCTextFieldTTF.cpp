/*
 * Holds typed text in m_inputText and shows it, its bullets or the placeholder through the
 * CCLabelTTF base. Input arrives from the IME dispatcher through insertText and deleteBackward,
 * which ask the field's delegate first and then change the text. m_inputText is the real content
 * even when bullets are shown, and m_nCharCount is kept in step with it. What the label displays
 * is set through the qualified CCLabelTTF::setString, because the field's own setString would
 * store the placeholder or the bullets as typed text.
 */
#include "text_input_node/CCTextFieldTTF.h"

#include <new>

#include "CCDirector.h"
#include "platform/linux/CCEGLView.h"

namespace tern2d {

namespace {

const char *const kBullet = "\xE2\x80\xA2"; // U+2022

bool isContinuationByte(char c)
{
    // UTF-8 continuation bytes have the form 10xxxxxx. For "é" (C3 A9), C3 masks to C0 and starts
    // a character, while A9 masks to 80 and continues it.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

int countCharacters(const std::string &text)
{
    int count = 0;
    for (char c : text) {
        if (!isContinuationByte(c)) {
            ++count;
        }
    }
    return count;
}

void setKeyboardState(bool open)
{
    // Without a GL view there is no keyboard to switch and the call does nothing; the field still
    // counts as attached or detached.
    if (CCEGLView *view = CCDirector::sharedDirector()->getOpenGLView()) {
        view->setIMEKeyboardState(open);
    }
}

} // namespace

CCTextFieldTTF::CCTextFieldTTF()
    : m_pDelegate(nullptr)
    , m_nCharCount(0)
    , m_ColorSpaceHolder(ccc3(127, 127, 127))
    , m_bSecureTextEntry(false)
{
}

CCTextFieldTTF::~CCTextFieldTTF() {}

CCTextFieldTTF *CCTextFieldTTF::textFieldWithPlaceHolder(const char *placeholder, const CCSize &dimensions,
                                                         CCTextAlignment alignment, const char *fontName,
                                                         float fontSize)
{
    CCTextFieldTTF *field = new (std::nothrow) CCTextFieldTTF();
    if (!field) {
        return nullptr;
    }
    // The field starts with an empty placeholder. The real one is set below and reaches the label
    // at once, since no text has been typed yet.
    if (!field->initWithPlaceHolder("", dimensions, alignment, fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (placeholder) {
        field->setPlaceHolder(placeholder);
    }
    return field;
}

CCTextFieldTTF *CCTextFieldTTF::textFieldWithPlaceHolder(const char *placeholder, const char *fontName,
                                                         float fontSize)
{
    CCTextFieldTTF *field = new (std::nothrow) CCTextFieldTTF();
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

bool CCTextFieldTTF::initWithPlaceHolder(const char *placeholder, const CCSize &dimensions,
                                         CCTextAlignment alignment, const char *fontName, float fontSize)
{
    if (placeholder) {
        m_placeHolder = placeholder;
    }
    const std::string shown = m_placeHolder;
    if (!CCLabelTTF::initWithString(shown.c_str(), fontName, fontSize, dimensions, alignment)) {
        return false;
    }
    // The label's init sets its text through setString, which here takes it for typed text: the
    // placeholder is only shown, never typed.
    m_inputText.clear();
    m_nCharCount = 0;
    CCLabelTTF::setString(m_placeHolder.c_str());
    return true;
}

bool CCTextFieldTTF::attachWithIME()
{
    const bool attached = CCIMEDelegate::attachWithIME();
    // The keyboard opens only once the dispatcher has accepted the field. When another field held
    // the attachment, the dispatcher calls that field's didDetachWithIME and not its
    // detachWithIME, so the keyboard is not closed in between.
    if (attached) {
        setKeyboardState(true);
    }
    return attached;
}

bool CCTextFieldTTF::detachWithIME()
{
    const bool detached = CCIMEDelegate::detachWithIME();
    if (detached) {
        setKeyboardState(false);
    }
    return detached;
}

bool CCTextFieldTTF::canAttachWithIME()
{
    // Delegate hooks answer true for "do not", while the dispatcher expects true for "may", hence
    // the negation. Without a delegate the answer is yes.
    return m_pDelegate ? !m_pDelegate->onTextFieldAttachWithIME(this) : true;
}

bool CCTextFieldTTF::canDetachWithIME()
{
    return m_pDelegate ? !m_pDelegate->onTextFieldDetachWithIME(this) : true;
}

void CCTextFieldTTF::setPlaceHolder(const char *text)
{
    m_placeHolder = text ? text : "";
    if (m_inputText.empty()) {
        CCLabelTTF::setString(m_placeHolder.c_str());
    }
}

void CCTextFieldTTF::setSecureTextEntry(bool value)
{
    if (m_bSecureTextEntry == value) {
        return;
    }
    m_bSecureTextEntry = value;
    // setString reads the flag just changed and rebuilds the display. It also assigns m_inputText,
    // so it gets a separate copy and not a pointer into the string being overwritten.
    const std::string text = m_inputText;
    setString(text.c_str());
}

void CCTextFieldTTF::setString(const char *text)
{
    m_inputText = text ? text : "";
    std::string display;
    if (m_bSecureTextEntry) {
        for (size_t i = 0; i < m_inputText.size(); ++i) {
            display += kBullet;
        }
    } else {
        display = m_inputText;
    }
    CCLabelTTF::setString(m_inputText.empty() ? m_placeHolder.c_str() : display.c_str());
    m_nCharCount = countCharacters(m_inputText);
}

const char *CCTextFieldTTF::getString()
{
    return m_inputText.c_str();
}

const char *CCTextFieldTTF::getContentText()
{
    return m_inputText.c_str();
}

void CCTextFieldTTF::insertText(const char *text, int len)
{
    if (!text || len <= 0) {
        return;
    }
    // A delegate hook may drop the field from its parent, and with it the last reference.
    retain();
    std::string inserted(text, static_cast<size_t>(len));
    // Only the text before the first line break is kept. "ab\ncd" inserts "ab", then reports "\n"
    // by itself, and "cd" is dropped. A lone "\n" leaves nothing to insert and goes straight to
    // the return key step.
    const size_t newline = inserted.find('\n');
    if (newline != std::string::npos) {
        inserted.erase(newline);
    }
    bool vetoed = false;
    if (!inserted.empty()) {
        vetoed = m_pDelegate &&
                 m_pDelegate->onTextFieldInsertText(this, inserted.c_str(), static_cast<int>(inserted.size()));
        if (!vetoed) {
            const std::string text2 = m_inputText + inserted;
            setString(text2.c_str());
        }
    }
    // The return key closes the keyboard unless the delegate keeps it.
    if (!vetoed && newline != std::string::npos &&
        !(m_pDelegate && m_pDelegate->onTextFieldInsertText(this, "\n", 1))) {
        detachWithIME();
    }
    // This may destroy the field, so no member may be touched after it.
    release();
}

void CCTextFieldTTF::deleteBackward()
{
    const size_t length = m_inputText.size();
    if (length == 0) {
        return;
    }
    // Back over continuation bytes to the last character's first byte, never before the text's start
    // (a text that starts with stray continuation bytes loses them all as one character).
    size_t start = length - 1;
    // For "a€" (61 E2 82 AC) start goes from 3 to 1, where E2 is not a continuation byte. Three
    // bytes are removed and "a" remains.
    while (start > 0 && isContinuationByte(m_inputText[start])) {
        --start;
    }
    const int n = static_cast<int>(length - start);
    retain();
    // The hook gets a pointer into m_inputText itself, which holds good only until the field's
    // text changes.
    if (!(m_pDelegate && m_pDelegate->onTextFieldDeleteBackward(this, m_inputText.c_str() + start, n))) {
        if (start > 0) {
            const std::string shorter = m_inputText.substr(0, start);
            setString(shorter.c_str());
        } else {
            m_inputText.clear();
            m_nCharCount = 0;
            CCLabelTTF::setString(m_placeHolder.c_str());
        }
    }
    release();
}

void CCTextFieldTTF::draw()
{
    // A delegate that answers true takes over the drawing completely; neither the text nor the
    // placeholder is drawn here.
    if (m_pDelegate && m_pDelegate->onDraw(this)) {
        return;
    }
    if (!m_inputText.empty()) {
        CCLabelTTF::draw();
        return;
    }
    // The placeholder shows in its own colour; the field keeps its colour for the typed text.
    const ccColor3B color = getColor();
    setColor(m_ColorSpaceHolder);
    CCLabelTTF::draw();
    setColor(color);
}

} // namespace tern2d
