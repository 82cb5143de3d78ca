// What the keyboard types into: the text-taking side of a first responder.
#pragma once

#include <string>

namespace host {
namespace ui {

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
