// What finding the caret's next stop costs for Left, Right and Backspace, by the length of the text: the
// same in a megabyte as in 4 KB, as only a stretch around the caret is read. Words of Latin letters,
// Chinese, and words between emoji joined into families and flags, with the caret in the middle.
#include <benchmark/benchmark.h>

#include <string>

#include "text/TextBoundaries.h"

namespace {

void stepsIn(benchmark::State &state, const std::string &unit)
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    std::string text;
    while (text.size() + unit.size() <= bytes)
        text += unit;
    // A character boundary near the middle: the start of a unit.
    const size_t at = text.size() / unit.size() / 2 * unit.size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(host::text::previousCaretPosition(text, at));
        benchmark::DoNotOptimize(host::text::nextCaretPosition(text, at));
        benchmark::DoNotOptimize(host::text::backspaceStart(text, at));
    }
}

void stepsInWords(benchmark::State &state)
{
    stepsIn(state, "caret steps ");
}
void stepsInChinese(benchmark::State &state)
{
    stepsIn(state, "光标移动，");
}
void stepsInEmoji(benchmark::State &state)
{
    stepsIn(state, "👨\u200D👩\u200D👧 and 🇨🇳 ");
}
BENCHMARK(stepsInWords)->RangeMultiplier(16)->Range(1 << 12, 1 << 20);
BENCHMARK(stepsInChinese)->RangeMultiplier(16)->Range(1 << 12, 1 << 20);
BENCHMARK(stepsInEmoji)->RangeMultiplier(16)->Range(1 << 12, 1 << 20);

} // namespace
