#include "text/TextBoundaries.h"

#include <glib.h>
#include <pango/pango.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace host {
namespace text {

namespace {

bool continuesCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// How far a stretch reaches each side of the offset asked, in bytes, at first: a few clusters of any
// script. It doubles until the answer lies inside it.
constexpr size_t kFirstReach = 64;

// The code point the character of `length` bytes at `at` stands for where Pango reads the stretch:
// U+FFFD for a broken one, or one Pango cannot take (an overlong form, a surrogate, NUL).
gunichar codePointAt(const std::string &utf8, size_t at, size_t length)
{
    const char *p = utf8.data() + at;
    return g_utf8_validate(p, static_cast<gssize>(length), nullptr) ? g_utf8_get_char(p) : 0xFFFD;
}

// Whether `c` belongs to a script of its own, rather than to every script (a space, a digit, an emoji)
// or to that of what it follows (a mark, a joiner).
bool hasScript(gunichar c)
{
    const GUnicodeScript script = g_unichar_get_script(c);
    return script != G_UNICODE_SCRIPT_COMMON && script != G_UNICODE_SCRIPT_INHERITED &&
           script != G_UNICODE_SCRIPT_UNKNOWN;
}

// Whether the clusters after the character `c` go as they would from the start of a text, whatever
// stands before it: not where `c` may join what precedes it (a mark, a joiner, an emoji modifier or tag, a
// half-width sound mark, a code point of no known kind), nor for a regional indicator, as flags pair from
// the start of their run; nor a space, over which Pango carries a Hangul jamo's hold on the next one
// ("ᄒ ᄒ" keeps the space with the second).
bool startsClusters(gunichar c)
{
    if ((c >= 0x1F1E6 && c <= 0x1F1FF) || c == ' ') {
        return false;
    }
    switch (g_unichar_type(c)) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_FORMAT:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_MODIFIER_SYMBOL:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
        return false;
    default:
        return true;
    }
}

constexpr gunichar kSinhalaVirama = 0x0DCA;

bool isJoiner(gunichar c)
{
    return c == 0x200D || c == 0x200C;
}

// Whether Pango may give `c` the script of a bracket opened before it, however far back.
bool closesPair(gunichar c)
{
    gunichar mirrored = 0;
    const GUnicodeType type = g_unichar_type(c);
    return type == G_UNICODE_CLOSE_PUNCTUATION || type == G_UNICODE_FINAL_PUNCTUATION ||
           type == G_UNICODE_INITIAL_PUNCTUATION || g_unichar_get_mirror_char(c, &mirrored);
}

// Pango's attributes of the characters of bytes [from, to) of a text: one a character and one for the
// end, and whether each is the one Pango gives over the whole text.
struct Stretch
{
    std::vector<size_t> starts; // each character's, then `to`
    std::vector<PangoLogAttr> attributes;
    std::vector<bool> sure; // whether each attribute is the one Pango gives over the whole text
};

// Marks which of a stretch's attributes (of the characters `codes`) are sure to be the ones Pango gives
// over the whole text, whatever stands beyond the stretch: `atStart` and `atEnd` where it reaches the
// text's ends.
void markUnsure(Stretch &stretch, const std::vector<gunichar> &codes, bool atStart, bool atEnd)
{
    stretch.sure.assign(stretch.starts.size(), true);
    if (atStart && atEnd) {
        return;
    }
    // Pango marks both ends of what it reads; only the text's own ends are sure to be positions.
    stretch.sure.front() = atStart;
    stretch.sure.back() = atEnd;
    // Pango breaks each run of one script by that script's rules: in an Indic one a joiner holds its
    // neighbours together (and the next but one after a virama). A joiner's run is known from the last
    // character before it with a script of its own, unless a bracket closed since (it takes the script
    // of where it opened) or the stretch began since; at the text's start, from the first after it. A
    // bracket closing just after the joiner may end its run there.
    const auto closesPairAt = [&codes](size_t k) { return k < codes.size() && closesPair(codes[k]); };
    std::vector<bool> scriptAhead(codes.size() + 1, atEnd);
    for (size_t k = codes.size(); k-- > 0;) {
        scriptAhead[k] = !closesPair(codes[k]) && (hasScript(codes[k]) || scriptAhead[k + 1]);
    }
    enum class Run
    {
        Known,
        Unknown,
        Opening, // the text's start: no character with a script yet
    };
    Run run = atStart ? Run::Opening : Run::Unknown;
    // Sinhala holds a conjunct open from a virama beside a joiner until a consonant, and a position
    // after a virama or a joiner hangs on it, however far back it opened; a character of another script
    // ends the run that holds it (a bracket may close into a run begun before the stretch).
    bool conjunctKnown = atStart;
    for (size_t k = 0; k < codes.size(); ++k) {
        const gunichar before = k > 0 ? codes[k - 1] : 0;
        if (!conjunctKnown && (before == kSinhalaVirama || before == 0x200D)) {
            stretch.sure[k] = false;
        }
        if (hasScript(codes[k]) && g_unichar_get_script(codes[k]) != G_UNICODE_SCRIPT_SINHALA) {
            conjunctKnown = true;
        } else if (closesPair(codes[k])) {
            conjunctKnown = false;
        }
        if (hasScript(codes[k])) {
            run = Run::Known;
        } else if (closesPair(codes[k])) {
            run = Run::Unknown;
        } else if (isJoiner(codes[k]) && ((run != Run::Known && !(run == Run::Opening && scriptAhead[k + 1])) ||
                                          closesPairAt(k + 1) || closesPairAt(k + 2))) {
            for (size_t j = k; j < std::min(k + 3, stretch.sure.size()); ++j) {
                stretch.sure[j] = false;
            }
        }
    }
}

Stretch stretchOf(const std::string &utf8, size_t from, size_t to)
{
    Stretch stretch;
    std::vector<gunichar> codes;
    // Pango takes valid UTF-8 only: a character it cannot take goes to it as one U+FFFD, so its
    // attributes stay one a character of ours.
    std::string valid;
    valid.reserve(to - from);
    for (size_t i = from; i < to;) {
        const size_t n = characterLength(utf8, i);
        stretch.starts.push_back(i);
        codes.push_back(codePointAt(utf8, i, n));
        if (codes.back() == 0xFFFD) {
            valid += "\xEF\xBF\xBD";
        } else {
            valid.append(utf8, i, n);
        }
        i += n;
    }
    stretch.starts.push_back(to);
    stretch.attributes.resize(stretch.starts.size());
    pango_get_log_attrs(valid.data(), static_cast<int>(valid.size()), -1, nullptr, stretch.attributes.data(),
                        static_cast<int>(stretch.attributes.size()));

    markUnsure(stretch, codes, from == 0, to == utf8.size());
    return stretch;
}

// The start of a stretch reaching at least `reach` bytes back from `at`: a character after which the
// clusters go as they do in the whole text (it is read, but the boundary before it is not trusted), or 0.
size_t stretchStart(const std::string &utf8, size_t at, size_t reach)
{
    if (at <= reach) {
        return 0;
    }
    size_t i = previousCharacter(utf8, at - reach + 1);
    while (i > 0 && !startsClusters(codePointAt(utf8, i, characterLength(utf8, i)))) {
        i = previousCharacter(utf8, i);
    }
    return i;
}

// The end of a stretch reaching at least `reach` bytes on from `at` (a boundary), on a character boundary.
size_t stretchEnd(const std::string &utf8, size_t at, size_t reach)
{
    if (reach >= utf8.size() - at) {
        return utf8.size();
    }
    const size_t i = previousCharacter(utf8, at + reach + 1);
    return i + characterLength(utf8, i);
}

struct Around
{
    size_t previous = 0;
    size_t next = 0;
    size_t backspace = 0;
};

// The caret positions either side of the boundary `at` and where Backspace there starts: over a wider
// stretch until each lies where the stretch is sure (the whole text's ends are).
Around around(const std::string &utf8, size_t at)
{
    at = std::min(at, utf8.size());
    for (size_t reach = kFirstReach;; reach *= 2) {
        const Stretch s = stretchOf(utf8, stretchStart(utf8, at, reach), stretchEnd(utf8, at, reach));
        const size_t here = static_cast<size_t>(std::lower_bound(s.starts.begin(), s.starts.end(), at) - s.starts.begin());
        // The nearest position in the direction `step`, or nullopt where the stretch is unsure first.
        const auto nearest = [&](size_t k, int step) -> std::optional<size_t> {
            for (;; k += step) {
                if (!s.sure[k]) {
                    return std::nullopt;
                }
                // The text's ends are positions whatever Pango makes of a joiner beside them.
                if (s.attributes[k].is_cursor_position || s.starts[k] == 0 || s.starts[k] == utf8.size()) {
                    return s.starts[k];
                }
            }
        };
        const std::optional<size_t> previous = at == 0 ? std::optional<size_t>(0) : nearest(here - 1, -1);
        const std::optional<size_t> next = at == utf8.size() ? std::optional<size_t>(at) : nearest(here + 1, 1);
        if (!previous || !next || !s.sure[here]) {
            continue;
        }
        Around found{*previous, *next, *previous};
        // Pango marks where Backspace should take one character rather than the cluster; a CR LF is
        // marked so too, but its LF alone would leave the CR breaking the line.
        if (here > 0 && s.attributes[here].is_cursor_position && s.attributes[here].backspace_deletes_character &&
            s.starts[here - 1] > found.previous) {
            const size_t last = s.starts[here - 1];
            // A sign of a script written with them (a vowel sign, a tone mark, a jamo), not a mark any
            // script takes (an accent, a variation selector) nor a line feed.
            if (hasScript(codePointAt(utf8, last, at - last))) {
                found.backspace = last;
            }
        }
        return found;
    }
}

} // namespace

