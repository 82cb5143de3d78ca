// The user-name registration's checks on the device: the typing limit of its two fields, the name check
// at the end of editing, the password rules and the validation table. Texts are UTF-8; lengths and
// comparisons are in UTF-16 code units, as the player's keyboard counts them. Pure functions.
#pragma once

#include <optional>
#include <string>

namespace vesk {
namespace registration {

// Characters that count towards a field's limit (spaces do not).
constexpr size_t kFieldLimit = 16;

// The typing filter. `location` and `length` (UTF-16 units) select what `replacement` replaces in `text`.
// Nil: the change may be taken. Otherwise the change is refused and the field's text becomes the value:
// the proposed text cut to its first 16 units (spaces counted in the cut), never inside what a person
// sees as one character.
std::optional<std::string> limitedText(const std::string &text, size_t location, size_t length,
                                       const std::string &replacement);

// False at the first character of three or more UTF-8 bytes (a Chinese character, an emoji), or at a
// byte that starts no valid character; 1- and 2-byte characters pass.
bool isValidUserName(const std::string &name);

// False when the password is one unit repeated, or a run of codes each one up or each one down from
// the one before ("1111", "1234", "dcba"); a single unit (or none) is too simple.
bool checkSimplePassword(const std::string &password);

// True when the password holds one or more characters and none is a quote (' " “ ” ‘ ’), a space, a
// comma or a full-width comma.
bool checkPassword(const std::string &password);

// Some character is "@".
bool IsContains(const std::string &text);

struct ValidationFailure
{
    std::string message;
    // The later rows also close the keyboard.
    bool resignsFields = false;
};

// The first failing row of the validation table; nil when the input may be sent.
std::optional<ValidationFailure> validate(const std::string &user, const std::string &password);

} // namespace registration
} // namespace vesk
