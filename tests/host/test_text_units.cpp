// The UTF-16 units a field's should-change handler hears and the selected ranges of a field and a text
// view, against a count from the text's start a character at a time: over texts of ASCII, Chinese, astral
// characters and broken UTF-8, under edits (some joining broken sequences into characters), carets that
// move, texts set by program and selections.
#include "ui/TextField.h"
#include "ui/TextSelection.h"
#include "ui/TextView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace host::ui;

namespace {

// A field whose selection the test reads in bytes.
class OpenField : public TextField
{
public:
    static std::shared_ptr<OpenField> create() { return std::shared_ptr<OpenField>(new OpenField()); }
    using TextField::selection;

private:
    OpenField() : TextField(Rect{0, 0, 300, 30}) {}
};

// The boundaries of `text` from byte `from` on, each with the UTF-16 units from `from` to it; the last one
// its end.
std::vector<std::pair<size_t, size_t>> countFrom(const std::string &text, size_t from)
{
    std::vector<std::pair<size_t, size_t>> boundaries{{from, 0}};
    while (boundaries.back().first < text.size()) {
        size_t units = 0;
        const size_t n = TextSelection::characterAt(text, boundaries.back().first, &units);
        boundaries.emplace_back(boundaries.back().first + n, boundaries.back().second + units);
    }
    return boundaries;
}

// The units from `from` to byte `to`, a character counted whole where `to` falls inside it.
size_t unitsTo(const std::string &text, size_t from, size_t to)
{
    const auto boundaries = countFrom(text, from);
    for (const auto &[byte, units] : boundaries) {
        if (byte >= to) {
            return units;
        }
    }
    return boundaries.back().second;
}

TextRange countedRange(const std::string &text, size_t start, size_t end)
{
    return TextRange{unitsTo(text, 0, start), unitsTo(text, start, end)};
}

// The boundary at UTF-16 offset `units`, or the last before it (the first after it, `up`); the end past the
// text.
std::pair<size_t, size_t> boundaryAt(const std::string &text, size_t units, bool up)
{
    const auto boundaries = countFrom(text, 0);
    if (up) {
        for (const auto &boundary : boundaries) {
            if (boundary.second >= units) {
                return boundary;
            }
        }
        return boundaries.back();
    }
    auto found = boundaries.front();
    for (const auto &boundary : boundaries) {
        if (boundary.second <= units) {
            found = boundary;
        }
    }
    return found;
}

// Random picks and texts that mix ASCII, Chinese, astral characters, an accent and broken UTF-8 (lead
// bytes short of their continuation bytes, continuation bytes with no lead, a byte that starts nothing).
class Chance
{
public:
    explicit Chance(unsigned seed) : m_random(seed) {}
    size_t pick(size_t n) { return static_cast<size_t>(m_random() % n); }
    // Up to `most` pieces.
    std::string someText(size_t most)
    {
        static const std::vector<std::string> pieces = {"a",    "bcdefghijklm", " ",    "中",       "文字",     "😀",   "é",
                                                        "\xE4", "\xB8",         "\xAD", "\xB8\xAD", "\xF0\x9F", "\x80", "\xFF"};
        std::string text;
        for (size_t n = pick(most + 1); n > 0; --n) {
            text += pieces[pick(pieces.size())];
        }
        return text;
    }

private:
    std::mt19937 m_random;
};

enum class Act
{
    SetText,
    Select,
    Move,
    Type,
    Backspace,
    Delete,
    Replace,
};

// What the handlers do with an edit.
enum class Answer
{
    Allow,
    Refuse,
    // Set the old text's head as the text, and allow it.
    SetHead,
};

struct Step
{
    Act act = Act::SetText;
    // The text set, typed, or put in by Replace.
    std::string text = "";
    // The range selected or replaced.
    TextRange range = {};
    CaretMove move = CaretMove::Left;
    bool extend = false;
    Answer answer = Answer::Allow;
};

// `text` with each byte past ASCII written \xNN, for the failures.
std::string escaped(const std::string &text)
{
    std::string out;
    for (const unsigned char c : text) {
        char hex[5] = {static_cast<char>(c)};
        if (c >= 0x80) {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
        }
        out += hex;
    }
    return out;
}

// A field and a text view given the same steps, their answers checked at each against the count from the
// text's start.
class Twins
{
public:
    Twins()
    {
        field->setShouldChangeHandler([this](TextField &f, size_t location, size_t length, const std::string &) {
            m_fieldHeard.push_back(TextRange{location, length});
            m_fieldSelectedWhileAsked.push_back(f.selectedRange());
            return answer(f);
        });
        view->setShouldChangeHandler([this](TextView &v, const std::string &) {
            m_viewSelectedWhileAsked.push_back(v.selectedRange());
            return answer(v);
        });
    }

