/*
 * Drives the native text field and turns its callbacks into edit box news. openKeyboard puts the
 * field over the GL view and asks for the keyboard; the handlers set in the constructor then
 * report the beginning, each change and the end, first to the delegate and then to the script. The
 * end handler also hands the text to the platform box and lets it bring the labels back. The
 * editing state, set at the beginning and cleared at the end, is what the platform box checks
 * before it lifts the view.
 */
#include "GUI/CCEditBox/EditBoxImplIOS.h"

#include "CCDirector.h"
#include "GUI/CCEditBox/CCEditBoxImplIOS.h"
#include "dispatch/MainQueue.h"
#include "platform/linux/CCEGLView.h"
#include "platform/linux/CCFontRegistry.h"
#include "script_support/CCScriptSupport.h"

namespace tern2d {
namespace extension {

namespace {

// Holds the edit box for the length of one piece of news: a delegate or script that drops the last
// reference to the box must not pull it from under the calls still to come.
class BoxHold
{
public:
    explicit BoxHold(CCEditBox *box)
        : m_box(box)
    {
        // The box must not be null.
        m_box->retain();
    }
    ~BoxHold() { m_box->release(); }
    // A copy would release the box a second time.
    BoxHold(const BoxHold &) = delete;
    BoxHold &operator=(const BoxHold &) = delete;

private:
    CCEditBox *m_box;
};

} // namespace

CCEGLView *editBoxGLView()
{
    return CCDirector::sharedDirector()->getOpenGLView();
}

// Null when the field cannot be made or there is no platform box; otherwise the caller owns the
// result.
EditBoxImplIOS *EditBoxImplIOS::create(const host::ui::Rect &frame, CCEditBoxImplIOS *editBox)
{
    std::shared_ptr<host::ui::CustomUITextField> field = host::ui::CustomUITextField::create(frame);
    if (!field || !editBox) {
        return nullptr;
    }
    return new EditBoxImplIOS(field, editBox);
}

EditBoxImplIOS::EditBoxImplIOS(const std::shared_ptr<host::ui::CustomUITextField> &field,
                               CCEditBoxImplIOS *editBox)
    : m_textField(field)
    , m_editBox(editBox)
    , m_editState(false)
{
    m_textField->setTextColor(host::ui::TextField::Color{1, 1, 1, 1});
    m_textField->setFont(fonts::kFallbackFamily, field->frame().height * 2.0f / 3.0f);
    // The platform box reads a hidden field as idle, so it has to start that way.
    m_textField->setHidden(true);
    m_textField->setReturnKeyType(0);
    // The field lives no longer than this object: the destructor clears these before letting it go.
    m_textField->setShouldBeginEditingHandler([this](host::ui::TextField &) { return textFieldShouldBeginEditing(); });
    m_textField->setShouldEndEditingHandler([this](host::ui::TextField &) { return textFieldShouldEndEditing(); });
    m_textField->setShouldChangeHandler(
        [this](host::ui::TextField &, size_t location, size_t length, const std::string &replacement) {
            return textFieldShouldChangeCharacters(location, length, replacement);
        });
    m_textField->setChangeHandler([this](host::ui::TextField &) { textChanged(); });
    m_textField->setReturnHandler([this](host::ui::TextField &) { textFieldShouldReturn(); });
}

EditBoxImplIOS::~EditBoxImplIOS()
{
    m_editState = false;
    // Cleared before the field gives up the keyboard, so that closing it here sends no "ended" or
    // "return" for a box that is being destroyed.
    m_textField->setShouldBeginEditingHandler(nullptr);
    m_textField->setShouldEndEditingHandler(nullptr);
    m_textField->setShouldChangeHandler(nullptr);
    m_textField->setChangeHandler(nullptr);
    m_textField->setReturnHandler(nullptr);
    m_textField->resignFirstResponder();
    m_textField->removeFromSuperview();
}

bool EditBoxImplIOS::openKeyboard()
{
    CCEGLView *view = editBoxGLView();
    m_textField->setHidden(false);
    if (view) {
        // The field has to be in a window's view tree before it can become first responder.
        view->getEAGLView()->addSubview(m_textField);
    }
    if (m_textField->becomeFirstResponder()) {
        return true;
    }
    // Nowhere to edit (no GL view in a window): the field goes again.
    m_textField->setHidden(true);
    m_textField->removeFromSuperview();
    return false;
}

void EditBoxImplIOS::closeKeyboard()
{
    // Editing ends while the field is still in the view tree; only then is it taken out.
    m_textField->resignFirstResponder();
    m_textField->removeFromSuperview();
}

void EditBoxImplIOS::sendScriptEvent(const char *name)
{
    CCEditBox *box = m_editBox->getCCEditBox();
    // Looked up for each event, so a script that unregisters its handler during "ended" does not
    // get "return". 0 means no handler.
    const int handler = box->getScriptEditBoxHandler();
    if (handler == 0) {
        return;
    }
    if (CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
        engine->executeEvent(handler, name, box, nullptr);
    }
}

bool EditBoxImplIOS::textFieldShouldBeginEditing()
{
    // Set before anything else, so that the box already counts as editing when the keyboard's
    // arrival asks it to lift the view.
    m_editState = true;
    CCEGLView *view = editBoxGLView();
    if (view && view->getEAGLView()->isKeyboardShown()) {
        // The keyboard is already up, for instance when the user goes from one box to another. The
        // work is queued to run after this handler, and it holds no pointer to this object, which
        // may be gone by then.
        host::MainQueue::shared().post(&EditBoxImplIOS::animationSelector);
    }
    CCEditBox *box = m_editBox->getCCEditBox();
    BoxHold hold(box);
    if (CCEditBoxDelegate *delegate = m_editBox->getDelegate()) {
        delegate->editBoxEditingDidBegin(box);
    }
    sendScriptEvent("began");
    return true;
}

bool EditBoxImplIOS::textFieldShouldChangeCharacters(size_t location, size_t length, const std::string &replacement)
{
    (void)location;
    const int maxLength = m_editBox->getMaxLength();
    if (maxLength < 0) {
        return true;
    }
    // Lengths are in UTF-16 units, so an emoji outside the basic plane counts as 2.
    const size_t added = host::ui::TextField::utf16Length(replacement);
    // A change that does not lengthen the text always goes through, so that a text set longer than the
    // limit can still be shortened.
    if (added <= length) {
        return true;
    }
    const size_t current = host::ui::TextField::utf16Length(m_textField->text());
    // With a limit of 10 and 9 units present, replacing 2 units by 3 gives 10 and passes;
    // replacing them by 4 gives 11 and is refused whole, not shortened.
    return current - length + added <= static_cast<size_t>(maxLength);
}

void EditBoxImplIOS::textChanged()
{
    CCEditBox *box = m_editBox->getCCEditBox();
    BoxHold hold(box);
    if (CCEditBoxDelegate *delegate = m_editBox->getDelegate()) {
        delegate->editBoxTextChanged(box, m_textField->text());
    }
    sendScriptEvent("changed");
}

bool EditBoxImplIOS::textFieldShouldReturn()
{
    // Giving up the keyboard leads to the end handler, which sends the return news; that is why
    // none is sent here.
    m_textField->resignFirstResponder();
    return false;
}

bool EditBoxImplIOS::textFieldShouldEndEditing()
{
    m_editState = false;
    CCEditBox *box = m_editBox->getCCEditBox();
    // Letting go of the hold may destroy the box and this object with it, so nothing after it may
    // touch a member.
    BoxHold hold(box);
    const std::string text = m_textField->text();
    // The field is still showing, so this leaves the labels alone.
    m_editBox->setText(text.c_str());
    if (CCEditBoxDelegate *delegate = m_editBox->getDelegate()) {
        delegate->editBoxEditingDidEnd(box);
    }
    // Fetched again, because the first call may have replaced or cleared the delegate.
    if (CCEditBoxDelegate *delegate = m_editBox->getDelegate()) {
        delegate->editBoxReturn(box);
    }
    sendScriptEvent("ended");
    sendScriptEvent("return");
    // Last, so that the labels show whatever text the delegate and the script left in the field.
    m_editBox->onEndEditing();
    return true;
}

void EditBoxImplIOS::animationSelector()
{
    // Runs later from the queue, so the view is looked up anew and may be gone.
    if (CCEGLView *view = editBoxGLView()) {
        view->getEAGLView()->doAnimationWhenAnotherEditBeClicked();
    }
}

} // namespace extension
} // namespace tern2d
