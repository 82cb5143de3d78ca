// What a web page costs the game (GameStage.h: 1,000 moving sprites on a 640 x 960 headless surface, the
// native view tree's overlay composited over them, glFinish), through the real browser engine on an Xvfb of
// the bench's own, the pages served from the loopback HTTP server:
// - a page's load to the first frame that shows it, in the process's first web view (the engine's start,
//   its network process and a web process included) and in a later one (a web process of its own);
// - a frame with a still full-screen page over the game, against one with a plain view of the same size
//   ("ratio": the median still frame over the median plain one, measured in turns, 50 frames each);
// - a frame while the page animates, by a CSS animation and by a script changing the page every frame, the
//   frames paced at 60 a second as the game's are ("update_ms": the median of the frames that drew a change
//   of the page; "over_still_ms" and "over_quiet_ms": what such a frame costs more than a still page's and
//   than a frame of the same run that had no change to show);
// - the engine's processes' resident memory with two views on pages, printed.
// Each frame drains the main queue first, which turns the engine's events, as the run loop does. Beside
// each time on the clock, the "cpu" counters give the main thread's own mean processor time, which the
// engine's processes and the GL's threads do not crowd on a busy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "WebEngineDisplay.h"
#include "GameStage.h"
#include "LoopbackHttpServer.h"
#include "dispatch/MainQueue.h"
#include "image/PngFile.h"
#include "ui/Compositor.h"
#include "ui/Screen.h"
#include "ui/WebEngine.h"
#include "ui/WebView.h"
#include "ui/Window.h"

namespace {

using bench::Stage;
using Clock = std::chrono::steady_clock;
using host::ui::Compositor;
using host::ui::Rect;
using host::ui::WebView;
using host::ui::Window;

// The engine's environment and display source are settled before any thread runs (DECISIONS D39).
const bool kPrepared = (enginedisplay::prepareProcess(), true);

const Rect kFullScreen{0, 0, 320, 480};
// How long a load may take before the row gives up.
constexpr double kLoadSeconds = 20;
constexpr double kFramePeriodSeconds = 1.0 / 60;
// How long a page drew nothing new, after which it is still.
constexpr double kStillSeconds = 2.5;

// The mark every page has at its top left, and the colour the overlay shows it in once the page is drawn.
constexpr int kMarkRed = 200, kMarkGreen = 30, kMarkBlue = 60;
const char *const kMarkStyle = "#mark { position: absolute; left: 0; top: 0; width: 40px; height: 40px; "
                               "background: rgb(200, 30, 60); }\n";

// A page as the game's announcements are: a style sheet, an image, a title set by script, text.
const char *const kStillPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>公告</title><link rel="stylesheet" href="/style.css"></head>
<body><div id="mark"></div>
<h1>服务器维护公告</h1>
<img src="/banner.png" width="280" height="80">
<p>尊敬的玩家：为了给您带来更好的游戏体验，我们将于今晚 22:00 至 24:00 进行停服维护。维护期间无法登录游戏，
给您带来的不便敬请谅解。</p>
<p>Dear players, the servers will be down for maintenance tonight from 22:00 to 24:00.</p>
<ul><li>新活动上线</li><li>修复已知问题</li><li>优化游戏体验</li></ul>
<script>document.title = '公告 · ' + document.querySelectorAll('li').length;</script>
</body></html>
)HTML";

const char *const kStyleSheet = R"CSS(
body { margin: 0; padding: 48px 16px 16px; font-family: sans-serif; background: #f4f0e8; color: #333; }
h1 { font-size: 20px; color: #8a2b1e; border-bottom: 2px solid #c9a66b; }
p { line-height: 1.5; }
li { margin: 4px 0; padding: 6px; background: linear-gradient(#fff, #eee); border-radius: 6px; }
)CSS";

// A box that moves across the page for ever, by a CSS animation.
const char *const kCssAnimatedPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><link rel="stylesheet" href="/style.css">
<style>
@keyframes slide { from { transform: translateX(0); } to { transform: translateX(200px); } }
#box { width: 80px; height: 80px; background: #3a7bd5; border-radius: 12px; animation: slide 1s linear infinite alternate; }
</style></head>
<body><div id="mark"></div><h1>活动倒计时</h1><div id="box"></div><p>Lorem ipsum dolor sit amet.</p></body></html>
)HTML";

// A counter and a bar the page's script changes at every frame it draws.
const char *const kScriptAnimatedPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><link rel="stylesheet" href="/style.css"></head>
<body><div id="mark"></div><h1>活动倒计时</h1><p id="count">0</p>
<div id="bar" style="height: 20px; width: 0; background: #3a7bd5"></div>
<script>
var n = 0;
function step() {
  n = (n + 1) % 1000;
  document.getElementById('count').textContent = '剩余 ' + (1000 - n) + ' 秒';
  document.getElementById('bar').style.width = (n % 288) + 'px';
  requestAnimationFrame(step);
}
requestAnimationFrame(step);
</script></body></html>
)HTML";

std::string bannerPng()
{
    host::RgbaImage image;
    image.width = 280;
    image.height = 80;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / image.width);
            p[1] = static_cast<uint8_t>(y * 255 / image.height);
            p[2] = 160;
            p[3] = 255;
        }
    }
    const std::string path = "/tmp/vantor-bench-banner-" + std::to_string(getpid()) + ".png";
    std::string bytes;
    if (host::writePng(path, image)) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
    }
    return bytes;
}

