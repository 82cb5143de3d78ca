// The caret and the selection of a text being edited, as byte offsets of its UTF-8 that always fall
// between whole characters: a lead byte with its continuation bytes, or a broken sequence (a lead byte
// short of its continuation bytes, or continuation bytes with no lead) with the continuation bytes after
// it. The keys move and delete by what a person sees as one character (a cluster: a flag, a letter and
// its accent, CR LF), an astral character's two UTF-16 units always together.
// The text fields and the text view keep one each; the text itself stays theirs.
//
// What is asked in UTF-16 units from the text's start (a handler's range, the selected range) is counted
// on from the nearest of the marks kept for the text's version: boundaries about a block apart, each with
// the units before it, set down by the counts that pass them and mended by each edit's difference. So a
// count anywhere, far from the last edit or beside it, walks at most about a block, whatever the script.
#pragma once

#include "ui/TextInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace ui {

class TextSelection
{
public:
    // What Left, Right, Backspace and Delete step over: what a person sees as one character, or a code
    // point where each is shown as one (a password field's bullets).
    enum class Step
    {
        Cluster,
        CodePoint,
    };

    // The byte length of the character at byte `at` (a character boundary) and, in `units`, its UTF-16
    // length: 2 for a four-byte sequence, 1 for another whole one, a unit a byte for a broken one.
    static size_t characterAt(const std::string &text, size_t at, size_t *units = nullptr);
    // The boundary before `at` (0 at the start) and after it (the text's size at the end).
    static size_t previousBoundary(const std::string &text, size_t at);
    static size_t nextBoundary(const std::string &text, size_t at);
    // The UTF-16 units of the characters in bytes [from, to), both boundaries.
    static size_t utf16Units(const std::string &text, size_t from, size_t to);
    // The byte offset of UTF-16 offset `units`: nullopt past the end or inside a character.
    static std::optional<size_t> byteOffset(const std::string &text, size_t units);
    // The last boundary with at most `units` UTF-16 units before it (a surrogate pair is never split).
    static size_t lastBoundaryWithin(const std::string &text, size_t units);

    // The clipboard's text as a paste puts it in: every byte that starts no valid UTF-8 sequence
    // replaced by U+FFFD (so nothing broken enters a field; a paste is never refused for it), cut at its
    // first line break ("\n", "\r\n", "\r") for a one-line field. Nullopt when that leaves nothing.
    static std::optional<std::string> pastedText(bool oneLine);

    size_t start() const { return std::min(m_anchor, m_caret); }
    size_t end() const { return std::max(m_anchor, m_caret); }
    bool isEmpty() const { return m_anchor == m_caret; }
    // The end the keys move (the caret itself without a selection).
    size_t caretAt() const { return m_caret; }
    // The selected part of `text`.
    std::string selectedText(const std::string &text) const { return text.substr(start(), end() - start()); }
    // Whether the whole of a non-empty `text` is selected.
    bool coversAll(const std::string &text) const { return !text.empty() && start() == 0 && end() == text.size(); }

    // A caret at byte `at`.
    void collapse(size_t at) { m_anchor = m_caret = at; }
    // The selection from `anchor` to `caret`, the end the keys move.
    void select(size_t anchor, size_t caret)
    {
        m_anchor = anchor;
        m_caret = caret;
    }
    // How far apart the marks are set down, in bytes.
    static constexpr size_t kBlock = 1024;
    // Marks `block` bytes apart: a test's small blocks make short texts hold many.
    explicit TextSelection(size_t block = kBlock) : m_block(std::max<size_t>(block, 1)) {}

