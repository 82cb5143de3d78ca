// Ctrl+V as a person presses it with `text` on the clipboard: the keyboard pastes into the window's first
// responder. The clipboard is emptied again after, so that no later test finds the text there.
#pragma once

#include "ui/Keyboard.h"
#include "ui/Pasteboard.h"
#include "ui/TextField.h"

#include <optional>
#include <string>

namespace testsupport {

// Whether a text input took the paste (false while none has the keys or an alert holds the window).
inline bool pasteThroughKeys(const std::string &text)
{
    host::ui::Pasteboard::general().setString(text);
    const bool taken = host::ui::Keyboard::shared().paste();
    host::ui::Pasteboard::general().clear();
    return taken;
}

// `field`, holding `before`, takes the keys (its caret at the end), its selection becomes `selected` where
// given, and Ctrl+V pastes `pasted`. False when the field did not take the keys.
inline bool pasteInto(host::ui::TextField &field, const std::string &before,
                      const std::optional<host::ui::TextRange> &selected, const std::string &pasted)
{
    field.setText(before);
    if (!field.becomeFirstResponder())
        return false;
    if (selected)
        field.setSelectedRange(*selected);
    pasteThroughKeys(pasted);
    return true;
}

} // namespace testsupport
