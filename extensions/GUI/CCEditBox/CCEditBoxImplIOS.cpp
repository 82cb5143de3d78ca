/*
 * Keeps the two faces of an edit box in step: a native text field placed in screen coordinates,
 * and two labels that are children of the box. The field holds the text and the labels are
 * refreshed from it; whether the field is hidden tells setText if the labels need updating too.
 * openKeyboard hides the labels, lays the field over the box and starts editing, and onEndEditing
 * swaps them back. Sizes and positions come in design points, are scaled to pixels and then halved
 * on a retina screen. initWithSize has to succeed first, since the text, font and keyboard calls
 * do nothing without a control.
 */
#include "GUI/CCEditBox/CCEditBoxImplIOS.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "GUI/CCEditBox/EditBoxImplIOS.h"
#include "cocoa/CCAffineTransform.h"
#include "label_nodes/CCLabelTTF.h"
#include "platform/linux/CCEGLView.h"
#include "platform/linux/CCFontRegistry.h"

namespace tern2d {
namespace extension {

namespace {

// The platform's keyboard types, return keys and text traits.
const int kKeyboardTypeDefault = 0;
const int kKeyboardTypeNumbersAndPunctuation = 2;
const int kKeyboardTypeURL = 3;
const int kKeyboardTypePhonePad = 5;
const int kKeyboardTypeEmailAddress = 7;
const int kKeyboardTypeDecimalPad = 8;

const int kReturnKeyDefault = 0;
const int kReturnKeyGo = 1;
const int kReturnKeySearch = 6;
const int kReturnKeySend = 7;
const int kReturnKeyDone = 9;

const int kAutocorrectionNo = 1;
const int kAutocapitalizationWords = 1;
const int kAutocapitalizationSentences = 2;
const int kAutocapitalizationAllCharacters = 3;

// U+25CF BLACK CIRCLE.
const char *const kBullet = "\xE2\x97\x8F";

// Fonts exist as fontconfig knows them: a name counts when it does not fall back to the default family.
bool fontExists(const std::string &name)
{
    const std::string family = fonts::resolveFamily(name.c_str());
    if (family.empty()) {
        return false;
    }
    // The fallback family counts as found only when it was asked for by name, in upper or lower
    // case; otherwise it means the name is unknown.
    return family != fonts::kFallbackFamily || strcasecmp(name.c_str(), fonts::kFallbackFamily) == 0;
}

// Pixels per design point across; 1 while there is no GL view. The scale is read at each use, so a
// field sized under one scale keeps that size until the next setContentSize.
float glScaleX()
{
    CCEGLView *view = editBoxGLView();
    return view ? view->getScaleX() : 1.0f;
}

float glScaleY()
{
    CCEGLView *view = editBoxGLView();
    return view ? view->getScaleY() : 1.0f;
}

} // namespace

// Until initWithSize succeeds the new object keeps only its position, anchor, size and length
// limit; texts, fonts, colours and keyboard settings given earlier are dropped.
CCEditBoxImpl *__createSystemEditBox(CCEditBox *editBox)
{
    return new CCEditBoxImplIOS(editBox);
}

CCEditBoxImplIOS::CCEditBoxImplIOS(CCEditBox *editBox)
    : CCEditBoxImpl(editBox)
    , m_pLabel(nullptr)
    , m_pLabelPlaceHolder(nullptr)
    , m_tContentSize(0, 0)
    , m_obPosition(0, 0)
    , m_obAnchorPoint(0.5f, 0.5f)
    , m_systemControl(nullptr)
    , m_nMaxTextLength(-1)
    , m_bInRetinaMode(false)
{
    // Decided once for the life of the box, and only for a scale factor of exactly 2; with no GL
    // view it stays false.
    CCEGLView *view = editBoxGLView();
    m_bInRetinaMode = view && view->getEAGLView()->contentScaleFactor() == 2.0f;
}

CCEditBoxImplIOS::~CCEditBoxImplIOS()
{
    // Cleared first: a keyboard that goes down while the control closes asks this object to return the
    // GL view, which needs no control.
    EditBoxImplIOS *control = m_systemControl;
    m_systemControl = nullptr;
    delete control;
}

bool CCEditBoxImplIOS::initWithSize(const CCSize &size)
{
    // The field's frame is in screen points: a 200 x 40 box at scale 1.5 gives 300 x 60, or 150 x
    // 30 in retina mode.
    host::ui::Rect frame{0, 0, size.width * glScaleX(), size.height * glScaleY()};
    if (m_bInRetinaMode) {
        frame.width /= 2.0f;
        frame.height /= 2.0f;
    }
    delete m_systemControl;
    m_systemControl = EditBoxImplIOS::create(frame, this);
    if (!m_systemControl) {
        return false;
    }
    // The labels must exist before setContentSize, which is what places them.
    initInactiveLabels(size);
    setContentSize(size);
    return true;
}

void CCEditBoxImplIOS::initInactiveLabels(const CCSize &size)
{
    const std::string fontName = m_systemControl->textField()->fontName();
    // Labels from an earlier call are kept. They live as children of the edit box, so this object
    // neither retains nor releases them.
    if (!m_pLabel) {
        m_pLabel = CCLabelTTF::create("", "", 0);
        if (m_pLabel) {
            m_pLabel->setAnchorPoint(CCPoint(0, 0.5f));
            m_pLabel->setColor(ccWHITE);
            m_pLabel->setVisible(false);
            m_pEditBox->addChild(m_pLabel, 9999);
        }
    }
    if (!m_pLabelPlaceHolder) {
        m_pLabelPlaceHolder = CCLabelTTF::create("", "", 0);
        if (m_pLabelPlaceHolder) {
            m_pLabelPlaceHolder->setAnchorPoint(CCPoint(0, 0.5f));
            m_pLabelPlaceHolder->setColor(ccGRAY);
            // The placeholder starts visible and the text label hidden, which matches a field that
            // is still empty.
            m_pEditBox->addChild(m_pLabelPlaceHolder, 9999);
        }
    }
    // Two thirds of the height, cut to a whole number: a box 40 high gets size 26.
    const int fontSize = static_cast<int>(size.height * 2.0f / 3.0f);
    setFont(fontName.c_str(), fontSize);
    setPlaceholderFont(fontName.c_str(), fontSize);
}

void CCEditBoxImplIOS::placeInactiveLabels()
{
    // The labels are anchored at the middle of their left edge, so this centres them vertically, 5
    // points in from the left.
    const CCPoint place(5, m_tContentSize.height / 2.0f);
    if (m_pLabel) {
        m_pLabel->setPosition(place);
    }
    if (m_pLabelPlaceHolder) {
        m_pLabelPlaceHolder->setPosition(place);
    }
}

// The argument only gives the number of bullets in secure entry; otherwise the field's own text is
// shown. Callers therefore have to put a new text into the field before they call this.
void CCEditBoxImplIOS::setInactiveText(const char *text)
{
    if (!m_pLabel || !m_systemControl) {
        return;
    }
    const std::shared_ptr<host::ui::CustomUITextField> &field = m_systemControl->textField();
    if (field->isSecureTextEntry()) {
        // One bullet per byte of the text, not per character.
        std::string bullets;
        for (size_t i = 0, n = text ? std::strlen(text) : 0; i < n; ++i) {
            bullets += kBullet;
        }
        m_pLabel->setString(bullets.c_str());
    } else {
        m_pLabel->setString(field->text().c_str());
    }
    // Clipped at the right, 5 points inside the box on either side.
    const float maxWidth = std::max(0.0f, m_pEditBox->getContentSize().width - 10.0f);
    // Measured after the string is set, so the width is that of the new text. In a box 200 wide, a
    // text 250 wide is cut to 190; a box under 10 wide shows nothing.
    CCRect rect = m_pLabel->getTextureRect();
    if (rect.size.width > maxWidth) {
        rect.size.width = maxWidth;
        m_pLabel->setTextureRect(rect);
    }
}

void CCEditBoxImplIOS::setFont(const char *fontName, int fontSize)
{
    if (!m_systemControl) {
        return;
    }
    const std::string name = fontName ? fontName : "";
    // Only the field needs the scaled size, as the labels are drawn in design points. Size 20 at
    // scale 1.5 becomes 30 for the field, or 15 in retina mode.
    float fieldSize = fontSize * glScaleX();
    if (m_bInRetinaMode) {
        fieldSize /= 2.0f;
    }
    const std::shared_ptr<host::ui::CustomUITextField> &field = m_systemControl->textField();
    field->setFont(!name.empty() && fontExists(name) ? name : std::string(fonts::kFallbackFamily), fieldSize);
    for (CCLabelTTF *label : {m_pLabel, m_pLabelPlaceHolder}) {
        if (label) {
            label->setFontName(name.c_str());
            label->setFontSize(static_cast<float>(fontSize));
        }
    }
}

void CCEditBoxImplIOS::setFontColor(const ccColor3B &color)
{
    if (m_systemControl) {
        // The field takes channels from 0 to 1, so 255 becomes 1 and 51 becomes 0.2; the text is
        // fully opaque.
        m_systemControl->textField()->setTextColor(
            host::ui::TextField::Color{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f});
    }
    if (m_pLabel) {
        m_pLabel->setColor(color);
    }
}

void CCEditBoxImplIOS::setPlaceholderFont(const char *, int) {}

void CCEditBoxImplIOS::setPlaceholderFontColor(const ccColor3B &color)
{
    if (m_pLabelPlaceHolder) {
        m_pLabelPlaceHolder->setColor(color);
    }
}

void CCEditBoxImplIOS::setInputMode(EditBoxInputMode inputMode)
{
    if (!m_systemControl) {
        return;
    }
    int type = kKeyboardTypeDefault;
    switch (inputMode) {
    case kEditBoxInputModeEmailAddr:
        type = kKeyboardTypeEmailAddress;
        break;
    case kEditBoxInputModeNumeric:
        type = kKeyboardTypeNumbersAndPunctuation;
        break;
    case kEditBoxInputModePhoneNumber:
        type = kKeyboardTypePhonePad;
        break;
    case kEditBoxInputModeUrl:
        type = kKeyboardTypeURL;
        break;
    case kEditBoxInputModeDecimal:
        type = kKeyboardTypeDecimalPad;
        break;
    // The any and single-line modes take the default keyboard, which also undoes a mode set
    // earlier.
    default:
        break;
    }
    m_systemControl->textField()->setKeyboardType(type);
}

void CCEditBoxImplIOS::setInputFlag(EditBoxInputFlag inputFlag)
{
    if (!m_systemControl) {
        return;
    }
    const std::shared_ptr<host::ui::CustomUITextField> &field = m_systemControl->textField();
    // The three capitalization flags write the same setting, so the last one wins; password and
    // sensitive are separate and add to it.
    switch (inputFlag) {
    case kEditBoxInputFlagPassword:
        field->setSecureTextEntry(true);
        break;
    case kEditBoxInputFlagSensitive:
        field->setAutocorrectionType(kAutocorrectionNo);
        break;
    case kEditBoxInputFlagInitialCapsWord:
        field->setAutocapitalizationType(kAutocapitalizationWords);
        break;
    case kEditBoxInputFlagInitialCapsSentence:
        field->setAutocapitalizationType(kAutocapitalizationSentences);
        break;
    case kEditBoxInputFlagInitialCapsAllCharacters:
        field->setAutocapitalizationType(kAutocapitalizationAllCharacters);
        break;
    default:
        break;
    }
}

void CCEditBoxImplIOS::setMaxLength(int maxLength)
{
    // Only stored: the native control asks for the limit at each typed change. A text that is
    // already longer is not cut.
    m_nMaxTextLength = maxLength;
}

void CCEditBoxImplIOS::setReturnType(KeyboardReturnType returnType)
{
    if (!m_systemControl) {
        return;
    }
    int key = kReturnKeyDefault;
    switch (returnType) {
    case kKeyboardReturnTypeDone:
        key = kReturnKeyDone;
        break;
    case kKeyboardReturnTypeSend:
        key = kReturnKeySend;
        break;
    case kKeyboardReturnTypeSearch:
        key = kReturnKeySearch;
        break;
    case kKeyboardReturnTypeGo:
        key = kReturnKeyGo;
        break;
    default:
        break;
    }
    m_systemControl->textField()->setReturnKeyType(key);
}

bool CCEditBoxImplIOS::isEditing()
{
    return m_systemControl && m_systemControl->isEditState();
}

void CCEditBoxImplIOS::setText(const char *text)
{
    if (!m_systemControl || !text) {
        return;
    }
    const std::shared_ptr<host::ui::CustomUITextField> &field = m_systemControl->textField();
    field->setText(text);
    // A hidden field means the box is idle. During editing the labels stay hidden, and
    // onEndEditing brings them up to date.
    if (field->isHidden()) {
        setInactiveText(text);
        const bool empty = *text == '\0';
        if (m_pLabel) {
            m_pLabel->setVisible(!empty);
        }
        if (m_pLabelPlaceHolder) {
            m_pLabelPlaceHolder->setVisible(empty);
        }
    }
}

const char *CCEditBoxImplIOS::getText()
{
    // Copied so that the pointer does not depend on the field's own string; the next call refills
    // the buffer.
    m_textCopy = m_systemControl ? m_systemControl->textField()->text() : std::string();
    return m_textCopy.c_str();
}

void CCEditBoxImplIOS::setPlaceHolder(const char *text)
{
    if (!text) {
        return;
    }
    if (m_systemControl) {
        m_systemControl->textField()->setPlaceholder(text);
    }
    if (m_pLabelPlaceHolder) {
        m_pLabelPlaceHolder->setString(text);
    }
}

void CCEditBoxImplIOS::doAnimationWhenKeyboardMove(float duration, float distance)
{
    // An idle box may not lift the view, but a negative distance passes even after editing has
    // ended or the control is gone. A distance of 0 from an idle box is ignored.
    if (!isEditing() && !(distance < 0.0f)) {
        return;
    }
    if (CCEGLView *view = editBoxGLView()) {
        view->getEAGLView()->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
    }
}

void CCEditBoxImplIOS::openKeyboard()
{
    if (!m_systemControl) {
        return;
    }
    if (m_pLabel) {
        m_pLabel->setVisible(false);
    }
    if (m_pLabelPlaceHolder) {
        m_pLabelPlaceHolder->setVisible(false);
    }
    // The box may have moved with its parents since it was last placed.
    adjustTextFieldPosition();
    // When editing cannot start, onEndEditing shows again the label that was hidden above.
    if (!m_systemControl->openKeyboard()) {
        onEndEditing();
    }
}

void CCEditBoxImplIOS::closeKeyboard()
{
    if (m_systemControl) {
        m_systemControl->closeKeyboard();
    }
}

void CCEditBoxImplIOS::setPosition(const CCPoint &pos)
{
    // The field is placed by the box's own transform, so the node has to be moved before this
    // call.
    m_obPosition = pos;
    adjustTextFieldPosition();
}

// The labels follow the box as its children, and the field is shown and hidden by editing alone.
void CCEditBoxImplIOS::setVisible(bool) {}

void CCEditBoxImplIOS::setContentSize(const CCSize &size)
{
    m_tContentSize = size;
    placeInactiveLabels();
    if (!m_systemControl) {
        return;
    }
    const std::shared_ptr<host::ui::CustomUITextField> &field = m_systemControl->textField();
    // Only the size changes here; the corner is kept, and openKeyboard lays the field over the box
    // again before it is shown.
    host::ui::Rect frame = field->frame();
    frame.width = size.width * glScaleX();
    frame.height = size.height * glScaleY();
    if (m_bInRetinaMode) {
        frame.width /= 2.0f;
        frame.height /= 2.0f;
    }
    field->setFrame(frame);
}

void CCEditBoxImplIOS::setAnchorPoint(const CCPoint &anchorPoint)
{
    m_obAnchorPoint = anchorPoint;
    setPosition(m_obPosition);
}

// Nothing to draw: the labels are drawn as children of the box and the field belongs to the host's
// view tree.
void CCEditBoxImplIOS::visit() {}

void CCEditBoxImplIOS::onEnter()
{
    adjustTextFieldPosition();
    if (m_systemControl) {
        const std::string text = m_systemControl->textField()->text();
        setInactiveText(text.c_str());
    }
}

void CCEditBoxImplIOS::onEndEditing()
{
    if (!m_systemControl) {
        return;
    }
    const std::shared_ptr<host::ui::CustomUITextField> &field = m_systemControl->textField();
    // Hidden first, so that a later setText treats the box as idle.
    field->setHidden(true);
    // Read from the field at this point, so a text that a delegate or script set while hearing of
    // the end is the one shown.
    const std::string text = field->text();
    const bool empty = text.empty();
    if (m_pLabel) {
        m_pLabel->setVisible(!empty);
    }
    if (m_pLabelPlaceHolder) {
        m_pLabelPlaceHolder->setVisible(empty);
    }
    if (!empty) {
        setInactiveText(text.c_str());
    }
}

void CCEditBoxImplIOS::adjustTextFieldPosition()
{
    CCEGLView *view = editBoxGLView();
    if (!view || !m_systemControl) {
        return;
    }
    const CCSize size = m_pEditBox->getContentSize();
    // The transform takes in all the parents, so the result is right however deep the box sits in
    // the tree.
    const CCRect rect =
        CCRectApplyAffineTransform(CCRect(0, 0, size.width, size.height), m_pEditBox->nodeToWorldTransform());
    // Engine coordinates grow upward from the bottom left, while the field's frame starts at its
    // top left corner.
    const CCPoint topLeft(rect.origin.x, rect.origin.y + rect.size.height);
    const EAGLView &native = *view->getEAGLView();
    const float heightInPixels = native.frame().height * native.contentScaleFactor();
    const CCRect &viewport = view->getViewPortRect();
    float x = topLeft.x * view->getScaleX() + viewport.origin.x;
    // Flipped within the height in pixels. With a top left of (100, 240), scale 2, no viewport
    // offset and a view 480 points high at factor 2, x is 200 and y is 960 - 480 = 480; halving
    // for retina gives (100, 240).
    float y = heightInPixels - (topLeft.y * view->getScaleY() + viewport.origin.y);
    if (m_bInRetinaMode) {
        x /= 2.0f;
        y /= 2.0f;
    }
    const std::shared_ptr<host::ui::CustomUITextField> &field = m_systemControl->textField();
    host::ui::Rect frame = field->frame();
    frame.x = x;
    frame.y = y;
    field->setFrame(frame);
}

} // namespace extension
} // namespace tern2d
