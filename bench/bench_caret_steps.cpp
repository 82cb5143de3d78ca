// What finding the caret's next stop costs for Left, Right and Backspace, by the length of the text: the
// same in a megabyte as in 4 KB, as only a stretch around the caret is read. Words of Latin letters,
// Chinese, and words between emoji joined into families and flags; then texts whose clusters hold to what
// stands far before them: Sinhala words with conjuncts, spaces alone, private-use characters alone, flags
// alone, joined emoji families with no letter, and a letter with nothing but combining marks after it. The
// caret is in the middle of each.
#include <benchmark/benchmark.h>

#include <string>

#include "text/TextBoundaries.h"

namespace {

// `head` then `unit` repeated to `state.range(0)` bytes, with the caret at the start of a unit near the
// middle.
void stepsIn(benchmark::State &state, const std::string &unit, const std::string &head = "")
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    std::string text = head;
    while (text.size() + unit.size() <= bytes)
        text += unit;
    const size_t at = head.size() + (text.size() - head.size()) / unit.size() / 2 * unit.size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(host::text::previousCaretPosition(text, at));
        benchmark::DoNotOptimize(host::text::nextCaretPosition(text, at));
        benchmark::DoNotOptimize(host::text::backspaceStart(text, at));
    }
}

BENCHMARK_CAPTURE(stepsIn, Words, "caret steps ")->RangeMultiplier(16)->Range(1 << 12, 1 << 20);
BENCHMARK_CAPTURE(stepsIn, Chinese, "光标移动，")->RangeMultiplier(16)->Range(1 << 12, 1 << 20);
BENCHMARK_CAPTURE(stepsIn, Emoji, "👨\u200D👩\u200D👧 and 🇨🇳 ")->RangeMultiplier(16)->Range(1 << 12, 1 << 20);
// Sinhala conjuncts written with a joiner (ශ්‍රී) and with a virama alone (ස්ත).
BENCHMARK_CAPTURE(stepsIn, Sinhala, "ශ්\u200Dරී ලංකාවේ පුස්තකාලය සිංහල අකුරු ")->RangeMultiplier(16)->Range(1 << 12, 1 << 20);
BENCHMARK_CAPTURE(stepsIn, Spaces, " ")->RangeMultiplier(16)->Range(1 << 12, 1 << 20);
BENCHMARK_CAPTURE(stepsIn, PrivateUse, "\uE000\uE001")->RangeMultiplier(16)->Range(1 << 12, 1 << 20);
BENCHMARK_CAPTURE(stepsIn, Flags, "🇨🇳")->RangeMultiplier(16)->Range(1 << 12, 1 << 20);
BENCHMARK_CAPTURE(stepsIn, Families, "👨\u200D👩\u200D👧")->RangeMultiplier(16)->Range(1 << 12, 1 << 20);
BENCHMARK_CAPTURE(stepsIn, Marks, "\u0301", "a")->RangeMultiplier(16)->Range(1 << 12, 1 << 20);

} // namespace
