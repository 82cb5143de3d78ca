// Texts that pass a field's limit inside what a person sees as one character, each with what a cut to the
// limit keeps, and their typing into a field as a person types: the screens' limited fields go through
// the same rows.
#pragma once

#include "ui/Keyboard.h"

#include <string>
#include <vector>

namespace vesktest {

struct LimitCut
{
    const char *what;
    std::string head; // typed a key at a time, within the limit
    std::string rest; // then as one input, as an emoji picker or an input method hands it over
    std::string kept; // what a cut to the limit keeps
};

// Digits: each one a character, so the cut falls between the two typed last.
inline LimitCut digitsCut(size_t limit)
{
    std::string digits;
    for (size_t i = 1; i < limit; ++i)
        digits += static_cast<char>('0' + i % 10);
    return {"digits", digits, "98", digits + "9"};
}

// For a limit of `limit` UTF-16 units (3 or more): "x"s, then a character of several units across the
// limit, where a cut by code point would leave part of it; and the digits.
inline std::vector<LimitCut> limitCuts(size_t limit)
{
    const std::string flag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"; // 🇨🇳: two regional indicators, 4 units
    const std::string accented = "e\xCC\x81";                    // e and a combining acute accent, 2 units
    // 👨‍👩‍👧: three emoji joined by two ZWJs, 8 units; the man and a joiner fit the limit.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    return {
        {"a flag", std::string(limit - 2, 'x'), flag, std::string(limit - 2, 'x')},
        {"an accented letter", std::string(limit - 1, 'x'), accented, std::string(limit - 1, 'x')},
        {"a family", std::string(limit - 3, 'x'), family, std::string(limit - 3, 'x')},
        digitsCut(limit),
    };
}

// `field` (a text field or a text view) emptied and given the keys, `cut` typed into it and then
// `nextKey` where given (for a screen that cuts at the change after the one that passed its limit);
// the text that stands.
template <class Field> std::string typeCut(Field &field, const LimitCut &cut, const char *nextKey = nullptr)
{
    host::ui::Keyboard &keys = host::ui::Keyboard::shared();
    field.setText("");
    if (!field.becomeFirstResponder())
        return "(the field took no keys)";
    for (char c : cut.head)
        keys.typeCharacter(static_cast<unsigned char>(c));
    keys.insertText(cut.rest);
    if (nextKey)
        keys.insertText(nextKey);
    return field.text();
}

} // namespace vesktest
