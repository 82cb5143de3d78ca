// A single-line text field: takes the keyboard's typing while it is first responder, shows a
// placeholder while empty and bullets in secure entry.
#pragma once

#include "ui/TextInput.h"
#include "ui/View.h"

#include <functional>

namespace host {
namespace ui {

class TextField : public View, public TextInput
{
public:
    using Handler = std::function<void(TextField &)>;

    static std::shared_ptr<TextField> create(const Rect &frame = Rect());

    bool isKindOfClass(const std::string &className) const override;

    // The text typed or set (UTF-8).
    std::string text() const override { return m_text; }
    // Replaces the text; the change handler does not run (it hears of the user's edits only).
    void setText(const std::string &text) { m_text = text; }
    const std::string &placeholder() const { return m_placeholder; }
    void setPlaceholder(const std::string &placeholder) { m_placeholder = placeholder; }
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure) { m_secure = secure; }
    // What the field shows: the placeholder while empty, one bullet per character with secure entry,
    // otherwise the text.
    std::string displayText() const;

    // The return key runs this instead of inserting a line break; without a handler it does nothing.
    void setReturnHandler(Handler handler) { m_onReturn = std::move(handler); }
    // Runs after each insertion or deletion typed into the field.
    void setChangeHandler(Handler handler) { m_onChange = std::move(handler); }

    bool canBecomeFirstResponder() override { return true; }
    TextInput *textInput() override { return this; }

    bool hasText() const override { return !m_text.empty(); }
    // Text up to each "\n" is inserted, and each "\n" runs the return handler; once the field stops being
    // first responder (the handler closed it) the rest is dropped with the keyboard.
    void insertText(const std::string &text) override;
    // Removes the last whole UTF-8 character.
    void deleteBackward() override;

    // A tap on the field starts editing: it becomes first responder.
    void touchesBegan(const std::vector<Touch> &touches) override;
    void touchesMoved(const std::vector<Touch> &touches) override;
    void touchesEnded(const std::vector<Touch> &touches) override;
    void touchesCancelled(const std::vector<Touch> &touches) override;

protected:
    explicit TextField(const Rect &frame) : View(frame) {}

private:
    void run(const Handler &handler);

    std::string m_text;
    std::string m_placeholder;
    bool m_secure = false;
    Handler m_onReturn;
    Handler m_onChange;
};

} // namespace ui
} // namespace host
