/*
 * Converts caret and selection positions between bytes and UTF-16 units, steps and deletes by
 * character, and maps a text to what is shown of it. The counting rests on one loop, countOn;
 * countTo runs it from the nearest kept mark instead of from the text's start, and the calls that
 * take a version go through countTo. The marks are shared, mutable state that holds for a single
 * version number, so an edit has to call replacing with the text as it was before the change, or
 * the next count starts over. ShownText builds its shown string once, in the constructor, and
 * afterwards only translates offsets.
 */
#include "ui/TextSelection.h"

#include "text/TextBoundaries.h"
#include "text/TextDrawing.h"
#include "ui/Pasteboard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace host {
namespace ui {

size_t TextSelection::characterAt(const std::string &text, size_t at, size_t *units)
{
    return text::characterLength(text, at, units);
}

size_t TextSelection::previousBoundary(const std::string &text, size_t at)
{
    return text::previousCharacter(text, at);
}

size_t TextSelection::nextBoundary(const std::string &text, size_t at)
{
    return at >= text.size() ? text.size() : at + characterAt(text, at);
}

size_t TextSelection::utf16Units(const std::string &text, size_t from, size_t to)
{
    // Counting starts at zero units whatever `from` is, so the result is the run's own length;
    // SIZE_MAX leaves the byte target as the only stop.
    return countOn(text, Counted{from, 0}, to, SIZE_MAX, false).units;
}

size_t TextSelection::lastBoundaryWithin(const std::string &text, size_t units)
{
    return countOn(text, Counted{}, SIZE_MAX, units, false).byte;
}

std::optional<size_t> TextSelection::byteOffset(const std::string &text, size_t units)
{
    // The count stops short of a character that would pass `units`, so a mismatch covers both
    // failures. For a four-byte character alone, asking for unit 1 stops at byte 0 with 0 units,
    // and 0 is not 1.
    const Counted at = countOn(text, Counted{}, SIZE_MAX, units, false);
    return at.units == units ? std::optional<size_t>(at.byte) : std::nullopt;
}

TextSelection::Counted TextSelection::countOn(const std::string &text, Counted from, size_t byte, size_t units,
                                              bool up)
{
    Counted c = from;
    while (c.byte < byte && c.byte < text.size()) {
        // A run of ASCII goes eight bytes at a time.
        uint64_t eight = 0;
        // The offsets are unsigned: the loop's condition keeps byte - c.byte from wrapping, and
        // `units >= c.units` has to be tested before the subtraction below it. Eight ASCII bytes
        // are eight units, so the jump can land on either target but not pass it.
        if (text.size() - c.byte >= sizeof eight && byte - c.byte >= sizeof eight && units >= c.units &&
            units - c.units >= sizeof eight) {
            // Copied rather than read through a cast pointer, as the offset need not be aligned.
            // The mask tests the top bit of each byte alike, so byte order does not matter.
            std::memcpy(&eight, text.data() + c.byte, sizeof eight);
            if ((eight & 0x8080808080808080ULL) == 0) {
                c.byte += sizeof eight;
                c.units += sizeof eight;
                continue;
            }
        }
        size_t u = 0;
        const size_t n = characterAt(text, c.byte, &u);
        // Downwards the loop stops before a character that would pass the target; with `up` it
        // stops only once the target is reached. For "a" and a four-byte character with target 2,
        // the count stands at 1 unit before the second: down stays there at byte 1, up takes it
        // and ends at byte 5 with 3 units.
        if (up ? c.units >= units : c.units + u > units) {
            break;
        }
        c.byte += n;
        c.units += u;
    }
    return c;
}

std::optional<std::string> TextSelection::pastedText(bool oneLine)
{
    std::optional<std::string> text = Pasteboard::general().string();
    if (!text) {
        return std::nullopt;
    }
    if (oneLine) {
        // Without a line break the search gives npos, which erase would throw on; the smaller of
        // the two is then the size, and nothing is erased.
        text->erase(std::min(text->find_first_of("\r\n"), text->size()));
    }
    // Tested after the cut, so "\nabc" for a one-line field counts as nothing to paste.
    if (text->empty()) {
        return std::nullopt;
    }
    return text::sanitizeUtf8(*text);
}

std::vector<TextSelection::Counted> &TextSelection::marksFor(uint64_t version) const
{
    // Only the number is compared, not the text: a caller that changes the text under the same
    // version gets stale marks. The list is left with its first mark in either case, which countTo
    // and replacing rely on.
    if (version != m_marksVersion) {
        m_marks.assign(1, Counted{});
        m_marksVersion = version;
    }
    return m_marks;
}

TextSelection::Counted TextSelection::countTo(const std::string &text, uint64_t version, size_t byte, size_t units,
                                              bool up) const
{
    std::vector<Counted> &marks = marksFor(version);
    // The marks before both targets come first: the count goes on from the last of them, never past the
    // mark after it.
    const auto after = std::partition_point(marks.begin(), marks.end(), [&](const Counted &mark) {
        return mark.byte <= byte && mark.units <= units;
    });
    // The first mark, 0 bytes and 0 units, meets every target, so `after` is at least one past the
    // beginning and the subtraction cannot wrap.
    const size_t from = static_cast<size_t>(after - marks.begin()) - 1;
    const size_t next = after == marks.end() ? SIZE_MAX : after->byte;
    Counted c = marks[from];
    std::vector<Counted> walked;
    for (;;) {
        // A block at a time, a mark at each block's end.
        const size_t stop = byte - c.byte > m_block ? c.byte + m_block : byte;
        const Counted d = countOn(text, c, stop, units, up);
        // The walk goes on only when a full block was covered and neither the byte target nor the
        // text's end is reached. A stop for the unit target usually falls short of the block and
        // ends it here.
        const bool on = d.byte >= stop && d.byte < byte && d.byte < text.size();
        c = d;
        if (!on) {
            break;
        }
        // A boundary at or past the next kept mark is left out, so no mark is doubled and the
        // order holds.
        if (c.byte < next) {
            walked.push_back(c);
        }
    }
    // Counting to byte 3000 of a long ASCII text with only the first mark and blocks of 1024 sets
    // down 1024 and 2048. They go in behind the mark the walk began at, keeping the list sorted
    // for the partition search.
    marks.insert(marks.begin() + static_cast<std::ptrdiff_t>(from) + 1, walked.begin(), walked.end());
    return c;
}

size_t TextSelection::unitsBefore(const std::string &text, uint64_t version, size_t at) const
{
    return countTo(text, version, std::min(at, text.size()), SIZE_MAX, false).units;
}

std::optional<size_t> TextSelection::byteOffset(const std::string &text, uint64_t version, size_t units) const
{
    const Counted at = boundaryAt(text, version, units, false);
    return at.units == units ? std::optional<size_t>(at.byte) : std::nullopt;
}

TextSelection::Counted TextSelection::boundaryAt(const std::string &text, uint64_t version, size_t units,
                                                 bool up) const
{
    return countTo(text, version, SIZE_MAX, units, up);
}

TextRange TextSelection::range(const std::string &text, uint64_t version) const
{
    const size_t before = unitsBefore(text, version, start());
    return TextRange{before, unitsBefore(text, version, end()) - before};
}

void TextSelection::setRange(const std::string &text, uint64_t version, const TextRange &range)
{
    // A huge length would wrap the sum; held at SIZE_MAX it runs to the text's end.
    const size_t last = range.location > SIZE_MAX - range.length ? SIZE_MAX : range.location + range.length;
    const size_t first = boundaryAt(text, version, range.location, false).byte;
    if (range.length == 0) {
        collapse(first);
    } else {
        // The start rounds down and the end up, so a range of 1 unit at 1 over a leading four-byte
        // character selects bytes 0 to 4. The caret is the end, which the keys then extend.
        select(first, std::max(first, boundaryAt(text, version, last, true).byte));
    }
}

void TextSelection::replacing(const std::string &text, uint64_t version, size_t start, size_t end,
                              const std::string &replacement, uint64_t next)
{
    std::vector<Counted> &marks = marksFor(version);
    // Set only after marksFor has dropped marks of another version, and before the early return,
    // so the kept marks carry the new number on every path.
    m_marksVersion = next;
    // A mark before the edit's start holds after it: the characters up to it and the byte it stands before
    // stay as they were. One at the start does not surely hold: the character before it may be a lead byte
    // short of its continuation bytes that the edit brings (deleting "a" from "\xE4" "a" "\xB8\xAD" makes one
    // character of three bytes). Past the edit, the continuation bytes after it may join a character the
    // edit ends; from the first byte that starts a character of its own (or the text's end) the characters
    // are those the text had, moved by the edit's difference. The first mark, the text's start, always holds.
    const auto first =
        std::partition_point(marks.begin() + 1, marks.end(), [&](const Counted &m) { return m.byte < start; });
    if (first == marks.end()) {
        return;
    }
    size_t settled = end;
    while (settled < text.size() && (static_cast<unsigned char>(text[settled]) & 0xC0) == 0x80) {
        ++settled;
    }
    const auto moved =
        std::partition_point(first, marks.end(), [&](const Counted &m) { return m.byte < settled; });
    if (moved != marks.end()) {
        // The units from the boundary before the edit (which stays one) to there, before the edit and after.
        const size_t from = previousBoundary(text, start);
        const size_t before = utf16Units(text, from, settled);
        // Only the stretch around the edit is rebuilt and counted, not the whole edited text.
        const std::string edited = text.substr(from, start - from) + replacement + text.substr(end, settled - end);
        const size_t after = utf16Units(edited, 0, edited.size());
        for (auto m = moved; m != marks.end(); ++m) {
            // These marks lie at or past the edit's end, so the subtraction stays in range. In an
            // ASCII text, putting a two-byte "é" for one "a" moves a mark at byte 2048 to 2049 and
            // leaves its 2048 units.
            m->byte = m->byte - (end - start) + replacement.size();
            m->units = m->units - before + after;
        }
    }
    // Last, because erasing invalidates the iterators the loop above uses.
    marks.erase(first, moved);
}

size_t TextSelection::previousStop(const std::string &text, size_t at, Step step)
{
    return step == Step::Cluster ? text::previousCaretPosition(text, at) : previousBoundary(text, at);
}

size_t TextSelection::nextStop(const std::string &text, size_t at, Step step)
{
    return step == Step::Cluster ? text::nextCaretPosition(text, at) : nextBoundary(text, at);
}

void TextSelection::move(const std::string &text, CaretMove move, bool extend, Step step)
{
    size_t to = m_caret;
    switch (move) {
    case CaretMove::Left:
        to = !extend && !isEmpty() ? start() : previousStop(text, m_caret, step);
        break;
    case CaretMove::Right:
        to = !extend && !isEmpty() ? end() : nextStop(text, m_caret, step);
        break;
    case CaretMove::Home:
        to = 0;
        break;
    case CaretMove::End:
        to = text.size();
        break;
    }
    moveCaretTo(to, extend);
}

std::pair<size_t, size_t> TextSelection::deletion(const std::string &text, bool forward, Step step) const
{
    if (!isEmpty()) {
        return {start(), end()};
    }
    if (forward) {
        return {m_caret, nextStop(text, m_caret, step)};
    }
    const size_t from = step == Step::Cluster ? text::backspaceStart(text, m_caret) : previousBoundary(text, m_caret);
    return {from, m_caret};
}

namespace {

constexpr const char *kBullet = "\xE2\x80\xA2"; // U+2022 BULLET
// Must match the length of kBullet: shownLength returns it without measuring.
constexpr size_t kBulletBytes = 3;

} // namespace

ShownText::ShownText(const std::string &text, bool secure, std::vector<Insertion> insertions)
    : m_text(text)
    , m_secure(secure)
    , m_insertions(secure ? std::vector<Insertion>() : std::move(insertions))
{
    if (secure) {
        for (size_t i = 0; i < text.size(); i += TextSelection::characterAt(text, i)) {
            m_shown += kBullet;
        }
        return;
    }
    size_t from = 0;
    for (const Insertion &insertion : m_insertions) {
        // Insertions must ascend, since insertion.at - from is unsigned.
        m_shown += text::sanitizeUtf8(text.substr(from, insertion.at - from));
        m_shown += insertion.shown;
        from = insertion.at;
    }
    m_shown += text::sanitizeUtf8(text.substr(from));
    size_t inserted = 0;
    for (const Insertion &insertion : m_insertions) {
        inserted += insertion.shown.size();
    }
    // A replaced byte grows from one to the three of U+FFFD, so equal sizes mean nothing was
    // replaced: "a\xFFb" is 3 bytes and shows as 5.
    m_same = m_shown.size() == text.size() + inserted;
}

size_t ShownText::shownLength(size_t at, size_t length) const
{
    return m_secure ? kBulletBytes : text::sanitizeUtf8(m_text.substr(at, length)).size();
}

size_t ShownText::shownOffset(size_t offset) const
{
    size_t shown = ownShownOffset(offset);
    for (const Insertion &insertion : m_insertions) {
        // With "XY" put in at 1 of "ab", boundary 1 is shown at 1, or at 3 when the insertion
        // leads. Stopping here needs the leading ones first at a shared boundary.
        if (insertion.at > offset || (insertion.at == offset && !insertion.leads)) {
            break;
        }
        shown += insertion.shown.size();
    }
    return shown;
}

size_t ShownText::textOffset(size_t shown) const
{
    // Past each insertion before `shown` by what it puts in; within one, the boundary it stands at.
    size_t own = shown;
    for (const Insertion &insertion : m_insertions) {
        // shown - own is what the insertions passed so far have added. In "aXYb", with "XY" at 1,
        // shown offset 2 falls inside it and gives 1; offset 3 lies past it, so own drops to 1.
        const size_t at = ownShownOffset(insertion.at) + (shown - own);
        if (shown < at) {
            break;
        }
        if (shown < at + insertion.shown.size()) {
            return insertion.at;
        }
        own -= insertion.shown.size();
    }
    return ownTextOffset(own);
}

size_t ShownText::ownShownOffset(size_t offset) const
{
    if (m_same) {
        return std::min(offset, m_text.size());
    }
    size_t shown = 0;
    for (size_t i = 0; i < offset && i < m_text.size();) {
        const size_t n = TextSelection::characterAt(m_text, i);
        shown += shownLength(i, n);
        i += n;
    }
    return shown;
}

size_t ShownText::ownTextOffset(size_t shown) const
{
    if (m_same) {
        return std::min(shown, m_text.size());
    }
    size_t at = 0;
    size_t i = 0;
    // Stops at the first boundary at or past `shown`: in two bullets, offset 4 lies inside the
    // second and gives the text's offset after it.
    while (i < m_text.size() && at < shown) {
        const size_t n = TextSelection::characterAt(m_text, i);
        at += shownLength(i, n);
        i += n;
    }
    return i;
}

} // namespace ui
} // namespace host
