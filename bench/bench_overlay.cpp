// The cost of the native view tree's overlay on a game frame: bench_sprites' scene of 1,000 moving
// sprites drawn by one batch node on the headless surface, then the overlay composited as the swap does,
// then glFinish (all timed, so the overlay's GPU blend counts). Three cases: an empty tree, an unchanged
// tree holding a 320 x 100-point web view (drawn once, then only blended), and the same tree changing
// every frame (drawn, uploaded and blended each time). The "ratio" counter of the last two is their
// frame time over the empty tree's, measured in the same run.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "device/DeviceProfile.h"
#include "gl/GLSurface.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCImage.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "textures/CCTexture2D.h"
#include "ui/Compositor.h"
#include "ui/WebView.h"
#include "ui/Window.h"

using namespace tern2d;

namespace {

using Clock = std::chrono::steady_clock;

const int kSprites = 1000;
const int kSpriteSide = 16;

struct Stage
{
    std::unique_ptr<host::GLSurface> surface;
    CCTexture2D *texture = nullptr;
    CCSpriteBatchNode *batch = nullptr;
    std::vector<CCSprite *> sprites;
    double emptyFrameNs = 0;

    static Stage &get()
    {
        static Stage stage;
        return stage;
    }

    void move(unsigned long f)
    {
        for (size_t i = 0; i < sprites.size(); ++i) {
            const float phase = 0.05f * static_cast<float>(f) + 0.37f * static_cast<float>(i);
            sprites[i]->setPosition(CCPoint(static_cast<float>((i * 37) % 600) + 20.0f + 10.0f * std::cos(phase),
                                            static_cast<float>((i * 53) % 920) + 20.0f + 10.0f * std::sin(phase)));
        }
    }

    // One timed frame: the scene, the overlay, and the GPU finishing both.
    double frame(unsigned long f)
    {
        move(f);
        const Clock::time_point start = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT);
        kmGLPushMatrix();
        batch->visit();
        kmGLPopMatrix();
        host::ui::Compositor::shared().compositeOver(*surface);
        glFinish();
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }

private:
    Stage()
    {
        host::DeviceProfile::reset();
        host::SurfaceConfig config;
        surface = host::createSurface(config, /*headless=*/true);
        if (!surface || !surface->makeCurrent()) {
            std::fprintf(stderr, "bench_overlay: no headless GL surface\n");
            std::exit(1);
        }
        ccGLInvalidateStateCache();
        CCDirector *director = CCDirector::sharedDirector();
        director->setOpenGLView(new CCEGLView(surface.get()));
        director->setProjection(kCCDirectorProjection2D);
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});

        std::vector<unsigned char> rgba(kSpriteSide * kSpriteSide * 4);
        for (int i = 0; i < kSpriteSide * kSpriteSide; ++i) {
            rgba[i * 4 + 0] = static_cast<unsigned char>(i);
            rgba[i * 4 + 1] = static_cast<unsigned char>(255 - i);
            rgba[i * 4 + 2] = 128;
            rgba[i * 4 + 3] = 255;
        }
        CCImage *image = new CCImage();
        image->initWithImageData(rgba.data(), static_cast<int>(rgba.size()), CCImage::kFmtRawData, kSpriteSide,
                                 kSpriteSide, 8);
        texture = new CCTexture2D();
        texture->initWithImage(image);
        image->release();

        batch = new CCSpriteBatchNode();
        batch->initWithTexture(texture, kSprites);
        for (int i = 0; i < kSprites; ++i) {
            CCSprite *sprite = new CCSprite();
            sprite->initWithTexture(texture);
            batch->addChild(sprite);
            sprite->release();
            sprites.push_back(sprite);
        }
        batch->visit();
        CCPoolManager::sharedPoolManager()->pop();
    }
};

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
    stage.emptyFrameNs = total / static_cast<double>(state.iterations());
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
    if (stage.emptyFrameNs > 0)
        state.counters["ratio"] = total / frames / stage.emptyFrameNs;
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