    // Takes `step` in both and checks what each answers; a failure says where.
    void take(const Step &step)
    {
        if (step.act == Act::SetText) {
            m_trail.str("");
        }
        m_trail << " [" << static_cast<int>(step.act) << " \"" << escaped(step.text) << "\" " << step.range.location
                << "," << step.range.length << " " << static_cast<int>(step.move) << step.extend << " "
                << static_cast<int>(step.answer) << "]";
        const std::string text = field->text();
        const TextSelection before = field->selection();
        m_answer = step.answer;
        m_fieldHeard.clear();
        m_fieldSelectedWhileAsked.clear();
        m_viewSelectedWhileAsked.clear();
        // The edit a step makes, in bytes, where it makes one.
        std::optional<std::pair<size_t, size_t>> edit;
        TextRange viewSelectedBefore = countedRange(text, before.start(), before.end());
        switch (step.act) {
        case Act::SetText:
            field->setText(step.text);
            view->setText(step.text);
            break;
        case Act::Select:
            field->setSelectedRange(step.range);
            view->setSelectedRange(step.range);
            expectSelected(step.range);
            break;
        case Act::Move:
            field->moveCaret(step.move, step.extend);
            view->moveCaret(step.move, step.extend);
            break;
        case Act::Type:
            if (!step.text.empty()) {
                edit = std::make_pair(before.start(), before.end());
            }
            field->insertText(step.text);
            view->insertText(step.text);
            break;
        case Act::Backspace:
        case Act::Delete: {
            const bool forward = step.act == Act::Delete;
            const auto removed = before.deletion(text, forward, TextSelection::Step::Cluster);
            if (removed.first != removed.second) {
                edit = removed;
            }
            forward ? field->deleteForward() : field->deleteBackward();
            forward ? view->deleteForward() : view->deleteBackward();
            break;
        }
        case Act::Replace: {
            // The range as the count from the start places it, and the view given it as a selection typed
            // over (or removed).
            const auto start = boundaryAt(text, step.range.location, false);
            const auto end = boundaryAt(text, step.range.location + step.range.length, false);
            const bool whole = start.second == step.range.location &&
                               end.second == step.range.location + step.range.length &&
                               (step.range.length > 0 || !step.text.empty());
            EXPECT_EQ(field->replaceCharacters(step.range.location, step.range.length, step.text), whole) << where();
            if (whole) {
                edit = std::make_pair(start.first, end.first);
                view->setSelectedRange(step.range);
                viewSelectedBefore = step.range;
                step.text.empty() ? view->deleteBackward() : view->insertText(step.text);
            }
            break;
        }
        }
        if (edit) {
            const TextRange heard = countedRange(text, edit->first, edit->second);
            ASSERT_EQ(m_fieldHeard.size(), 1u) << where();
            EXPECT_EQ(span(m_fieldHeard[0]), span(heard)) << where();
            EXPECT_EQ(span(m_fieldSelectedWhileAsked[0]), span(countedRange(text, before.start(), before.end())))
                << where();
            ASSERT_EQ(m_viewSelectedWhileAsked.size(), 1u) << where();
            EXPECT_EQ(span(m_viewSelectedWhileAsked[0]), span(viewSelectedBefore)) << where();
        } else {
            EXPECT_TRUE(m_fieldHeard.empty() && m_viewSelectedWhileAsked.empty()) << where();
        }
        ASSERT_EQ(escaped(view->text()), escaped(field->text())) << where();
        const auto boundaries = countFrom(field->text(), 0);
        for (const size_t end : {field->selection().start(), field->selection().end()}) {
            const auto at = [end](const std::pair<size_t, size_t> &boundary) { return boundary.first == end; };
            EXPECT_TRUE(std::any_of(boundaries.begin(), boundaries.end(), at))
                << "the selection ends inside a character at " << end << where();
        }
        const TextRange selected = countedRange(field->text(), field->selection().start(), field->selection().end());
        EXPECT_EQ(span(field->selectedRange()), span(selected)) << where();
        EXPECT_EQ(span(view->selectedRange()), span(selected)) << where();
    }

