/*
 * Turns a GLFW key report into a KeyAction and carries it out on a Keyboard. keyAction only
 * decides, from its arguments alone; perform makes the call. The tests run from the keys that
 * ignore Ctrl, Alt and Super, through Ctrl with a letter, to the caret keys and last the keypad.
 * Their order matters, since each stage returns what it settles and the later ones rely on that.
 */
#include "gl/KeyAction.h"

#include "ui/Keyboard.h"

#include <GLFW/glfw3.h>

namespace host {

namespace {

// The Latin letter (lower case) that `key` types on the current layout, or 0 for none.
char typedLetter(int key, const char *keyName)
{
    // Only a one-byte name can be a Latin letter; a Cyrillic one takes two bytes in UTF-8 and goes
    // on to the position test. On Dvorak the US C key is named "j", so Ctrl with it does not copy.
    if (keyName && keyName[0] != '\0' && keyName[1] == '\0') {
        const char c = keyName[0];
        if (c >= 'a' && c <= 'z')
            return c;
        if (c >= 'A' && c <= 'Z')
            return static_cast<char>(c - 'A' + 'a');
    }
    // No Latin letter on this key of the layout: the letter of its place on the US layout.
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z && (!keyName || keyName[0] == '\0' || (keyName[0] & 0x80) != 0))
        return static_cast<char>('a' + (key - GLFW_KEY_A));
    // A letter position that types ASCII punctuation ends here too, as its name is neither empty
    // nor beyond ASCII.
    return 0;
}

KeyAction moveBy(ui::CaretMove move, bool shift)
{
    KeyAction out;
    out.kind = KeyAction::Move;
    out.move = move;
    out.shift = shift;
    return out;
}

} // namespace

KeyAction keyAction(int key, int action, int mods, const char *keyName)
{
    KeyAction out;
    // Repeats go on, so a held Backspace or arrow keeps acting.
    if (action == GLFW_RELEASE)
        return out;
    const bool shift = (mods & GLFW_MOD_SHIFT) != 0;
    const bool control = (mods & GLFW_MOD_CONTROL) != 0;
    const bool otherModifier = (mods & (GLFW_MOD_ALT | GLFW_MOD_SUPER)) != 0;
    const bool numLock = (mods & GLFW_MOD_NUM_LOCK) != 0;
    switch (key) {
    case GLFW_KEY_BACKSPACE:
        out.kind = KeyAction::DeleteBackward;
        return out;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
        out.kind = KeyAction::Return;
        return out;
    case GLFW_KEY_TAB:
        out.kind = KeyAction::Tab;
        out.shift = shift;
        return out;
    case GLFW_KEY_ESCAPE:
        if (action == GLFW_PRESS)
            out.kind = KeyAction::Hide;
        return out;
    default:
        break;
    }
    // Ahead of the Ctrl test, so Ctrl+Alt+C does not copy.
    if (otherModifier)
        return out;
    if (control) {
        switch (typedLetter(key, keyName)) {
        case 'a':
            out.kind = KeyAction::SelectAll;
            break;
        case 'c':
            out.kind = KeyAction::Copy;
            break;
        case 'x':
            out.kind = KeyAction::Cut;
            break;
        case 'v':
            out.kind = KeyAction::Paste;
            break;
        default:
            break;
        }
        // Returns even when no letter matched: Ctrl+Left must not reach the caret moves below.
        return out;
    }
    switch (key) {
    case GLFW_KEY_LEFT:
        return moveBy(ui::CaretMove::Left, shift);
    case GLFW_KEY_RIGHT:
        return moveBy(ui::CaretMove::Right, shift);
    case GLFW_KEY_HOME:
        return moveBy(ui::CaretMove::Home, shift);
    case GLFW_KEY_END:
        return moveBy(ui::CaretMove::End, shift);
    case GLFW_KEY_DELETE:
        out.kind = KeyAction::DeleteForward;
        return out;
    default:
        break;
    }
    // GLFW sets this bit only with GLFW_LOCK_KEY_MODS on; without that mode, keypad digits would
    // move the caret as well as being typed.
    if (numLock)
        return out;
    switch (key) {
    case GLFW_KEY_KP_4:
        return moveBy(ui::CaretMove::Left, shift);
    case GLFW_KEY_KP_6:
        return moveBy(ui::CaretMove::Right, shift);
    case GLFW_KEY_KP_7:
        return moveBy(ui::CaretMove::Home, shift);
    case GLFW_KEY_KP_1:
        return moveBy(ui::CaretMove::End, shift);
    case GLFW_KEY_KP_DECIMAL:
        out.kind = KeyAction::DeleteForward;
        return out;
    default:
        return out;
    }
}

// The result is the keyboard's own answer, except for None, which leaves the keyboard untouched.
// `move` counts only for Move, and `shift` only for Tab and Move.
bool KeyAction::perform(ui::Keyboard &keyboard) const
{
    switch (kind) {
    case None:
        return false;
    case DeleteBackward:
        return keyboard.deleteBackward();
    case DeleteForward:
        return keyboard.deleteForward();
    case Return:
        return keyboard.pressReturn();
    case Tab:
        return keyboard.pressTab(shift);
    case Hide:
        return keyboard.hide();
    case Move:
        return keyboard.moveCaret(move, shift);
    case SelectAll:
        return keyboard.selectAll();
    case Copy:
        return keyboard.copy();
    case Cut:
        return keyboard.cut();
    case Paste:
        return keyboard.paste();
    }
    // The switch has no default, so a compiler can warn of a new kind left without a case.
    return false;
}

} // namespace host
