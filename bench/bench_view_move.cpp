// What a view's move costs now that its subviews hear of it (a screen over the game places itself in sight
// as the game's view moves): a scroll's step, the content view of a list of 200 rows moved by a point, against
// the same move of a view with no subviews.
#include <benchmark/benchmark.h>

#include <memory>

#include "ui/View.h"

using namespace host::ui;

namespace {

void moveWithSubviews(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    std::shared_ptr<View> content = View::create(Rect{0, 0, 320, 20.0f * rows});
    for (int i = 0; i < rows; ++i)
        content->addSubview(View::create(Rect{0, 20.0f * i, 320, 20}));
    float y = 0;
    for (auto _ : state) {
        y = y > -1000 ? y - 1 : 0;
        content->setFrame(Rect{0, y, 320, 20.0f * rows});
        benchmark::DoNotOptimize(content->frame());
    }
}
BENCHMARK(moveWithSubviews)->Arg(0)->Arg(200);

} // namespace
