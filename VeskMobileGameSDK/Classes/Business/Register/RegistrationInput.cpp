#include "Business/Register/RegistrationInput.h"

#include "ui/TextField.h"

#include <cstdint>
#include <vector>

namespace vesk {
namespace registration {

namespace {

struct Character
{
    size_t offset = 0;    // first byte
    size_t bytes = 1;     // UTF-8 length
    uint32_t code = 0;    // code point; 0xFFFFFFFF for a byte that starts no valid character
    size_t units = 1;     // UTF-16 units
};

constexpr uint32_t kInvalid = 0xFFFFFFFFu;

// Decodes one character at `at`; an invalid byte is a character of its own (one unit), as the text
// field counts it.
Character characterAt(const std::string &text, size_t at)
{
    Character c;
    c.offset = at;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t need = 0;
    uint32_t code = 0, minimum = 0;
    if (lead < 0x80) {
        c.code = lead;
        return c;
    } else if ((lead & 0xE0) == 0xC0) {
        need = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        need = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        need = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
        c.code = kInvalid;
        return c;
    }
    if (at + need >= text.size()) {
        c.code = kInvalid;
        return c;
    }
    for (size_t i = 1; i <= need; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            c.code = kInvalid;
            return c;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        c.code = kInvalid;
        return c;
    }
    c.code = code;
    c.bytes = need + 1;
    c.units = code >= 0x10000 ? 2 : 1;
    return c;
}

std::vector<Character> characters(const std::string &text)
{
    std::vector<Character> out;
    for (size_t at = 0; at < text.size();) {
        out.push_back(characterAt(text, at));
        at += out.back().bytes;
    }
    return out;
}

// The text's UTF-16 code units (an invalid byte stands as itself).
std::vector<uint32_t> units(const std::string &text)
{
    std::vector<uint32_t> out;
    for (const Character &c : characters(text)) {
        if (c.units == 2) {
            out.push_back(0xD800 + ((c.code - 0x10000) >> 10));
            out.push_back(0xDC00 + ((c.code - 0x10000) & 0x3FF));
        } else {
            out.push_back(c.code == kInvalid ? static_cast<unsigned char>(text[c.offset]) : c.code);
        }
    }
    return out;
}

// The byte offset of UTF-16 unit `unit`; npos when it lies inside a character or past the end.
size_t byteOffsetOfUnit(const std::string &text, size_t unit)
{
    size_t used = 0;
    for (const Character &c : characters(text)) {
        if (used == unit)
            return c.offset;
        used += c.units;
        if (used > unit)
            return std::string::npos;
    }
    return used == unit ? text.size() : std::string::npos;
}

} // namespace

std::optional<std::string> limitedText(const std::string &text, size_t location, size_t length,
                                       const std::string &replacement)
{
    const size_t start = byteOffsetOfUnit(text, location);
    const size_t end = length > SIZE_MAX - location ? std::string::npos : byteOffsetOfUnit(text, location + length);
    if (start == std::string::npos || end == std::string::npos || end < start)
        return std::nullopt; // the field itself refuses a range that splits a character
    const std::string proposed = text.substr(0, start) + replacement + text.substr(end);
    const std::vector<Character> all = characters(proposed);
    size_t counted = 0;
    for (const Character &c : all)
        counted += c.code == ' ' ? 0 : c.units;
    if (counted <= kFieldLimit)
        return std::nullopt;
    // The cut counts spaces too, and keeps whole what a person sees as one character.
    return host::ui::TextField::prefixOfUnits(proposed, kFieldLimit);
}

bool isValidUserName(const std::string &name)
{
    // An emoji (a surrogate pair) has no 3-byte form but is as unfit for a name; it fails alike.
    for (const Character &c : characters(name)) {
        if (c.code == kInvalid || c.bytes >= 3)
            return false;
    }
    return true;
}

bool checkSimplePassword(const std::string &password)
{
    const std::vector<uint32_t> u = units(password);
    bool same = true, up = true, down = true;
    for (size_t i = 0; i + 1 < u.size(); ++i) {
        same = same && u[i] == u[i + 1];
        up = up && u[i] + 1 == u[i + 1];
        down = down && u[i] == u[i + 1] + 1;
    }
    return !(same || up || down);
}

bool checkPassword(const std::string &password)
{
    if (password.empty())
        return false;
    for (const Character &c : characters(password)) {
        switch (c.code) {
        case kInvalid:
        case 0x27:
        case 0x22:
        case 0x201C:
        case 0x201D:
        case 0x2018:
        case 0x2019:
        case 0x20:
        case 0x2C:
        case 0xFF0C:
            return false;
        default:
            break;
        }
    }
    return true;
}

bool IsContains(const std::string &text)
{
    return text.find('@') != std::string::npos;
}

std::optional<ValidationFailure> validate(const std::string &user, const std::string &password)
{
    const size_t userUnits = units(user).size(), passwordUnits = units(password).size();
    if (userUnits == 0)
        return ValidationFailure{"请输入用户名", false};
    if (userUnits < 5)
        return ValidationFailure{"请输入5～16位用户名", false};
    if (passwordUnits == 0)
        return ValidationFailure{"请输入密码", true};
    if (passwordUnits < 4)
        return ValidationFailure{"请输入4～16位密码", true};
    if (password == user)
        return ValidationFailure{"密码不能与用户名相同", true};
    if (!checkSimplePassword(password))
        return ValidationFailure{"您的密码过于简单，请重新输入", true};
    if (!checkPassword(password))
        return ValidationFailure{"密码不能含有空格、逗号、单双引号", true};
    return std::nullopt;
}

} // namespace registration
} // namespace vesk