size_t characterLength(const std::string &utf8, size_t at, size_t *units)
{
    const unsigned char lead = static_cast<unsigned char>(utf8[at]);
    size_t n = 0;
    if (lead < 0x80) {
        n = 1;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        n = 4;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        n = 3;
    } else if (lead >= 0xC0 && lead < 0xE0) {
        n = 2;
    }
    bool whole = n > 0 && at + n <= utf8.size();
    for (size_t k = 1; whole && k < n; ++k) {
        whole = continuesCharacter(utf8[at + k]);
    }
    if (!whole) {
        // A broken sequence (a lead byte without its continuation bytes, or continuation bytes with no
        // lead) is one character with the continuation bytes that follow it, each byte one unit.
        n = 1;
        while (at + n < utf8.size() && continuesCharacter(utf8[at + n])) {
            ++n;
        }
        if (units) {
            *units = n;
        }
        return n;
    }
    if (units) {
        *units = n == 4 ? 2 : 1;
    }
    return n;
}

size_t previousCharacter(const std::string &utf8, size_t at)
{
    at = std::min(at, utf8.size());
    if (at == 0) {
        return 0;
    }
    // Every byte that continues no character starts one: walk forward from the last such byte before `at`.
    size_t from = at - 1;
    while (from > 0 && continuesCharacter(utf8[from])) {
        --from;
    }
    for (;;) {
        const size_t next = from + characterLength(utf8, from);
        if (next >= at) {
            return from;
        }
        from = next;
    }
}

size_t previousCaretPosition(const std::string &utf8, size_t at)
{
    return around(utf8, at).previous;
}

size_t nextCaretPosition(const std::string &utf8, size_t at)
{
    return around(utf8, at).next;
}

size_t backspaceStart(const std::string &utf8, size_t at)
{
    return around(utf8, at).backspace;
}

size_t caretPositionAtOrBefore(const std::string &utf8, size_t at)
{
    at = std::min(at, utf8.size());
    if (at == 0 || at == utf8.size()) {
        return at;
    }
    // `at` is a position when the next one after the character before it is `at` itself.
    if (nextCaretPosition(utf8, previousCharacter(utf8, at)) == at) {
        return at;
    }
    return previousCaretPosition(utf8, at);
}

} // namespace text
} // namespace host