loopbackhttp::LoopbackHttpServer &server()
{
    static loopbackhttp::LoopbackHttpServer *served = [] {
        auto *s = new loopbackhttp::LoopbackHttpServer();
        const auto page = [s](const std::string &path, const std::string &body, const std::string &type) {
            loopbackhttp::ScriptedReply reply(200, {{"Cache-Control", "no-cache"}}, body);
            reply.contentType = type;
            s->route("GET", path, reply);
        };
        page("/still.html", kStillPage, "text/html; charset=utf-8");
        page("/css.html", kCssAnimatedPage, "text/html; charset=utf-8");
        page("/script.html", kScriptAnimatedPage, "text/html; charset=utf-8");
        page("/style.css", std::string(kStyleSheet) + kMarkStyle, "text/css");
        page("/banner.png", bannerPng(), "image/png");
        return s;
    }();
    return *served;
}

void clearWindow()
{
    Window &window = Window::main();
    while (!window.subviews().empty())
        window.subviews().back()->removeFromSuperview();
}

// What a frame took: the time on the clock, and the main thread's own processor time (what the engine's
// other processes and the GL's threads do on the crowded processors counts in the first only).
struct FrameTime
{
    double wallNs = 0;
    double cpuNs = 0;
};

double threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// One frame of the game as its loop runs it: the main queue drained (the engine's events turned), then the
// scene and the overlay.
FrameTime gameFrame(unsigned long f)
{
    const double cpu = threadCpuNs();
    const Clock::time_point start = Clock::now();
    host::MainQueue::shared().drain();
    const double drained = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    const double drawn = Stage::get().frame(f);
    return FrameTime{drained + drawn, threadCpuNs() - cpu};
}

// Whether the overlay shows the page's mark at the top left of the screen.
bool markShown()
{
    const host::RgbaImage overlay = Compositor::shared().overlayImage();
    if (overlay.width < 20 || overlay.height < 20)
        return false;
    const uint8_t *p = &overlay.pixels[(static_cast<size_t>(10) * overlay.width + 10) * 4];
    const auto near = [](int a, int b) { return a - b < 8 && b - a < 8; };
    return near(p[0], kMarkRed) && near(p[1], kMarkGreen) && near(p[2], kMarkBlue) && p[3] == 255;
}

// A full-screen web view on the window, loading `path`: frames run until the overlay shows the page's mark.
// Answers the seconds from the load call to the end of that frame; negative when it never came.
double loadToFirstFrame(std::shared_ptr<WebView> &view, const std::string &path)
{
    view = WebView::create(kFullScreen);
    Window::main().addSubview(view);
    unsigned long f = 0;
    const Clock::time_point start = Clock::now();
    view->loadRequest(server().url(path));
    while (std::chrono::duration<double>(Clock::now() - start).count() < kLoadSeconds) {
        const uint64_t draws = Compositor::shared().drawCount();
        gameFrame(++f);
        const Clock::time_point drawn = Clock::now();
        // Read back only when the overlay was drawn anew (untimed: the frame ended before).
        if (Compositor::shared().drawCount() != draws && markShown())
            return std::chrono::duration<double>(drawn - start).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

// Frames at the game's pace until none drew anything new for `quietSeconds`: the page has settled. False
// when it did not within `seconds`.
bool settle(double quietSeconds, double seconds = 20)
{
    const Clock::time_point start = Clock::now();
    Clock::time_point lastDrawn = start;
    unsigned long f = 0;
    while (std::chrono::duration<double>(Clock::now() - lastDrawn).count() < quietSeconds) {
        if (std::chrono::duration<double>(Clock::now() - start).count() > seconds)
            return false;
        const uint64_t draws = Compositor::shared().drawCount();
        gameFrame(++f);
        if (Compositor::shared().drawCount() != draws)
            lastDrawn = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kFramePeriodSeconds));
    }
    return true;
}

