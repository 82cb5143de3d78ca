// What a paste into a text field costs: one edit whatever its length, so the time grows with the pasted
// text alone (a megabyte into a field without a limit, as the developer's login is), Latin or Chinese,
// into a field that already holds a long text or none. The drawing of so long a text is not counted.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ui/Pasteboard.h"
#include "ui/TextField.h"

using namespace host::ui;

namespace {

void pasteIntoField(benchmark::State &state, const std::string &unit, size_t held)
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    std::string text;
    while (text.size() + unit.size() <= bytes)
        text += unit;
    Pasteboard::general().setString(text);
    const std::shared_ptr<TextField> field = TextField::create(Rect{0, 0, 320, 30});
    // The login's handler reads the text the edit would make, as a limit would.
    field->setShouldChangeHandler([](TextField &f, size_t location, size_t length, const std::string &replacement) {
        return TextField::replacedText(f.text(), location, length, replacement).has_value();
    });
    const std::string before(held, 'h');
    for (auto _ : state) {
        field->setText(before);
        field->paste();
        benchmark::DoNotOptimize(field->text().size());
    }
    state.SetComplexityN(static_cast<int64_t>(bytes));
}

void pasteLatin(benchmark::State &state)
{
    pasteIntoField(state, "m", 0);
}
void pasteChinese(benchmark::State &state)
{
    pasteIntoField(state, "中", 0);
}
void pasteLatinAfterAMegabyte(benchmark::State &state)
{
    pasteIntoField(state, "m", 1 << 20);
}
BENCHMARK(pasteLatin)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(pasteChinese)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(pasteLatinAfterAMegabyte)->RangeMultiplier(4)->Range(1 << 12, 1 << 20);

} // namespace
