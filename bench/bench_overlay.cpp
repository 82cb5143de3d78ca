// The cost of the native view tree's overlay on a game frame (GameStage.h: bench_sprites' scene of 1,000
// moving sprites, the overlay composited over it, glFinish). Three cases: an empty tree, an unchanged
// tree holding a 320 x 100-point web view (drawn once, then only blended), and the same tree changing
// every frame (drawn, uploaded and blended each time). The "ratio" counter of the last two is their
// frame time over the empty tree's, measured in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GameStage.h"
#include "ui/Compositor.h"
#include "ui/WebView.h"
#include "ui/Window.h"

namespace {

using bench::Stage;

// The empty tree's frame, which the other cases are measured against.
double emptyFrameNs = 0;

// The web view of the overlay cases, with a line of text over its white page.
std::shared_ptr<host::ui::WebView> makeWebView(std::shared_ptr<host::ui::Label> &label)
{
    auto view = host::ui::WebView::create(host::ui::Rect{0, 380, 320, 100});
    label = host::ui::Label::create("公告：今晚 22:00 服务器维护", host::ui::Rect{8, 8, 304, 24});
    view->addSubview(label);
    return view;
}

void clearWindow()
{
    host::ui::Window &window = host::ui::Window::main();
    while (!window.subviews().empty())
        window.subviews().back()->removeFromSuperview();
}

void BM_EmptyTree(benchmark::State &state)
{
    Stage &stage = Stage::get();
    clearWindow();
    double total = 0;
    unsigned long f = 0;
    for (auto _ : state) {
        const double ns = stage.frame(++f);
        total += ns;
        state.SetIterationTime(ns * 1e-9);
    }
    emptyFrameNs = total / static_cast<double>(state.iterations());
}

void runWithWebView(benchmark::State &state, bool changing)
{
    Stage &stage = Stage::get();
    clearWindow();
    std::shared_ptr<host::ui::Label> label;
    auto view = makeWebView(label);
    host::ui::Window::main().addSubview(view);
    const uint64_t drawsBefore = host::ui::Compositor::shared().drawCount();
    double total = 0;
    unsigned long f = 0;
    for (auto _ : state) {
        ++f;
        if (changing)
            label->setText("公告：第 " + std::to_string(f) + " 帧");
        const double ns = stage.frame(f);
        total += ns;
        state.SetIterationTime(ns * 1e-9);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["draws_per_frame"] =
        static_cast<double>(host::ui::Compositor::shared().drawCount() - drawsBefore) / frames;
    if (emptyFrameNs > 0)
        state.counters["ratio"] = total / frames / emptyFrameNs;
    clearWindow();
}

void BM_UnchangedWebView(benchmark::State &state)
{
    runWithWebView(state, false);
}

void BM_ChangingWebView(benchmark::State &state)
{
    runWithWebView(state, true);
}

BENCHMARK(BM_EmptyTree)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedWebView)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangingWebView)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
