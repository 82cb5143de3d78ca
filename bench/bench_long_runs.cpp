// What editing costs in texts made to be slow: runs that Pango makes one cluster however long (a letter's
// marks, joiners, a selector, leading jamo, digits or emoji joined by ZWJ), runs that show nothing (zero-width
// spaces), a word with no place to break, runs of bidi controls, a line of flags, and Sinhala whose only
// virama and consonant stand at the caret; Latin words are the reference. Each at 4 KB, 64 KB and 1 MB, in a
// field and in a text view (no limit, no screen's rule): a paste with its first draw; a character typed and
// one Backspace, each drawn, at the start, in the middle and at the end; Left and Right, each drawn; a click in
// the middle; and in the text view a notch of the wheel down and one up, each drawn. No row's time should
// grow with the text, nor stand far from the Latin row's.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DrawnView.h"
#include "ui/Pasteboard.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

using namespace host::ui;
using bench::Drawn;
using bench::repeated;

namespace {

struct Text
{
    const char *name;
    std::function<std::string(size_t)> make;
};

std::string oneThenRun(const std::string &first, const std::string &unit, size_t bytes)
{
    return first + repeated(unit, bytes - first.size());
}

const std::vector<Text> &texts()
{
    static const std::vector<Text> all = {
        {"marks", [](size_t n) { return oneThenRun("a", "\u0301", n); }},
        {"zeroWidthSpaces", [](size_t n) { return oneThenRun("a", "\u200B", n); }},
        {"joiners", [](size_t n) { return repeated("\u200D", n); }},
        {"letterThenJoiners", [](size_t n) { return oneThenRun("a", "\u200D", n); }},
        {"oneWord", [](size_t n) { return repeated("x", n); }},
        {"bidiControls",
         [](size_t n) { return repeated("lorem " + repeated("\u202E\u2067\u2069", 90) + " ipsum ", n); }},
        {"selectors", [](size_t n) { return oneThenRun("\u2764", "\uFE0F", n); }},
        {"leadingJamo", [](size_t n) { return repeated("\u1100", n); }},
        {"sinhalaViramaAtTheCaret",
         [](size_t n) {
             // Vowels alone, but for a consonant, a virama and a consonant at the start, the middle and the end.
             const std::string half = repeated("\u0D85", n / 2 - 9);
             return "\u0D9A\u0DCA\u0D9A" + half + "\u0D9A\u0DCA\u0D9A" + half + "\u0D9A\u0DCA\u0D9A";
         }},
        {"digitsJoined", [](size_t n) { return repeated("1\u200D", n); }},
        {"emojiSpaceJoiner", [](size_t n) { return repeated("😀 \u200D", n); }},
        {"flagsOdd",
         [](size_t n) {
             std::string flags = repeated("\U0001F1E6", n);
             if (flags.size() / 4 % 2 == 0)
                 flags.resize(flags.size() - 4);
             return flags;
         }},
        {"latinWords", [](size_t n) { return repeated("lorem ipsum dolor sit amet consectetur adipiscing elit ", n); }},
    };
    return all;
}

template <typename T> Rect frameOf()
{
    return std::is_same<T, TextField>::value ? Rect{0, 0, 300, 30} : Rect{0, 0, 300, 100};
}

enum class Where
{
    Start,
    Middle,
    End,
};

// The view holding the text, with the keys, the caret where asked, drawn once.
template <typename T> std::unique_ptr<Drawn<T>> edited(const std::string &text, Where where)
{
    auto drawn = std::make_unique<Drawn<T>>(frameOf<T>(), text);
    drawn->view->becomeFirstResponder();
    if (where != Where::End)
        drawn->view->setSelectedRange(TextRange{where == Where::Start ? 0 : TextField::utf16Length(text) / 2, 0});
    drawn->draw();
    return drawn;
}

template <typename T> void pasted(benchmark::State &state, const Text &text)
{
    const std::string pasted = text.make(static_cast<size_t>(state.range(0)));
    Pasteboard::general().setString(pasted);
    auto drawn = edited<T>("", Where::End);
    for (auto _ : state) {
        state.PauseTiming();
        drawn->view->setText("");
        drawn->draw();
        state.ResumeTiming();
        drawn->view->paste();
        drawn->draw();
    }
}

template <typename T> void typedAndDeleted(benchmark::State &state, const Text &text, Where where)
{
    auto drawn = edited<T>(text.make(static_cast<size_t>(state.range(0))), where);
    for (auto _ : state) {
        drawn->view->insertText("b");
        drawn->draw();
        drawn->view->deleteBackward();
        drawn->draw();
    }
}

template <typename T> void leftAndRight(benchmark::State &state, const Text &text)
{
    auto drawn = edited<T>(text.make(static_cast<size_t>(state.range(0))), Where::Middle);
    for (auto _ : state) {
        drawn->view->moveCaret(CaretMove::Left, false);
        drawn->draw();
        drawn->view->moveCaret(CaretMove::Right, false);
        drawn->draw();
    }
}

template <typename T> void clicked(benchmark::State &state, const Text &text)
{
    auto drawn = edited<T>(text.make(static_cast<size_t>(state.range(0))), Where::Middle);
    const Rect frame = frameOf<T>();
    for (auto _ : state) {
        Window::main().tapAt(Point{frame.width / 2, frame.height / 2});
        drawn->draw();
    }
}

void wheeled(benchmark::State &state, const Text &text)
{
    auto drawn = edited<TextView>(text.make(static_cast<size_t>(state.range(0))), Where::Middle);
    for (auto _ : state) {
        drawn->view->scrollWheel(Point{150, 50}, 0, 1);
        drawn->draw();
        drawn->view->scrollWheel(Point{150, 50}, 0, -1);
        drawn->draw();
    }
}

template <typename T> void registerRows(const Text &text, const std::string &view)
{
    const auto add = [&](const std::string &row, std::function<void(benchmark::State &)> run) {
        benchmark::RegisterBenchmark((view + "/" + text.name + "/" + row).c_str(), run)
            ->Arg(4 << 10)
            ->Arg(64 << 10)
            ->Arg(1 << 20)
            // A fixed count, so that the set-up of a megabyte's view runs once a row.
            ->Iterations(10)
            ->Unit(benchmark::kMicrosecond);
    };
    add("pasted", [&text](benchmark::State &s) { pasted<T>(s, text); });
    add("typedAtTheStart", [&text](benchmark::State &s) { typedAndDeleted<T>(s, text, Where::Start); });
    add("typedInTheMiddle", [&text](benchmark::State &s) { typedAndDeleted<T>(s, text, Where::Middle); });
    add("typedAtTheEnd", [&text](benchmark::State &s) { typedAndDeleted<T>(s, text, Where::End); });
    add("leftAndRight", [&text](benchmark::State &s) { leftAndRight<T>(s, text); });
    add("clicked", [&text](benchmark::State &s) { clicked<T>(s, text); });
    if (std::is_same<T, TextView>::value)
        add("wheeled", [&text](benchmark::State &s) { wheeled(s, text); });
}

const bool kRegistered = [] {
    for (const Text &text : texts()) {
        registerRows<TextField>(text, "field");
        registerRows<TextView>(text, "textView");
    }
    return true;
}();

} // namespace
