// What drawing a text field or a text view costs by the length of the Latin text it holds, from 64 bytes
// to 1 MB. Each row draws its view once before the timing, so the first draw (which lays the text out) is
// not what a row times: `drawEdited` times a redraw that changes nothing in the view (as the window's redraw
// of the whole tree for a spinner or a sliding panel does), caret at the end; `drawResting` the same for a
// field that no longer has the keys; `typedAndDeleted` a character typed and one Backspace, each drawn, at
// the end, in the middle, and at the end beside a should-change handler that allows it (its range is in
// UTF-16 units from the text's start) in Latin words, Chinese and emoji, and in Chinese a key far from the
// last one beside that handler: a character typed in the middle and a Backspace at the end, each drawn
// (the text keeps its length); `typedAtTheEnd` a character typed
// at the end, drawn, in Latin, in spaces alone (no character gives the text a direction, so each edit looks
// for one in what it puts in), in Hebrew (the stretch around the caret runs right to left, its end at the
// left) and in Hebrew after an "a"; `steppedLeft` Left, drawn, from the end of Latin words and of "a" then
// Hebrew alone, and `steppedRight` Right from the end of Hebrew and Latin words (right to left, each step
// as drawn across the words' boundaries); `typedAndDeletedInATextView` a character typed and one Backspace in
// a text view, which shows the lines around its caret, at the start, in the middle and at the end, and in the
// middle and at the end of one right-to-left paragraph (a Hebrew word, then Latin words: each stretch runs in
// the paragraph's direction); `clickedInTheMiddle` a click in the middle of a field being edited.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "DrawnView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

using namespace host::ui;
using bench::Drawn;
using bench::repeated;

namespace {

const char *const kWords = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
const char *const kChinese = "输入法打开时，光标停在文字的末尾。";
// Astral characters, two UTF-16 units each.
const char *const kEmoji = "😀🎉👍🌸🚀";

std::string words(size_t bytes)
{
    return repeated(kWords, bytes);
}

template <typename T> void drawEdited(benchmark::State &state)
{
    Drawn<T> drawn(Rect{0, 0, 300, 100}, std::string(static_cast<size_t>(state.range(0)), 'm'));
    drawn.view->becomeFirstResponder();
    drawn.draw();
    for (auto _ : state)
        drawn.draw();
}
BENCHMARK_TEMPLATE(drawEdited, TextField)->RangeMultiplier(8)->Range(64, 1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(drawEdited, TextView)->RangeMultiplier(8)->Range(64, 1 << 20)->Unit(benchmark::kMicrosecond);

void drawResting(benchmark::State &state)
{
    Drawn<TextField> drawn(Rect{0, 0, 300, 30}, words(static_cast<size_t>(state.range(0))));
    drawn.draw();
    for (auto _ : state)
        drawn.draw();
}
BENCHMARK(drawResting)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// Drawn once, then timed: a character typed and one Backspace, each drawn.
template <typename T> void typeAndDelete(benchmark::State &state, Drawn<T> &drawn)
{
    drawn.draw();
    for (auto _ : state) {
        drawn.view->insertText("a");
        drawn.draw();
        drawn.view->deleteBackward();
        drawn.draw();
    }
}

enum class Where
{
    Start,
    End,
    Middle,
    EndAsked,
    FarApartAsked,
};

// Drawn once, then timed: "中" typed in the middle, drawn, then a Backspace at the end, drawn: each key half
// the text away from the one before.
void typeInTheMiddleAndDeleteAtTheEnd(benchmark::State &state, Drawn<TextField> &drawn)
{
    const size_t middle = TextField::utf16Length(drawn.view->text()) / 2;
    drawn.draw();
    for (auto _ : state) {
        drawn.view->setSelectedRange(TextRange{middle, 0});
        drawn.view->insertText("中");
        drawn.draw();
        drawn.view->moveCaret(CaretMove::End, false);
        drawn.view->deleteBackward();
        drawn.draw();
    }
}

void typedAndDeleted(benchmark::State &state, Where where, const char *unit)
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    Drawn<TextField> drawn(Rect{0, 0, 300, 30}, repeated(unit, bytes));
    drawn.view->becomeFirstResponder();
    if (where == Where::Middle)
        drawn.view->setSelectedRange(TextRange{bytes / 2, 0});
    if (where == Where::EndAsked || where == Where::FarApartAsked)
        drawn.view->setShouldChangeHandler([](TextField &, size_t, size_t, const std::string &) { return true; });
    if (where == Where::FarApartAsked)
        typeInTheMiddleAndDeleteAtTheEnd(state, drawn);
    else
        typeAndDelete(state, drawn);
}
BENCHMARK_CAPTURE(typedAndDeleted, atTheEnd, Where::End, kWords)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeleted, inTheMiddle, Where::Middle, kWords)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeleted, asked, Where::EndAsked, kWords)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeleted, askedInChinese, Where::EndAsked, kChinese)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeleted, askedInEmoji, Where::EndAsked, kEmoji)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeleted, askedFarApartInChinese, Where::FarApartAsked, kChinese)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

