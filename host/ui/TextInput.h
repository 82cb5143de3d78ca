// What the keyboard types into: the text-taking side of a first responder.
#pragma once

#include "ui/Color.h"

#include <string>

namespace host {
namespace ui {

// The caret a text input draws while it has the keys: the system's tint.
inline const Color kCaretColor{0.0f, 0.478f, 1.0f, 1.0f};

class TextInput
{
public:
    virtual ~TextInput() = default;

    virtual bool hasText() const = 0;
    // UTF-8; "\n" is the return key.
    virtual void insertText(const std::string &text) = 0;
    // Removes the character before the insertion point.
    virtual void deleteBackward() = 0;
};

} // namespace ui
} // namespace host
