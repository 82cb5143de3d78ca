/*
 * Splits text with font and br tags into runs of one colour each, in a single pass. Characters
 * gather in a pending buffer, which is flushed into a run under the top colour of a stack when a
 * font tag opens or closes and once more at the end. Other tags are dropped while the text between
 * them stays. Entities are decoded only at the flush, after tags have been recognised, so
 * "&lt;br&gt;" comes out as visible text.
 */
#include "text/FontMarkup.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace host {
namespace text {

namespace {

struct Rgb
{
    float r, g, b;
};

// Tries the names first, ignoring case, then #rgb and #rrggbb. On failure `*out` keeps its value,
// which parseFontMarkup relies on to stay with the surrounding colour.
bool namedColor(const std::string &name, Rgb *out)
{
    static const struct
    {
        const char *name;
        Rgb rgb;
    } kNames[] = {
        {"black", {0, 0, 0}},          {"white", {1, 1, 1}},       {"red", {1, 0, 0}},
        {"green", {0, 1, 0}},          {"blue", {0, 0, 1}},        {"yellow", {1, 1, 0}},
        {"orange", {1, 0.5f, 0}},      {"purple", {0.5f, 0, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}},
        {"grey", {0.5f, 0.5f, 0.5f}},  {"brown", {0.6f, 0.4f, 0.2f}}, {"cyan", {0, 1, 1}},
        {"magenta", {1, 0, 1}},
        // The toolkit's named greys: a third and two thirds of white.
        {"darkgray", {1 / 3.0f, 1 / 3.0f, 1 / 3.0f}}, {"lightgray", {2 / 3.0f, 2 / 3.0f, 2 / 3.0f}},
    };
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto &entry : kNames) {
        if (lower == entry.name) {
            *out = entry.rgb;
            return true;
        }
    }
    if (lower.size() != 4 && lower.size() != 7)
        return false;
    if (lower[0] != '#')
        return false;
    for (size_t i = 1; i < lower.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(lower[i])))
            return false;
    const auto hex = [&](size_t at, size_t count) {
        return static_cast<float>(std::strtol(lower.substr(at, count).c_str(), nullptr, 16));
    };
    // One digit is scaled by 15 and two by 255, so both forms reach exactly 1: "#f80" gives 1,
    // 8/15 and 0, while "#ff8000" gives 1, 128/255 and 0.
    if (lower.size() == 4)
        *out = Rgb{hex(1, 1) / 15.0f, hex(2, 1) / 15.0f, hex(3, 1) / 15.0f};
    else
        *out = Rgb{hex(1, 2) / 255.0f, hex(3, 2) / 255.0f, hex(5, 2) / 255.0f};
    return true;
}

// The value of attribute `name` in a tag's inside text, quoted or not; empty when absent.
std::string attribute(const std::string &tag, const char *name)
{
    const size_t length = std::strlen(name);
    for (size_t at = 0; (at = tag.find(name, at)) != std::string::npos; at += length) {
        // The name has to start a word, so looking for "color" passes over the end of "bgcolor"
        // and searches on.
        if (at > 0 && !std::isspace(static_cast<unsigned char>(tag[at - 1])))
            continue;
        size_t i = at + length;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
            // The same kind of quote must close the value, so the other kind may stand inside it.
            // Without a closing quote the value runs to the end of the tag.
            const size_t close = tag.find(tag[i], i + 1);
            return tag.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
        }
        // An unquoted value also stops at a slash, so "color=red/" yields "red".
        const size_t end = tag.find_first_of(" \t\r\n/", i);
        return tag.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    return std::string();
}

// Each position is decoded once and the result is not looked at again: "&amp;lt;" becomes "&lt;",
// not "<". An ampersand that starts none of the listed entities is copied as it is.
void decodeEntities(std::string &text)
{
    static const struct
    {
        const char *entity;
        char c;
    } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&amp;", '&'}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool matched = false;
        if (text[i] == '&') {
            for (const auto &entry : kEntities) {
                const size_t length = std::strlen(entry.entity);
                if (text.compare(i, length, entry.entity) == 0) {
                    out += entry.c;
                    i += length;
                    matched = true;
                    break;
                }
            }
        }
        if (!matched)
            out += text[i++];
    }
    text.swap(out);
}

} // namespace

std::vector<TextRun> parseFontMarkup(const std::string &markup, float fontSize)
{
    std::vector<TextRun> runs;
    // The bottom entry is the default black. It is never popped, so stack.back() is valid
    // throughout.
    std::vector<Rgb> stack{Rgb{0, 0, 0}};
    std::string pending;
    // Has to run before the stack changes, because the pending text belongs to the colour that was
    // on top while it was gathered.
    const auto flush = [&] {
        if (pending.empty())
            return;
        decodeEntities(pending);
        pending = sanitizeUtf8(pending);
        const Rgb &colour = stack.back();
        // Text in the colour of the last run is joined to it, so "a<font color=red></font>b" gives
        // one run "ab". Size needs no comparison, being the same for the whole call.
        if (!runs.empty() && runs.back().style.r == colour.r && runs.back().style.g == colour.g &&
            runs.back().style.b == colour.b) {
            runs.back().text += pending;
        } else {
            TextRun run;
            run.text = pending;
            run.style.size = fontSize;
            run.style.r = colour.r;
            run.style.g = colour.g;
            run.style.b = colour.b;
            runs.push_back(std::move(run));
        }
        pending.clear();
    };
    for (size_t i = 0; i < markup.size();) {
        // A "<" counts as a tag only before a letter or a slash, so "1 < 2" stays text.
        const bool startsTag = markup[i] == '<' && i + 1 < markup.size() &&
                               (std::isalpha(static_cast<unsigned char>(markup[i + 1])) || markup[i + 1] == '/');
        const size_t close = startsTag ? markup.find('>', i) : std::string::npos;
        // This also covers a tag with no ">" after it: its "<" is kept as an ordinary character
        // and scanning goes on with the next one.
        if (close == std::string::npos) {
            pending += markup[i++];
            continue;
        }
        const std::string inside = markup.substr(i + 1, close - i - 1);
        i = close + 1;
        // The name is the first word in lower case, slashes included: "</FONT>" gives "/font",
        // "<br/>" gives "br/" and "<br />" gives "br".
        std::string name;
        for (char c : inside) {
            if (std::isspace(static_cast<unsigned char>(c)) || c == '>')
                break;
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (name == "font") {
            flush();
            Rgb colour = stack.back();
            // The result can be ignored: with a missing or unknown colour, a copy of the enclosing
            // one is pushed, so the matching closing tag still removes its own entry.
            namedColor(attribute(inside, "color"), &colour);
            stack.push_back(colour);
        } else if (name == "/font") {
            flush();
            // A closing tag without an opening one is ignored, which protects the bottom entry.
            if (stack.size() > 1)
                stack.pop_back();
        } else if (name == "br" || name == "br/") {
            pending += '\n';
        }
    }
    flush();
    return runs;
}

} // namespace text
} // namespace host
