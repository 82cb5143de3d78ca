// What a key of the desktop's keyboard does in the native layer: the window's key callback asks keyAction
// and hands the answer to the keyboard. Characters come separately, from the window's character input.
#pragma once

#include "ui/TextInput.h"

namespace host {
namespace ui {
class Keyboard;
}

struct KeyAction
{
    enum Kind
    {
        None,
        DeleteBackward, // Backspace
        DeleteForward,  // Delete
        Return,         // Enter
        Tab,            // Tab; Shift+Tab goes backwards
        Hide,           // Escape: the keyboard's hide key
        Move,           // the arrows, Home, End; Shift extends the selection
        SelectAll,      // Ctrl+A
        Copy,           // Ctrl+C
        Cut,            // Ctrl+X
        Paste,          // Ctrl+V
    };
    Kind kind = None;
    ui::CaretMove move = ui::CaretMove::Left;
    // Shift: Tab backwards, a move extending the selection.
    bool shift = false;

    // Hands the action to `keyboard`; false when nothing took it.
    bool perform(ui::Keyboard &keyboard) const;
};

inline bool operator==(const KeyAction &a, const KeyAction &b)
{
    return a.kind == b.kind && (a.kind != KeyAction::Move || a.move == b.move) && a.shift == b.shift;
}

// The action of a GLFW key report: `key` a GLFW key token (a position on the US layout), `action` GLFW's
// press, repeat or release, `mods` its modifier bits (with the lock keys' where the window reports them),
// `keyName` the current layout's name for the key (glfwGetKeyName; null for a key with none). Ctrl with a
// letter goes by the letter the layout's key types, and by the US position where that key types no Latin
// letter (a Cyrillic layout), as desktops do. The keypad's arrows, Home, End and Delete act as the
// others while Num Lock is off (with it on they type digits). A release, a repeated Escape, and every
// other key are None.
KeyAction keyAction(int key, int action, int mods, const char *keyName);

} // namespace host
