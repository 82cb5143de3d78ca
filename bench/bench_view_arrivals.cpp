// What the window's notes of what comes and goes (its double-click rule) add to the view tree's work, the
// same work timed on the window and on no window in one run:
// - a list of 200 visible rows (600 views: each cell, its content view and its label) reloaded 60 times,
//   16 ms apart on a manual clock, laid out after each reload as a frame would;
// - 8,000 views taken one by one, last first, from a container.
// The "ratio" counter is the time on the window over the time on no window.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/Clock.h"
#include "ui/TableView.h"
#include "ui/View.h"
#include "ui/Window.h"

using namespace host::ui;

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kRows = 200;
constexpr float kRowHeight = 20;
constexpr int kReloads = 60;
constexpr int kViews = 8000;

class Rows : public TableViewDataSource
{
public:
    int numberOfRowsInSection(TableView &, int) override { return kRows; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView &table, const IndexPath &path) override
    {
        std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = TableViewCell::create("row");
        }
        cell->textLabel().setText(std::to_string(path.row));
        return cell;
    }
};

// Seconds that `work` takes with `top` on the main window, or on no window.
template <class Work>
double timed(const std::shared_ptr<View> &top, bool onWindow, Work &&work)
{
    if (onWindow) {
        Window::main().addSubview(top);
    }
    const Steady::time_point start = Steady::now();
    work();
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    top->removeFromSuperview();
    return seconds;
}

void report(benchmark::State &state, double onWindow, double onNoWindow, int iterations)
{
    state.counters["window_ms"] = 1e3 * onWindow / iterations;
    state.counters["no_window_ms"] = 1e3 * onNoWindow / iterations;
    state.counters["ratio"] = onWindow / onNoWindow;
}

void BM_ListReloadedEachFrame(benchmark::State &state)
{
    host::ManualClock clock;
    host::Clock::setCurrent(&clock);
    Window::main().setFrame(Rect{0, 0, 320, kRows * kRowHeight});
    const auto rows = std::make_shared<Rows>();
    double onWindow = 0, onNoWindow = 0;
    int iterations = 0;
    for (auto _ : state) {
        for (const bool inWindow : {false, true}) {
            auto list = TableView::create(Rect{0, 0, 320, kRows * kRowHeight});
            list->setRowHeight(kRowHeight);
            list->setDataSource(rows);
            list->reloadData();
            list->layoutIfNeeded();
            const double seconds = timed(list, inWindow, [&] {
                for (int i = 0; i < kReloads; ++i) {
                    clock.advance(0.016);
                    list->reloadData();
                    list->layoutIfNeeded();
                }
            });
            (inWindow ? onWindow : onNoWindow) += seconds;
            if (inWindow) {
                state.SetIterationTime(seconds);
            }
        }
        ++iterations;
    }
    report(state, onWindow, onNoWindow, iterations);
    host::Clock::setCurrent(nullptr);
}
BENCHMARK(BM_ListReloadedEachFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ViewsTakenOneByOne(benchmark::State &state)
{
    double onWindow = 0, onNoWindow = 0;
    int iterations = 0;
    for (auto _ : state) {
        for (const bool inWindow : {false, true}) {
            auto container = View::create(Rect{0, 0, 320, 480});
            for (int i = 0; i < kViews; ++i) {
                container->addSubview(View::create(Rect{0, 0, 10, 10}));
            }
            const double seconds = timed(container, inWindow, [&] {
                while (!container->subviews().empty()) {
                    container->subviews().back()->removeFromSuperview();
                }
            });
            (inWindow ? onWindow : onNoWindow) += seconds;
            if (inWindow) {
                state.SetIterationTime(seconds);
            }
        }
        ++iterations;
    }
    report(state, onWindow, onNoWindow, iterations);
}
BENCHMARK(BM_ViewsTakenOneByOne)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