void BM_FirstWebViewToFirstFrame(benchmark::State &state)
{
    Stage::get();
    server();
    clearWindow();
    if (host::ui::WebEngine::isRunning()) {
        state.SkipWithError("the engine runs already: this row must run first in its process");
        return;
    }
    std::shared_ptr<WebView> view;
    for (auto _ : state) {
        const double seconds = loadToFirstFrame(view, "/still.html");
        if (seconds < 0) {
            state.SkipWithError("the page was never drawn");
            break;
        }
        state.SetIterationTime(seconds);
    }
    clearWindow();
}

void BM_LaterWebViewToFirstFrame(benchmark::State &state)
{
    Stage::get();
    clearWindow();
    for (auto _ : state) {
        std::shared_ptr<WebView> view;
        const double seconds = loadToFirstFrame(view, "/still.html");
        if (seconds < 0) {
            state.SkipWithError("the page was never drawn");
            break;
        }
        state.SetIterationTime(seconds);
        state.PauseTiming();
        clearWindow();
        view.reset();
        // The view's web process ends as its view goes: let it before the next.
        settle(0.1);
        state.ResumeTiming();
    }
}

// The middle of `times`: a frame the busy machine held up weighs no more than any other.
double median(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
    return times[times.size() / 2];
}

FrameTime stillFrame;

void BM_StillPageFrameAgainstPlainView(benchmark::State &state)
{
    Stage::get();
    clearWindow();
    std::shared_ptr<WebView> page;
    // The page's scroll indicator shows as it comes and fades out two seconds later: a still page is one
    // past that.
    if (loadToFirstFrame(page, "/still.html") < 0 || !settle(kStillSeconds)) {
        state.SkipWithError("the page was never drawn, or never stood still");
        clearWindow();
        return;
    }
    auto plain = host::ui::View::create(kFullScreen);
    plain->setBackgroundColor(host::ui::Color::white());
    plain->setHidden(true);
    Window::main().addSubview(plain);
    // Blocks of frames with the page and with the plain view in turn, so that both meet the machine alike.
    const auto show = [&](bool showPage) {
        page->setHidden(!showPage);
        plain->setHidden(showPage);
        settle(0.05);
    };
    constexpr int kBlock = 50;
    std::vector<double> pageWalls, plainWalls;
    double pageCpu = 0, plainCpu = 0;
    unsigned long f = 0;
    const uint64_t drawsBefore = Compositor::shared().drawCount();
    uint64_t drawsAside = 0;
    for (auto _ : state) {
        if (pageWalls.size() % kBlock == 0 && !pageWalls.empty()) {
            state.PauseTiming();
            const uint64_t draws = Compositor::shared().drawCount();
            show(false);
            for (int i = 0; i < kBlock; ++i) {
                const FrameTime frame = gameFrame(++f);
                plainWalls.push_back(frame.wallNs);
                plainCpu += frame.cpuNs;
            }
            show(true);
            drawsAside += Compositor::shared().drawCount() - draws;
            state.ResumeTiming();
        }
        const FrameTime frame = gameFrame(++f);
        pageWalls.push_back(frame.wallNs);
        pageCpu += frame.cpuNs;
        state.SetIterationTime(frame.wallNs * 1e-9);
    }
    const double frames = static_cast<double>(pageWalls.size());
    stillFrame = FrameTime{median(pageWalls), pageCpu / frames};
    const FrameTime plainFrame{median(plainWalls), plainCpu / static_cast<double>(plainWalls.size())};
    state.counters["draws_per_frame"] =
        static_cast<double>(Compositor::shared().drawCount() - drawsBefore - drawsAside) / frames;
    state.counters["median_ms"] = stillFrame.wallNs * 1e-6;
    state.counters["cpu_ms"] = stillFrame.cpuNs * 1e-6;
    state.counters["plain_median_ms"] = plainFrame.wallNs * 1e-6;
    state.counters["plain_cpu_ms"] = plainFrame.cpuNs * 1e-6;
    state.counters["ratio"] = stillFrame.wallNs / plainFrame.wallNs;
    state.counters["cpu_ratio"] = stillFrame.cpuNs / plainFrame.cpuNs;
    clearWindow();
}

