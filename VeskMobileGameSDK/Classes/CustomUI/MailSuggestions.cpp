/*
 * Builds completion lists from typed text. A field owner first gets the text as it will stand
 * after an edit from suggestionInput, then hands it to a matcher, which throws when its list is
 * absent. Domain comparison runs on folded code points, not bytes: next decodes, fold strips
 * accents and case, and folded drops combining marks, so differently composed spellings of a
 * letter meet.
 */
#include "CustomUI/MailSuggestions.h"

#include "ui/TextField.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace vesk {

namespace {

// Base letters of U+00C0..U+017F; '\0' where the character has none (multiplication sign, ß, ...),
// which then compares as itself.
const char kLatinBase[] =
    "AAAAAAACEEEEIIII" "DNOOOOO\0OUUUUY\0\0" "aaaaaaaceeeeiiii" "dnooooo\0ouuuuy\0y"   // U+00C0..U+00FF
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "I\0\0\0JjKk\0LlLlLlL"   // U+0100..U+013F
    "lLlNnNnNn\0\0\0OoOo" "OoOoRrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZz\0"; // U+0140..U+017F

// Decodes the code point at `i` and advances past it; a byte that starts no valid sequence stands as
// itself.
uint32_t next(const std::string &s, size_t &i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    // The lead byte tells the sequence length; 0 marks a byte that cannot start one. Such bytes,
    // and sequences cut off by the end of the text, advance by a single byte, so the caller's loop
    // always moves on.
    size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (n <= 1 || i + n > s.size()) {
        return b(i++);
    }
    // The mask keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    uint32_t code = lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        // Only the lead is consumed on a broken sequence, so the bytes after it are decoded on
        // their own.
        if ((b(i + k) & 0xC0) != 0x80)
            return b(i++);
        code = (code << 6) | (b(i + k) & 0x3F);
    }
    i += n;
    return code;
}

uint32_t fold(uint32_t c)
{
    // The table has to come before the lower-casing, as it keeps the case: U+00C9 becomes 'E' here
    // and 'e' below. Capitals outside ASCII and this range keep their case.
    if (c >= 0xC0 && c <= 0x17F && kLatinBase[c - 0xC0] != '\0')
        c = static_cast<unsigned char>(kLatinBase[c - 0xC0]);
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    return c;
}

// Combining diacritical marks are dropped.
bool isMark(uint32_t c)
{
    return c >= 0x300 && c <= 0x36F;
}

std::vector<uint32_t> folded(const std::string &s)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const uint32_t c = next(s, i);
        // Dropping marks makes "e" followed by U+0301 equal to the single character U+00E9.
        if (!isMark(c))
            out.push_back(fold(c));
    }
    return out;
}

} // namespace

SuggestionListMissing::SuggestionListMissing() : std::runtime_error(std::string(kName) + ": " + kReason) {}

const std::vector<std::string> &commonMailDomains()
{
    // The matcher walks this list front to back, so its order is the order in which suggestions
    // appear.
    static const std::vector<std::string> domains = {
        "qq.com",    "163.com",     "126.com",     "sina.com", "sina.cn",  "sohu.com",   "yahoo.com",
        "yahoo.cn",  "hotmail.com", "gmail.com",   "139.com",  "189.cn",   "yeah.net",   "foxmail.com",
        "live.com",  "msn.com",     "outlook.com", "aliyun.com", "21cn.com"};
    return domains;
}

bool beginsWithFolded(const std::string &text, const std::string &prefix)
{
    const std::vector<uint32_t> t = folded(text), p = folded(prefix);
    // The size test must come first, because std::equal reads as many elements of t as p has. An
    // empty prefix matches every text.
    return p.size() <= t.size() && std::equal(p.begin(), p.end(), t.begin());
}

std::vector<std::string> matchMailSuggestions(const std::string &t,
                                              const std::optional<std::vector<std::string>> &domains)
{
    if (!domains)
        throw SuggestionListMissing();
    std::vector<std::string> out;
    const size_t at = t.find('@');
    if (at != std::string::npos) {
        const std::string name = t.substr(0, at);
        const size_t second = t.find('@', at + 1);
        const std::string typed = t.substr(at + 1, second == std::string::npos ? std::string::npos : second - at - 1);
        for (const std::string &domain : *domains) {
            if (typed.empty() || beginsWithFolded(domain, typed))
                out.push_back(name + "@" + domain);
        }
        return out;
    }
    // Without this return, an empty list would still offer the typed text itself.
    if (domains->empty())
        return out;
    out.push_back(t);
    for (const std::string &domain : *domains)
        out.push_back(t + "@" + domain);
    return out;
}

std::vector<std::string> joinedSuggestions(const std::string &text,
                                           const std::optional<std::vector<std::string>> &endings)
{
    if (!endings)
        throw SuggestionListMissing();
    // No "@" is put in, so an ending has to bring its own; an empty list still gives the text.
    std::vector<std::string> out{text};
    for (const std::string &ending : *endings)
        out.push_back(text + ending);
    return out;
}

std::optional<std::string> suggestionInput(const std::string &current, size_t location, size_t length,
                                           const std::string &replacement,
                                           const std::optional<std::vector<std::string>> &list)
{
    // An empty field ignores location and length, so a range is checked only against existing
    // text.
    std::optional<std::string> text = current.empty()
                                          ? std::optional<std::string>(replacement)
                                          : host::ui::TextField::replacedText(current, location, length, replacement);
    // A refused range returns nil without a log line, even when the list is absent too.
    if (text && !list) {
        std::fprintf(stderr, "vesk: suggestions: %s (%s); nothing shown\n", SuggestionListMissing::kName,
                     SuggestionListMissing::kReason);
        return std::nullopt;
    }
    return text;
}

} // namespace vesk
