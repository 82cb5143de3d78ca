// A text field bound to a grouped pattern: characters of one class in groups of a fixed size, one
// separator between groups, a fixed number of groups (a card number "1234 5678 9012 3456 7890"). Typing
// keeps the text a prefix of a match: a character outside the class or past the last group is dropped,
// and the field puts the separators in itself.
#pragma once

#include "ui/TextField.h"

#include <memory>
#include <string>

namespace host {
namespace ui {

struct GroupedPattern
{
    enum class Characters
    {
        Digits,           // 0-9
        LettersAndDigits, // A-Z, a-z, 0-9
    };
    Characters characters = Characters::Digits;
    size_t groupSize = 4;
    size_t groupCount = 5;
    char separator = ' ';

    bool accepts(const std::string &character) const;
    size_t maximumCharacters() const { return groupSize * groupCount; }
    // The characters of `raw` laid out in groups; `raw` is taken as it is, without checks.
    std::string grouped(const std::string &raw) const;
    // Whether `text` is a whole match (every group filled).
    bool matches(const std::string &text) const;
};

// Main thread only. Every edit of the keys is formatted: typing, Backspace, Delete, a cut and a paste
// (taken as typing its characters); setText and replaceCharacters set the text as given. The caret stays
// at the end: the arrows, Home, End and clicks leave it there, and the only selection is select-all's,
// which typing, Backspace and Delete replace or clear whole.
class FormattedTextField : public TextField
{
public:
    static std::shared_ptr<FormattedTextField> create(const GroupedPattern &pattern, const Rect &frame = Rect());
    bool isKindOfClass(const std::string &className) const override;

    const GroupedPattern &pattern() const { return m_pattern; }
    // The text without its separators.
    std::string unformattedText() const;

    // Each character is taken in turn: one of the pattern's class joins the last group (opening a new
    // group after a separator when the last is full), a separator is skipped (the field places its own),
    // anything else, and anything past the last group, is dropped. "\n" is the return key as in any field.
    void insertText(const std::string &text) override;
    // Removes the last character together with a separator left before it.
    void deleteBackward() override;
    // Clears the text while the whole of it is selected; nothing lies after the caret otherwise.
    void deleteForward() override;

protected:
    FormattedTextField(const GroupedPattern &pattern, const Rect &frame) : TextField(frame), m_pattern(pattern) {}
    bool keepsCaretAtEnd() const override { return true; }
    void editorPasteText(const std::string &text) override;

private:
    // Puts `raw` in as the grouped text through the field's change path, so handlers hear of it, as one
    // replacement of the whole text.
    void showRaw(const std::string &raw);

    GroupedPattern m_pattern;
};

} // namespace ui
} // namespace host