// Drawn once, then timed: `typed` typed at the end, drawn. The text grows by it each time.
void typedAtTheEnd(benchmark::State &state, const char *head, const char *pattern, const char *typed)
{
    Drawn<TextField> drawn(Rect{0, 0, 300, 30}, head + repeated(pattern, static_cast<size_t>(state.range(0))));
    drawn.view->becomeFirstResponder();
    drawn.draw();
    for (auto _ : state) {
        drawn.view->insertText(typed);
        drawn.draw();
    }
}
// "shalom abc ". The stretch laid out around the end runs right to left in a text that starts with these
// words, and left to right in one that starts with "a", whichever way the stretch's own first letter runs.
const char kHebrewWords[] = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc ";
BENCHMARK_CAPTURE(typedAtTheEnd, latin, "", kWords, "a")->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAtTheEnd, spaces, "", " ", " ")->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAtTheEnd, hebrew, "", kHebrewWords, "a")->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAtTheEnd, aThenHebrew, "a", kHebrewWords, "a")
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

// Drawn once, then timed: an arrow, drawn, from the end on. In "a" then Hebrew alone the "a" is drawn left of
// the caret however far back it lies, so the stretch widens toward it, as far as its bound.
void stepped(benchmark::State &state, CaretMove arrow, const char *head, const char *pattern)
{
    Drawn<TextField> drawn(Rect{0, 0, 300, 30}, head + repeated(pattern, static_cast<size_t>(state.range(0))));
    drawn.view->becomeFirstResponder();
    drawn.draw();
    for (auto _ : state) {
        drawn.view->moveCaret(arrow, false);
        drawn.draw();
    }
}
void steppedLeft(benchmark::State &state, const char *head, const char *pattern)
{
    stepped(state, CaretMove::Left, head, pattern);
}
// In a text that runs right to left its end is drawn at the left: Right steps back through it.
void steppedRight(benchmark::State &state, const char *head, const char *pattern)
{
    stepped(state, CaretMove::Right, head, pattern);
}
// "shalom ": one right-to-left run however long.
const char kHebrewAlone[] = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ";
BENCHMARK_CAPTURE(steppedLeft, latin, "", kWords)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(steppedLeft, aThenHebrewAlone, "a", kHebrewAlone)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(steppedRight, hebrew, "", kHebrewWords)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

void typedAndDeletedInATextView(benchmark::State &state, Where where, const char *first)
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    Drawn<TextView> drawn(Rect{0, 0, 300, 100}, first + words(bytes));
    drawn.view->becomeFirstResponder();
    if (where != Where::End)
        drawn.view->setSelectedRange(TextRange{where == Where::Start ? 0 : bytes / 2, 0});
    // Once before the timing, so that the view shows the caret's lines when it is first drawn.
    drawn.view->insertText("a");
    drawn.view->deleteBackward();
    typeAndDelete(state, drawn);
}
BENCHMARK_CAPTURE(typedAndDeletedInATextView, atTheStart, Where::Start, "")
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeletedInATextView, inTheMiddle, Where::Middle, "")
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeletedInATextView, atTheEnd, Where::End, "")
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeletedInATextView, inTheMiddleOfARightToLeftParagraph, Where::Middle, kHebrewAlone)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeletedInATextView, atTheEndOfARightToLeftParagraph, Where::End, kHebrewAlone)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

void clickedInTheMiddle(benchmark::State &state)
{
    Drawn<TextField> drawn(Rect{0, 0, 300, 30}, words(static_cast<size_t>(state.range(0))));
    drawn.view->becomeFirstResponder();
    drawn.draw();
    for (auto _ : state)
        Window::main().tapAt(Point{150, 15});
}
BENCHMARK(clickedInTheMiddle)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
