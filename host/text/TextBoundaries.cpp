#include "text/TextBoundaries.h"

#include <glib.h>
#include <pango/pango.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace host {
namespace text {

namespace {

constexpr size_t kNone = std::string::npos;

bool continuesCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the sequence a lead byte starts, or 0 for a byte that starts none.
size_t sequenceLength(char lead)
{
    const unsigned char byte = static_cast<unsigned char>(lead);
    return byte < 0x80 ? 1 : byte < 0xC0 ? 0 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : byte < 0xF8 ? 4 : 0;
}

// How far a stretch reaches each side of the offset asked, in bytes, at first: a few clusters of any
// script. It doubles until the answer lies inside it.
constexpr size_t kFirstReach = 64;

// Pango makes a letter and every mark after it one cluster however many there are, and so it does a run of
// joiners, of emoji or digits joined by ZWJ, of a Sinhala conjunct's consonants, of Hangul leading jamo;
// flags pair from the start of their run, and spaces carry a jamo's hold however many. So the caret could
// only leap such a run whole, and finding its ends meant reading all of it. A text is cut where this many
// bytes before a multiple of it hold no character that starts a cluster of its own (far past anything a
// person writes: text safe for streaming puts at most 30 marks on a letter, 120 bytes at most): at the first
// such character a few bytes on, else at the first character boundary. Each piece is read as a text
// of its own, so the caret stops at the cuts and the clusters within a piece go as Pango finds them there.
constexpr size_t kPiece = 512;
// How many bytes of a cut run Pango shapes at once, where a layout holds it (layoutCuts): pieces of a
// piece, so that each costs about what as many bytes of words cost.
constexpr size_t kShapedPiece = 64;
// How far past a multiple of kPiece a cut looks for a character that starts a cluster of its own.
constexpr size_t kSlack = 32;
// How far each side of the caret a stretch reaches at most. An answer Pango takes from further away (the
// script of a joiner after digits or emoji, a Sinhala conjunct left open) is the one the stretch gives as
// if the text began and ended at its ends.
constexpr size_t kMostReach = 4096;
// How far back and on the cuts bounding what is read are looked for: past the widest stretch and the
// walk back from its end to the start of a cluster.
constexpr size_t kCutSearch = kMostReach + 2 * kPiece;

// The code point the character of `length` bytes at `at` stands for where Pango reads the stretch:
// U+FFFD for a broken one, or one Pango cannot take (an overlong form, a surrogate, NUL).
gunichar codePointAt(const std::string &utf8, size_t at, size_t length)
{
    // A character as long as its lead byte says is whole (characterLength): only its value can be one
    // Pango cannot take.
    if (sequenceLength(utf8[at]) != length) {
        return 0xFFFD;
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8.data()) + at;
    static constexpr gunichar kLeast[] = {0, 1, 0x80, 0x800, 0x10000};
    gunichar c = length == 1 ? p[0] : p[0] & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        c = (c << 6) | (p[k] & 0x3F);
    }
    return c >= kLeast[length] && c < 0x110000 && (c & 0xFFFFF800) != 0xD800 ? c : 0xFFFD;
}

gunichar codePointAt(const std::string &utf8, size_t at)
{
    return codePointAt(utf8, at, characterLength(utf8, at));
}

// Whether `c` belongs to a script of its own, rather than to every script (a space, a digit, an emoji)
// or to that of what it follows (a mark, a joiner).
bool hasScript(gunichar c)
{
    const GUnicodeScript script = g_unichar_get_script(c);
    return script != G_UNICODE_SCRIPT_COMMON && script != G_UNICODE_SCRIPT_INHERITED &&
           script != G_UNICODE_SCRIPT_UNKNOWN;
}

bool isRegionalIndicator(gunichar c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Whether Pango joins `c` to what precedes it, whatever that is: a mark, a joiner, a half-width sound
// mark, an emoji modifier or tag.
bool extendsCluster(gunichar c)
{
    if (c == 0x200C || c == 0x200D || (c >= 0xFF9E && c <= 0xFF9F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
        (c >= 0xE0020 && c <= 0xE007F)) {
        return true;
    }
    const GUnicodeType type = g_unichar_type(c);
    return type == G_UNICODE_NON_SPACING_MARK || type == G_UNICODE_SPACING_MARK || type == G_UNICODE_ENCLOSING_MARK;
}

// Whether the clusters after the character `c` go as they would from the start of a text, whatever
// stands before it: not where `c` joins what precedes it, nor for a regional indicator, as flags pair from
// the start of their run; nor a space, over which Pango carries a Hangul jamo's hold on the next one
// ("ᄒ ᄒ" keeps the space with the second).
bool startsClusters(gunichar c)
{
    return !extendsCluster(c) && !isRegionalIndicator(c) && c != ' ';
}

// Whether a Hangul jamo or syllable `c` before a run of spaces holds the last space to a jamo after it.
bool holdsAcrossSpaces(gunichar c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97C) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xD7B0 && c <= 0xD7C6) || (c >= 0xD7CB && c <= 0xD7FB);
}

// Whether the Hangul jamo or syllable `c` joins the one before it into one syllable: a leading jamo takes
// another, a vowel or a syllable; a vowel or a syllable without a final takes a vowel or a final; a final
// or a syllable with one takes a final.
bool joinsHangul(gunichar before, gunichar c)
{
    enum Kind
    {
        None,
        Leading,
        Vowel,
        Final,
        Open,   // a syllable without a final
        Closed, // with one
    };
    const auto kind = [](gunichar u) {
        if ((u >= 0x1100 && u <= 0x115F) || (u >= 0xA960 && u <= 0xA97C))
            return Leading;
        if ((u >= 0x1160 && u <= 0x11A7) || (u >= 0xD7B0 && u <= 0xD7C6))
            return Vowel;
        if ((u >= 0x11A8 && u <= 0x11FF) || (u >= 0xD7CB && u <= 0xD7FB))
            return Final;
        if (u >= 0xAC00 && u <= 0xD7A3)
            return (u - 0xAC00) % 28 == 0 ? Open : Closed;
        return None;
    };
    const Kind a = kind(before);
    const Kind b = kind(c);
    return (a == Leading && b != None && b != Final) || ((a == Vowel || a == Open) && (b == Vowel || b == Final)) ||
           ((a == Final || a == Closed) && b == Final);
}

constexpr gunichar kSinhalaVirama = 0x0DCA;

bool isSinhalaConsonant(gunichar c)
{
    return c >= 0x0D9A && c <= 0x0DC6;
}

bool isJoiner(gunichar c)
{
    return c == 0x200D || c == 0x200C;
}

// The viramas after which an Indic script's joiner holds the next character too.
bool isIndicVirama(gunichar c)
{
    switch (c) {
    case 0x094D: // Devanagari
    case 0x09CD: // Bengali
    case 0x0A4D: // Gurmukhi
    case 0x0ACD: // Gujarati
    case 0x0B4D: // Oriya
    case 0x0BCD: // Tamil
    case 0x0C4D: // Telugu
    case 0x0CCD: // Kannada
    case 0x0D4D: // Malayalam
    case kSinhalaVirama:
        return true;
    default:
        return false;
    }
}

// Whether the character `c` after `before` starts a cluster of its own whatever stands before `before`:
// not one that joins what precedes it, a regional indicator, a space, one a joiner or a virama holds, nor
// a jamo that joins the one before.
bool startsOwnCluster(gunichar before, gunichar c)
{
    return startsClusters(c) && !isJoiner(before) && !isIndicVirama(before) && !joinsHangul(before, c);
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

// Where Pango finds cursor positions in a stretch before it applies each script's own rules, found when
// first asked and only as far as asked: the characters of `valid` start at `starts` (then its end), the
// first `skipped` of them read before the stretch.
class Untailored
{
public:
    Untailored(const std::string &valid, const std::vector<size_t> &starts, size_t skipped)
        : valid_(valid), starts_(starts), skipped_(skipped)
    {
    }

    // Whether the boundary before the stretch's character `k` (or its end) is a position that a script's
    // rule may take away.
    bool position(size_t k)
    {
        k = std::min(k + skipped_, starts_.size() - 1);
        // Pango finds a boundary from what precedes it and the character after it: the attributes are
        // found up to a character past `k`, for as far again as found before.
        if (k + 1 >= read_ && read_ < starts_.size()) {
            read_ = std::min(std::max(k + 2, 2 * read_), starts_.size());
            attributes_.resize(read_);
            PangoAnalysis analysis = {};
            pango_default_break(valid_.data(), static_cast<int>(starts_[read_ - 1]), &analysis, attributes_.data(),
                                static_cast<int>(read_));
        }
        return attributes_[k].is_cursor_position && !attributes_[k].is_mandatory_break;
    }

private:
    const std::string &valid_;
    const std::vector<size_t> &starts_;
    size_t skipped_;
    size_t read_ = 0; // how many attributes are found: all but the last are those of the whole stretch
    std::vector<PangoLogAttr> attributes_;
};

// Marks which of a stretch's attributes (of the characters `codes`, read after `lead` where that is not 0)
// are sure to be the ones Pango gives over the whole text, whatever stands beyond the stretch: `atStart`
// and `atEnd` where it reaches the ends of what is read as a text.
void markUnsure(Stretch &stretch, const std::vector<gunichar> &codes, gunichar lead, bool atStart, bool atEnd,
                Untailored &untailored)
{
    stretch.sure.assign(stretch.starts.size(), true);
    if (atStart && atEnd) {
        return;
    }
    // Pango marks both ends of what it reads; only the text's own ends are sure to be positions.
    stretch.sure.front() = atStart;
    stretch.sure.back() = atEnd;
    // Pango breaks each run of one script by that script's rules: in an Indic one a joiner holds its
    // neighbours together (and the next but one after a virama), which only matters where they would part
    // otherwise (not within a family of emoji joined by ZWJ). A joiner's run is known from the last
    // character before it with a script of its own (the one read before the stretch included), unless a
    // bracket closed since (it takes the script of where it opened) or the stretch began since; at the
    // text's start, from the first after it. A bracket closing just after the joiner may end its run there.
    const auto closesPairAt = [&codes](size_t k) { return k < codes.size() && closesPair(codes[k]); };
    std::vector<bool> scriptAhead(codes.size() + 1, atEnd);
    for (size_t k = codes.size(); k-- > 0;) {
        scriptAhead[k] = !closesPair(codes[k]) && (hasScript(codes[k]) || scriptAhead[k + 1]);
    }
    const auto holdMatters = [&](size_t k) {
        return untailored.position(k) || untailored.position(k + 1) ||
               (k + 1 < codes.size() && isIndicVirama(codes[k + 1]) && untailored.position(k + 2));
    };
    enum class Run
    {
        Known,
        Unknown,
        Opening, // the text's start: no character with a script yet
    };
    Run run = hasScript(lead) ? Run::Known : atStart ? Run::Opening : Run::Unknown;
    // Sinhala holds a conjunct open from a virama beside a joiner until a consonant after a virama or a
    // joiner, and whether the caret may stand before that consonant, or between a virama and a mark, hangs
    // on it however far back it opened. It is known after a character of another script (which ends the
    // Sinhala run), after the virama and joiner that open a conjunct, and after a consonant that closes one
    // (none is open after it, whether one was or not), but not after a consonant alone; a bracket may close
    // into a run begun before the stretch.
    const auto otherScript = [](gunichar c) {
        return hasScript(c) && g_unichar_get_script(c) != G_UNICODE_SCRIPT_SINHALA;
    };
    bool conjunctKnown = atStart || otherScript(lead);
    for (size_t k = 0; k < codes.size(); ++k) {
        const gunichar c = codes[k];
        const gunichar before = k > 0 ? codes[k - 1] : lead;
        const gunichar next = k + 1 < codes.size() ? codes[k + 1] : 0;
        const bool afterVirama = before == kSinhalaVirama;
        const bool afterJoiner = before == 0x200D;
        if (!conjunctKnown && (((afterVirama || afterJoiner) && isSinhalaConsonant(c)) ||
                               (afterVirama && extendsCluster(c)))) {
            stretch.sure[k] = false;
        }
        if (otherScript(c) || (c == kSinhalaVirama && next == 0x200D) ||
            (c == 0x200D && next == kSinhalaVirama && run == Run::Known) ||
            ((afterVirama || afterJoiner) && isSinhalaConsonant(c))) {
            conjunctKnown = true;
        } else if (closesPair(c)) {
            conjunctKnown = false;
        }
        if (hasScript(c)) {
            run = Run::Known;
        } else if (closesPair(c)) {
            run = Run::Unknown;
        } else if (isJoiner(c) &&
                   ((run != Run::Known && !(run == Run::Opening && scriptAhead[k + 1])) || closesPairAt(k + 1) ||
                    closesPairAt(k + 2)) &&
                   holdMatters(k)) {
            for (size_t j = k; j < std::min(k + 3, stretch.sure.size()); ++j) {
                stretch.sure[j] = false;
            }
        }
    }
}

// Pango's attributes of bytes [from, to) of a text, read after the character at `lead` where that is not
// kNone: it stands in for the text before `from`, which would make no other difference to them.
Stretch stretchOf(const std::string &utf8, size_t lead, size_t from, size_t to, bool atStart, bool atEnd)
{
    Stretch stretch;
    std::vector<gunichar> codes;
    // Pango takes valid UTF-8 only: a character it cannot take goes to it as one U+FFFD, so its
    // attributes stay one a character of ours.
    std::string valid;
    valid.reserve(to - from + 4);
    std::vector<size_t> validStarts;
    const auto append = [&](size_t i, size_t n) {
        validStarts.push_back(valid.size());
        const gunichar c = codePointAt(utf8, i, n);
        if (c == 0xFFFD) {
            valid += "\xEF\xBF\xBD";
        } else {
            valid.append(utf8, i, n);
        }
        return c;
    };
    const gunichar leadCode = lead == kNone ? 0 : append(lead, characterLength(utf8, lead));
    const size_t skipped = lead == kNone ? 0 : 1;
    for (size_t i = from; i < to;) {
        const size_t n = characterLength(utf8, i);
        stretch.starts.push_back(i);
        codes.push_back(append(i, n));
        i += n;
    }
    stretch.starts.push_back(to);
    validStarts.push_back(valid.size());
    std::vector<PangoLogAttr> attributes(skipped + stretch.starts.size());
    pango_get_log_attrs(valid.data(), static_cast<int>(valid.size()), -1, nullptr, attributes.data(),
                        static_cast<int>(attributes.size()));
    stretch.attributes.assign(attributes.begin() + static_cast<std::ptrdiff_t>(skipped), attributes.end());

    Untailored untailored(valid, validStarts, skipped);
    markUnsure(stretch, codes, leadCode, atStart, atEnd, untailored);
    return stretch;
}

// The first character at or after byte `at`, and before `end`, that starts a cluster of its own; kNone
// where there is none.
size_t firstOwnCluster(const std::string &utf8, size_t at, size_t end)
{
    size_t i = characterBoundaryAtOrAfter(utf8, at);
    gunichar before = i > 0 ? codePointAt(utf8, previousCharacter(utf8, i)) : 0;
    for (; i < end && i < utf8.size(); i += characterLength(utf8, i)) {
        const gunichar c = codePointAt(utf8, i);
        if (i == 0 ? startsClusters(c) : startsOwnCluster(before, c)) {
            return i;
        }
        before = c;
    }
    return kNone;
}

// Where a piece ends at the multiple `q` of kPiece, once it is known to end there: at the first character a
// few bytes on that starts a cluster of its own, else at the first character boundary.
size_t cutNear(const std::string &utf8, size_t q)
{
    const size_t own = firstOwnCluster(utf8, q, q + kSlack);
    return own != kNone ? own : characterBoundaryAtOrAfter(utf8, q);
}

// Where the text is cut at the multiple `q` of kPiece: where no character of the kPiece bytes before it
// starts a cluster of its own; kNone otherwise.
size_t pieceCut(const std::string &utf8, size_t q)
{
    if (q < kPiece || q >= utf8.size() || firstOwnCluster(utf8, q - kPiece, q) != kNone) {
        return kNone;
    }
    return cutNear(utf8, q);
}

// The last cut at or after `from` and before `before`, or kNone.
size_t lastCut(const std::string &utf8, size_t from, size_t before)
{
    // A cut lies within kSlack and a character's bytes of its multiple.
    for (size_t q = before / kPiece * kPiece; q >= kPiece && q + kSlack + 4 > from; q -= kPiece) {
        const size_t cut = pieceCut(utf8, q);
        if (cut != kNone && cut >= from && cut < before) {
            return cut;
        }
    }
    return kNone;
}

// The first cut after `after` and at or before `to`, or kNone.
size_t firstCut(const std::string &utf8, size_t after, size_t to)
{
    for (size_t q = after / kPiece * kPiece; q <= to; q += kPiece) {
        const size_t cut = pieceCut(utf8, q);
        if (cut != kNone && cut > after && cut <= to) {
            return cut;
        }
    }
    return kNone;
}

// Eight bytes as a word, to compare with another made the same way whatever the machine's byte order.
uint64_t wordAt(const char *bytes)
{
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The start of the run of spaces or of regional indicators holding the character at `at`, not before
// `lo`: scanned back many bytes a step, far faster than Pango reads, and kept for the wider stretches of
// the same question.
struct RunScan
{
    size_t start = kNone;
    size_t from = 0;
};

size_t runStart(const std::string &utf8, size_t at, size_t lo, RunScan &scanned)
{
    if (scanned.start != kNone && scanned.start <= at && at <= scanned.from) {
        return scanned.start;
    }
    size_t start = at;
    if (utf8[at] == ' ') {
        // A block with no early way out of its loop, which the compiler reads many bytes a step.
        constexpr size_t kBlock = 256;
        const auto spacesBefore = [&utf8](size_t end) {
            unsigned char differ = 0;
            for (size_t k = end - kBlock; k < end; ++k) {
                differ |= static_cast<unsigned char>(utf8[k] ^ ' ');
            }
            return differ == 0;
        };
        while (start >= lo + kBlock && spacesBefore(start)) {
            start -= kBlock;
        }
        while (start > lo && utf8[start - 1] == ' ') {
            --start;
        }
    } else {
        // Regional indicators, U+1F1E6 to U+1F1FF, are F0 9F 87 then A6 to BF: two at a step, then one.
        static const uint64_t kMask = wordAt("\xFF\xFF\xFF\x00\xFF\xFF\xFF\x00");
        static const uint64_t kIndicators = wordAt("\xF0\x9F\x87\x00\xF0\x9F\x87\x00");
        const auto endsIndicator = [&utf8](size_t i) {
            const unsigned char byte = static_cast<unsigned char>(utf8[i]);
            return byte >= 0xA6 && byte <= 0xBF;
        };
        while (start >= lo + 8 && (wordAt(utf8.data() + start - 8) & kMask) == kIndicators &&
               endsIndicator(start - 5) && endsIndicator(start - 1)) {
            start -= 8;
        }
        if (start >= lo + 4 && std::memcmp(utf8.data() + start - 4, "\xF0\x9F\x87", 3) == 0 &&
            endsIndicator(start - 1)) {
            start -= 4;
        }
    }
    scanned = {start, at};
    return start;
}

struct Start
{
    size_t from;
    size_t lead; // a character read before the stretch in place of the text up to `from`, or kNone
};

// The start of a stretch reaching at least `reach` bytes back from `at` and on to `to`, not before `lo`
// (the start of what is read as a text): a character after which the clusters go as they do in the whole
// text (it is read, but the boundary before it is not trusted), or `lo`.
Start stretchStart(const std::string &utf8, size_t at, size_t to, size_t reach, size_t lo, RunScan &scanned)
{
    if (at - lo <= reach) {
        return {lo, kNone};
    }
    // A walk back over marks ends within a piece: `lo` is the last cut before `at` where one is near.
    for (size_t i = previousCharacter(utf8, at - reach + 1);; i = previousCharacter(utf8, i)) {
        if (i <= lo) {
            return {lo, kNone};
        }
        const gunichar c = codePointAt(utf8, i);
        if (startsClusters(c)) {
            return {i, kNone};
        }
        if (extendsCluster(c)) {
            continue;
        }
        if (c == ' ') {
            // Whether a run of spaces holds its last one to what follows it rests on the character before
            // the run alone, and matters only where the run ends before `to`: that character is then read
            // in place of the run up to here.
            size_t end = i;
            while (end < to && utf8[end] == ' ') {
                ++end;
            }
            const size_t run = end < to ? runStart(utf8, i, lo, scanned) : lo;
            const size_t before = run > lo ? previousCharacter(utf8, run) : kNone;
            return {i, before != kNone && holdsAcrossSpaces(codePointAt(utf8, before)) ? before : kNone};
        }
        // Flags pair from the start of their run: the stretch starts at one that begins a pair.
        const size_t run = runStart(utf8, i, lo, scanned);
        return {run + (i - run) / 8 * 8, kNone};
    }
}

// The end of a stretch reaching at least `reach` bytes on from `at` (a boundary), on a character
// boundary, not past `hi` (the end of what is read as a text).
size_t stretchEnd(const std::string &utf8, size_t at, size_t reach, size_t hi)
{
    if (reach >= hi - at) {
        return hi;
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

// The caret positions either side of the boundary `at` and where Backspace there starts, in what is read
// as a text from `lo` to `hi` (the whole text, or the pieces between cuts): over a wider stretch until each
// lies where the stretch is sure (the ends of what is read are), or until it reaches kMostReach each side,
// where its own answer stands.
Around around(const std::string &utf8, size_t at, size_t lo, size_t hi)
{
    RunScan scanned;
    for (size_t reach = kFirstReach;; reach *= 2) {
        const bool widest = reach >= kMostReach;
        const size_t to = stretchEnd(utf8, at, reach, hi);
        const Start start = stretchStart(utf8, at, to, reach, lo, scanned);
        const bool atStart = start.from == lo || widest;
        const bool atEnd = to == hi || widest;
        const Stretch s = stretchOf(utf8, start.lead, start.from, to, atStart, atEnd);
        const size_t here = static_cast<size_t>(std::lower_bound(s.starts.begin(), s.starts.end(), at) - s.starts.begin());
        const size_t last = s.starts.size() - 1;
        // The nearest position in the direction `step`, or nullopt where the stretch is unsure first.
        const auto nearest = [&](size_t k, int step) -> std::optional<size_t> {
            for (;; k += step) {
                if (!s.sure[k]) {
                    return std::nullopt;
                }
                // The ends of what is read are positions whatever Pango makes of a joiner beside them.
                if (s.attributes[k].is_cursor_position || k == 0 || k == last) {
                    return s.starts[k];
                }
            }
        };
        const std::optional<size_t> previous =
            here == 0 && atStart ? std::optional<size_t>(at) : nearest(here - 1, -1);
        const std::optional<size_t> next = here == last && atEnd ? std::optional<size_t>(at) : nearest(here + 1, 1);
        if (!previous || !next || !s.sure[here]) {
            continue;
        }
        Around found{*previous, *next, *previous};
        // Pango marks where Backspace should take one character rather than the cluster; a CR LF is
        // marked so too, but its LF alone would leave the CR breaking the line.
        if (here > 0 && s.attributes[here].is_cursor_position && s.attributes[here].backspace_deletes_character &&
            s.starts[here - 1] > found.previous) {
            const size_t lastCharacter = s.starts[here - 1];
            // Only a code point with a script of its own goes alone (a vowel sign, a virama, a Hebrew point,
            // a jamo): not a mark any script takes (an accent, a variation selector, an Arabic vowel sign),
            // nor a line feed.
            if (hasScript(codePointAt(utf8, lastCharacter, at - lastCharacter))) {
                found.backspace = lastCharacter;
            }
        }
        return found;
    }
}

// The caret positions either side of the boundary `at`, read between the nearest cuts around it: where the
// text is cut at `at`, each side goes by its own piece.
Around around(const std::string &utf8, size_t at)
{
    // A caller's caret left inside a character (an edit that joined broken sequences around it) stands at
    // the character's start: the stretch's characters are looked up from there.
    at = characterBoundaryAtOrBefore(utf8, at);
    const size_t cutBefore = lastCut(utf8, at > kCutSearch ? at - kCutSearch : 0, at);
    const size_t lo = cutBefore == kNone ? 0 : cutBefore;
    const size_t cutAfter = firstCut(utf8, at, std::min(utf8.size(), at + kCutSearch));
    const size_t hi = cutAfter == kNone ? utf8.size() : cutAfter;
    if (at > 0 && at < utf8.size() && pieceCut(utf8, at / kPiece * kPiece) == at) {
        Around found = around(utf8, at, lo, at);
        found.next = around(utf8, at, at, hi).next;
        return found;
    }
    return around(utf8, at, lo, hi);
}

// All a lookup at `at` reads each side of it: the cuts searched for and the pieces read between them.
constexpr size_t kRead = kCutSearch + 2 * kPiece;
// How many lookups are remembered: an arrow's step and the one back, a click, what the draw asks.
constexpr size_t kRemembered = 8;

struct Remembered
{
    size_t at = kNone;
    size_t from = 0;
    bool toTheEnd = false;
    std::string bytes; // the text's bytes [from, from + size) around `at`
    Around found;
};

// As around, remembering the last answers with the bytes they could have read, so that the same question where
// nothing near changed (a click again, Left then Right) reads nothing anew.
Around aroundRemembered(const std::string &utf8, size_t at)
{
    at = std::min(at, utf8.size());
    const size_t from = at > kRead ? at - kRead : 0;
    const size_t to = std::min(utf8.size(), at + kRead);
    // Only bytes that end at characters' starts hold all that is read: a broken sequence may run on past them.
    if ((from > 0 && continuesCharacter(utf8[from])) || (to < utf8.size() && continuesCharacter(utf8[to])))
        return around(utf8, at);
    thread_local std::vector<Remembered> remembered(kRemembered);
    thread_local size_t oldest = 0;
    const bool toTheEnd = to == utf8.size();
    // The bytes nearest `at` first: an edit is most often there.
    const size_t nearFrom = std::max(from, at > kFirstReach ? at - kFirstReach : 0);
    const size_t nearTo = std::min(to, at + kFirstReach);
    const auto same = [&](const Remembered &r, size_t a, size_t b) {
        return std::memcmp(r.bytes.data() + (a - from), utf8.data() + a, b - a) == 0;
    };
    for (const Remembered &r : remembered) {
        if (r.at == at && r.from == from && r.toTheEnd == toTheEnd && r.bytes.size() == to - from &&
            same(r, nearFrom, nearTo) && same(r, from, nearFrom) && same(r, nearTo, to))
            return r.found;
    }
    Remembered &r = remembered[oldest];
    oldest = (oldest + 1) % kRemembered;
    r.found = around(utf8, at);
    r.at = at;
    r.from = from;
    r.toTheEnd = toTheEnd;
    r.bytes.assign(utf8, from, to - from);
    return r.found;
}

} // namespace

size_t characterLength(const std::string &utf8, size_t at, size_t *units)
{
    size_t n = sequenceLength(utf8[at]);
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

size_t characterBoundaryAtOrBefore(const std::string &utf8, size_t at)
{
    // The boundary before the byte after `at` is the start of the character holding `at`.
    return at >= utf8.size() ? utf8.size() : previousCharacter(utf8, at + 1);
}

size_t characterBoundaryAtOrAfter(const std::string &utf8, size_t at)
{
    const size_t before = characterBoundaryAtOrBefore(utf8, at);
    return before >= at || before == utf8.size() ? before : before + characterLength(utf8, before);
}

size_t previousCaretPosition(const std::string &utf8, size_t at)
{
    return aroundRemembered(utf8, at).previous;
}

size_t nextCaretPosition(const std::string &utf8, size_t at)
{
    return aroundRemembered(utf8, at).next;
}

size_t backspaceStart(const std::string &utf8, size_t at)
{
    return aroundRemembered(utf8, at).backspace;
}

std::vector<size_t> layoutCuts(const std::string &utf8, size_t from, size_t to)
{
    to = std::min(to, utf8.size());
    // Whether the kPiece bytes before `q` hold a place a line may break at: a space, a line break, a
    // zero-width space.
    const auto breaksBefore = [&utf8](size_t q) {
        for (size_t k = q - kPiece; k < q; ++k) {
            const char c = utf8[k];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' ||
                (c == '\xE2' && utf8.compare(k, 3, "\xE2\x80\x8B") == 0)) {
                return true;
            }
        }
        return false;
    };
    // Pango's shaper places each mark of a cluster by looking back over the ones before it: the marks of a
    // cut run are shaped a few at a time, pieces of kShapedPiece bytes, at a cost a byte like a word's.
    std::vector<size_t> cuts;
    for (size_t q = std::max(from / kShapedPiece, size_t{1}) * kShapedPiece; q < to; q += kShapedPiece) {
        const bool cut = firstOwnCluster(utf8, q - kShapedPiece, q) == kNone ||
                         (q % kPiece == 0 && !breaksBefore(q));
        const size_t at = cut ? cutNear(utf8, q) : kNone;
        if (at != kNone && at > from && at < to && (cuts.empty() || at > cuts.back())) {
            cuts.push_back(at);
        }
    }
    return cuts;
}

bool joinsPrevious(const std::string &utf8, size_t at)
{
    return at < utf8.size() && extendsCluster(codePointAt(utf8, at));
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
