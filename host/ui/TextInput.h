// What the keyboard types into: the text-taking side of a first responder.
#pragma once

#include "ui/Color.h"

#include <cstddef>
#include <string>

namespace host {
namespace ui {

// The caret a text input draws while it has the keys: the system's tint.
inline const Color kCaretColor{0.0f, 0.478f, 1.0f, 1.0f};
// The highlight behind selected text: the tint, faint.
inline const Color kSelectionColor{0.0f, 0.478f, 1.0f, 0.25f};

// A run of a text in UTF-16 code units, as the should-change handlers count them; a caret when `length`
// is 0.
struct TextRange
{
    size_t location = 0;
    size_t length = 0;
};

inline bool operator==(const TextRange &a, const TextRange &b)
{
    return a.location == b.location && a.length == b.length;
}
inline bool operator!=(const TextRange &a, const TextRange &b) { return !(a == b); }

enum class CaretMove
{
    Left,
    Right,
    Home,
    End,
};

class TextInput
{
public:
    virtual ~TextInput() = default;

    virtual bool hasText() const = 0;
    // UTF-8; "\n" is the return key.
    virtual void insertText(const std::string &text) = 0;
    // Removes the character before the insertion point.
    virtual void deleteBackward() = 0;

    // The desktop's editing keys. A text input without a caret or a selection (the game's view, which
    // appends and deletes only) keeps these defaults, which do nothing.
    virtual void deleteForward() {}
    virtual void moveCaret(CaretMove move, bool extend)
    {
        (void)move;
        (void)extend;
    }
    virtual void selectAll() {}
    virtual void copy() {}
    virtual void cut() {}
    virtual void paste() {}
    // Tab and Shift+Tab: an input with fields of its own (a web page's) moves between them and answers
    // true; otherwise the window's next text field takes the keys.
    virtual bool moveFocus(bool backwards)
    {
        (void)backwards;
        return false;
    }
};

} // namespace ui
} // namespace host