    std::shared_ptr<OpenField> field = OpenField::create();
    std::shared_ptr<TextView> view = TextView::create(Rect{0, 0, 300, 100});

private:
    // Where a failure happened: the steps since the text was last set.
    std::string where() const { return m_trail.str(); }
    static std::pair<size_t, size_t> span(const TextRange &range) { return {range.location, range.length}; }

    template <typename Input> bool answer(Input &input)
    {
        if (m_answer == Answer::SetHead) {
            input.setText(input.text().substr(0, input.text().size() / 2));
        }
        return m_answer != Answer::Refuse;
    }

    // The field's selection in bytes for `range` set by program: from the boundary at its location, or
    // before it, to the one at its end, or after it; a caret where its length is 0.
    void expectSelected(const TextRange &range)
    {
        const std::string text = field->text();
        const size_t last = range.location > SIZE_MAX - range.length ? SIZE_MAX : range.location + range.length;
        const size_t first = boundaryAt(text, range.location, false).first;
        const size_t end = range.length == 0 ? first : std::max(first, boundaryAt(text, last, true).first);
        EXPECT_EQ(std::make_pair(field->selection().start(), field->selection().end()), std::make_pair(first, end))
            << where();
    }

    std::vector<TextRange> m_fieldHeard;
    std::vector<TextRange> m_fieldSelectedWhileAsked;
    std::vector<TextRange> m_viewSelectedWhileAsked;
    Answer m_answer = Answer::Allow;
    std::ostringstream m_trail;
};

} // namespace

TEST(TextUnitsTest, WhatIsCountedInUtf16UnitsIsTheCountFromTheTextsStartAfterAnyEdit)
{
    // An edit that joins a lead byte to continuation bytes, or continuation bytes to a broken sequence: the
    // count of the characters before the edit must not be taken on as it stood, and the caret goes after
    // the character joined.
    const std::vector<std::vector<Step>> edges = {
        // Deleting "a" joins the rest into 中.
        {{Act::SetText, "\xE4" "a" "\xB8\xAD"}, {Act::Select, "", {2, 0}}, {Act::Backspace},
         {Act::Move, "", {}, CaretMove::End}, {Act::Select, "", {1, 0}}, {Act::Type, "b"}},
        // Continuation bytes with no lead take in those that a deletion brings beside them.
        {{Act::SetText, "a" "\xB8" "b" "\xAD"}, {Act::Select, "", {3, 0}}, {Act::Backspace}, {Act::Select, "", {2, 0}},
         {Act::Move, "", {}, CaretMove::End}},
        // A lead byte short of its continuation bytes made whole by one put after it, then replaced by
        // continuation bytes alone.
        {{Act::SetText, "x" "\xE4\xB8"}, {Act::Replace, "\xAD", {3, 0}}, {Act::Select, "", {2, 0}},
         {Act::Replace, "", {1, 1}}, {Act::Type, "\xB8\xAD"}, {Act::Select, "", {0, 9}}},
        // Inside an astral character nothing is replaced; at its ends it is.
        {{Act::SetText, "\xF0\x9F\x98\x80" "z"}, {Act::Replace, "q", {1, 0}}, {Act::Replace, "q", {2, 1}},
         {Act::Select, "", {1, 1}}},
    };
    Twins twins;
    for (const std::vector<Step> &steps : edges) {
        for (const Step &step : steps) {
            twins.take(step);
            ASSERT_FALSE(::testing::Test::HasFailure());
        }
    }

    // Random steps over texts that mix them all, with a handler now and then refusing an edit or setting
    // the text's head, and selections past the end or of every unit there is.
    Chance chance(16);
    const auto pick = [&](size_t n) { return chance.pick(n); };
    const auto someText = [&](size_t most) { return chance.someText(most); };
    for (int i = 0; i < 10000; ++i) {
        const size_t units = unitsTo(twins.field->text(), 0, SIZE_MAX);
        Step step{Act::SetText};
        switch (pick(16)) {
        case 0:
            step = Step{Act::SetText, someText(16)};
            break;
        case 1:
        case 2:
            step = Step{Act::Select, "", {pick(units + 3), pick(5) == 0 ? SIZE_MAX : pick(6)}};
            break;
        case 3:
        case 4:
        case 5:
            step = Step{Act::Move, "", {}, static_cast<CaretMove>(pick(4)), pick(2) == 0};
            break;
        case 6:
        case 7:
        case 8:
            step = Step{Act::Type, someText(2)};
            break;
        case 9:
        case 10:
            step = Step{Act::Backspace};
            break;
        case 11:
            step = Step{Act::Delete};
            break;
        default:
            step = Step{Act::Replace, someText(2), {pick(units + 2), pick(4)}};
            break;
        }
        if (step.act != Act::Replace && pick(8) == 0) {
            step.answer = pick(2) == 0 ? Answer::Refuse : Answer::SetHead;
        }
        twins.take(step);
        ASSERT_FALSE(::testing::Test::HasFailure()) << "step " << i;
    }
}