    // From here to replacing each count takes the text with `version`, its count of changes: the marks hold
    // for one version of the text only (an edit mends them for the next: replacing).
    // The UTF-16 units before byte `at`, as utf16Units(text, 0, at) counts them.
    size_t unitsBefore(const std::string &text, uint64_t version, size_t at) const;
    // The byte offset of UTF-16 offset `units`, as the static byteOffset finds it.
    std::optional<size_t> byteOffset(const std::string &text, uint64_t version, size_t units) const;
    // In UTF-16 units of `text`.
    TextRange range(const std::string &text, uint64_t version) const;
    // From UTF-16 units, clamped to `text`: a start inside a character goes back to it, an end inside one
    // takes it whole (a caret inside one stands before it).
    void setRange(const std::string &text, uint64_t version, const TextRange &range);
    // Before an edit replaces bytes [start, end) of `text` at `version` with `replacement`, which makes
    // version `next`: the marks before the edit stay, those it may move go, and those after it move by its
    // difference in bytes and units, counted over the bytes it removes and puts in.
    void replacing(const std::string &text, uint64_t version, size_t start, size_t end,
                   const std::string &replacement, uint64_t next);
    // An arrow, Home or End as the text goes (the editor steps the arrows as the text is drawn where it can
    // tell): without `extend` a selection collapses to its start (Left, Home) or end (Right, End) for the
    // arrows, otherwise the caret moves one step back (Left) or on (Right); with `extend` the moved end goes
    // and the other stays.
    void move(const std::string &text, CaretMove move, bool extend, Step step);
    // The caret to the boundary `at`: with `extend` the moved end goes there and the other stays, else a
    // caret alone stands there.
    void moveCaretTo(size_t at, bool extend)
    {
        if (extend) {
            m_caret = at;
        } else {
            collapse(at);
        }
    }
    // The bytes Backspace (or Delete, `forward`) removes: the selection, else the step before (after) the
    // caret, where Backspace after a cluster ending in a code point with a script of its own that Pango
    // marks so (a vowel sign, a virama, a tone mark, a Hebrew point, a jamo) takes that code point alone
    // (text::backspaceStart); an empty run when there is none.
    std::pair<size_t, size_t> deletion(const std::string &text, bool forward, Step step) const;

private:
    // A boundary of a text and the UTF-16 units before it.
    struct Counted
    {
        size_t byte = 0;
        size_t units = 0;
    };

    static size_t previousStop(const std::string &text, size_t at, Step step);
    static size_t nextStop(const std::string &text, size_t at, Step step);
    // On from `from` over whole characters to the first boundary at or past byte `byte`, or to the boundary
    // at UTF-16 offset `units` or the one before it (after it with `up`) where that falls inside a
    // character; the text's end at the latest.
    static Counted countOn(const std::string &text, Counted from, size_t byte, size_t units, bool up);
    // As countOn from the text's start, but on from the last mark before both targets, setting down a mark
    // each block it walks where none was.
    Counted countTo(const std::string &text, uint64_t version, size_t byte, size_t units, bool up) const;
    // The boundary at UTF-16 offset `units` of `text`, or the one before it (after it with `up`) where that
    // falls inside a character; the text's end past it.
    Counted boundaryAt(const std::string &text, uint64_t version, size_t units, bool up) const;
    // The marks where they hold for `version`, else the text's start alone, which holds for every version.
    std::vector<Counted> &marksFor(uint64_t version) const;

    size_t m_anchor = 0;
    size_t m_caret = 0;
    size_t m_block;
    // Boundaries of version m_marksVersion of the text in byte order, each with the UTF-16 units before it:
    // the text's start first.
    mutable std::vector<Counted> m_marks{Counted{}};
    mutable uint64_t m_marksVersion = 0;
};

// What a text input shows of its text, and where each of its characters lies in that: one bullet a
// character in secure entry, else the text with each byte that starts no valid sequence drawn as U+FFFD
// (as the text drawing draws it), and what is put in at given boundaries of it (shown, standing for no
// character of the text: the text's boundary there lies before it, or after one that leads). Holds `text` by
// reference: it must outlive this.
class ShownText
{
public:
    struct Insertion
    {
        size_t at; // a boundary of the text; in ascending order, those that lead first at one boundary
        std::string shown;
        // Shown before the boundary rather than after it: a caret there stands after it (a paragraph's
        // direction mark, which the paragraph's first character follows).
        bool leads = false;
    };
    ShownText(const std::string &text, bool secure, std::vector<Insertion> insertions = {});
    const std::string &shown() const { return m_shown; }
    // The offset in what is shown of the text's boundary `offset`.
    size_t shownOffset(size_t offset) const;
    // The text's boundary at what is shown at `shown`, or the one after where that lies inside a character.
    size_t textOffset(size_t shown) const;

private:
    size_t shownLength(size_t at, size_t length) const;
    // As shownOffset and textOffset, without the insertions.
    size_t ownShownOffset(size_t offset) const;
    size_t ownTextOffset(size_t shown) const;

    const std::string &m_text;
    bool m_secure;
    std::vector<Insertion> m_insertions;
    std::string m_shown;
    // Valid plain text is shown as it is: its offsets are the same.
    bool m_same = false;
};

} // namespace ui
} // namespace host