// Frames at the game's pace (the wait between them untimed) while the page at `path` animates.
void animatingFrames(benchmark::State &state, const std::string &path)
{
    Stage::get();
    clearWindow();
    std::shared_ptr<WebView> view;
    if (loadToFirstFrame(view, path) < 0) {
        state.SkipWithError("the page was never drawn");
        clearWindow();
        return;
    }
    std::vector<double> updateWalls, quietWalls;
    double updateCpu = 0, quietCpu = 0;
    unsigned long f = 0;
    Clock::time_point next = Clock::now();
    for (auto _ : state) {
        state.PauseTiming();
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFramePeriodSeconds));
        std::this_thread::sleep_until(next);
        state.ResumeTiming();
        const uint64_t draws = Compositor::shared().drawCount();
        const FrameTime frame = gameFrame(++f);
        if (Compositor::shared().drawCount() != draws) {
            updateWalls.push_back(frame.wallNs);
            updateCpu += frame.cpuNs;
        } else {
            quietWalls.push_back(frame.wallNs);
            quietCpu += frame.cpuNs;
        }
        state.SetIterationTime(frame.wallNs * 1e-9);
    }
    const double frames = static_cast<double>(state.iterations());
    const double updates = static_cast<double>(updateWalls.size());
    state.counters["draws_per_frame"] = updates / frames;
    if (updates > 0) {
        const FrameTime update{median(updateWalls), updateCpu / updates};
        state.counters["update_ms"] = update.wallNs * 1e-6;
        state.counters["update_cpu_ms"] = update.cpuNs * 1e-6;
        if (stillFrame.wallNs > 0) {
            state.counters["over_still_ms"] = (update.wallNs - stillFrame.wallNs) * 1e-6;
            state.counters["over_still_cpu_ms"] = (update.cpuNs - stillFrame.cpuNs) * 1e-6;
        }
        // Against the frames of the same run that had no change to show, where there are enough of them.
        if (quietWalls.size() >= 30) {
            const FrameTime quiet{median(quietWalls), quietCpu / static_cast<double>(quietWalls.size())};
            state.counters["over_quiet_ms"] = (update.wallNs - quiet.wallNs) * 1e-6;
            state.counters["over_quiet_cpu_ms"] = (update.cpuNs - quiet.cpuNs) * 1e-6;
        }
    }
    clearWindow();
}

void BM_CssAnimatedPageFrame(benchmark::State &state)
{
    animatingFrames(state, "/css.html");
}

void BM_ScriptAnimatedPageFrame(benchmark::State &state)
{
    animatingFrames(state, "/script.html");
}

void BM_EngineMemory(benchmark::State &state)
{
    Stage::get();
    clearWindow();
    std::shared_ptr<WebView> still, animated;
    if (loadToFirstFrame(still, "/still.html") < 0 || loadToFirstFrame(animated, "/css.html") < 0) {
        state.SkipWithError("a page was never drawn");
        clearWindow();
        return;
    }
    still->setFrame(Rect{0, 0, 320, 240});
    animated->setFrame(Rect{0, 240, 320, 240});
    settle(0.02);
    for (auto _ : state) {
        state.PauseTiming();
        // A few seconds of both pages on screen before the memory is read.
        const Clock::time_point until = Clock::now() + std::chrono::seconds(3);
        unsigned long f = 0;
        while (Clock::now() < until) {
            gameFrame(++f);
            std::this_thread::sleep_for(std::chrono::duration<double>(kFramePeriodSeconds));
        }
        state.ResumeTiming();
        state.SetIterationTime(0);
    }
    const enginedisplay::EngineProcesses processes = enginedisplay::engineProcesses();
    double web = 0, network = 0;
    for (int pid : processes.web) {
        const double mb = static_cast<double>(enginedisplay::residentBytes(pid)) / (1 << 20);
        std::printf("web process %d: %.0f MB resident\n", pid, mb);
        web += mb;
    }
    for (int pid : processes.network) {
        const double mb = static_cast<double>(enginedisplay::residentBytes(pid)) / (1 << 20);
        std::printf("network process %d: %.0f MB resident\n", pid, mb);
        network += mb;
    }
    std::fflush(stdout);
    state.counters["web_processes"] = static_cast<double>(processes.web.size());
    state.counters["web_MB"] = web;
    state.counters["network_MB"] = network;
    clearWindow();
}

// In this order: the first view's row must be the process's first, and the animations are measured against
// the still page.
BENCHMARK(BM_FirstWebViewToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterWebViewToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StillPageFrameAgainstPlainView)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CssAnimatedPageFrame)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptAnimatedPageFrame)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