TEST(TextUnitsTest, CountsFromMarksAFewBytesApartMatchACountFromTheStartAfterAnyEdit)
{
    // Marks a few bytes apart, so that a short text holds many: the units before any byte, the byte at any
    // unit and the range a selection takes, asked anywhere and in any order between edits anywhere (some
    // joining broken sequences into characters, some far past the marks) and texts set anew.
    Chance chance(17);
    const auto pick = [&](size_t n) { return chance.pick(n); };
    const auto someText = [&](size_t most) { return chance.someText(most); };
    for (const size_t block : {1, 3, 8}) {
        TextSelection selection(block);
        std::string text;
        uint64_t version = 0;
        std::ostringstream trail;
        for (int i = 0; i < 6000; ++i) {
            const auto boundaries = countFrom(text, 0);
            const size_t units = boundaries.back().second;
            switch (pick(8)) {
            case 0:
                text = someText(40);
                ++version;
                trail.str("");
                trail << " [set \"" << escaped(text) << "\"]";
                break;
            case 1:
            case 2:
            case 3: {
                size_t start = boundaries[pick(boundaries.size())].first;
                size_t end = boundaries[pick(boundaries.size())].first;
                if (start > end) {
                    std::swap(start, end);
                }
                const std::string replacement = someText(3);
                trail << " [" << start << "," << end << " \"" << escaped(replacement) << "\"]";
                selection.replacing(text, version, start, end, replacement, version + 1);
                text.replace(start, end - start, replacement);
                ++version;
                break;
            }
            case 4:
            case 5: {
                const size_t byte = pick(text.size() + 2);
                ASSERT_EQ(selection.unitsBefore(text, version, byte), unitsTo(text, 0, byte))
                    << "units before " << byte << " of \"" << escaped(text) << "\" after" << trail.str();
                break;
            }
            case 6: {
                const size_t at = pick(units + 2);
                const auto found = boundaryAt(text, at, false);
                const std::optional<size_t> expected =
                    found.second == at ? std::optional<size_t>(found.first) : std::nullopt;
                ASSERT_EQ(selection.byteOffset(text, version, at), expected)
                    << "byte at " << at << " of \"" << escaped(text) << "\" after" << trail.str();
                break;
            }
            default: {
                const TextRange range{pick(units + 2), pick(6)};
                selection.setRange(text, version, range);
                const size_t first = boundaryAt(text, range.location, false).first;
                const size_t end =
                    range.length == 0 ? first : std::max(first, boundaryAt(text, range.location + range.length, true).first);
                ASSERT_EQ(std::make_pair(selection.start(), selection.end()), std::make_pair(first, end))
                    << "range " << range.location << "," << range.length << " of \"" << escaped(text) << "\" after"
                    << trail.str();
                const TextRange asked = selection.range(text, version);
                const TextRange counted = countedRange(text, first, end);
                ASSERT_EQ(std::make_pair(asked.location, asked.length), std::make_pair(counted.location, counted.length));
                break;
            }
            }
        }
    }
}
