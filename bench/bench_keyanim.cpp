// 200 animation nodes of a 10-object animation, each updated and drawn every frame on the headless GL
// context, against 2,000 plain CCSprite draws (one draw call each) with the same ten textures, in the same
// process. Each iteration times both sides in turn; glFinish follows each side, inside its timing, so
// both pay for their rasterisation. Counters: keyanim_us and sprites_us per frame, "ratio" = keyanim /
// sprites (aim: at most 1.5); keyanim_draws and sprite_draws show that both sides draw 2,000 quads.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "KeyAnimDefMgr.h"
#include "KeyAnimNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "gl/GLSurface.h"
#include "image/PngFile.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCFileUtils.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSprite.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace {

using Clock = std::chrono::steady_clock;

// 200 nodes of 10 objects make 2,000 quads, which is kSprites. If one of these counts changes, the
// others must follow, or the ratio compares unequal work.
const int kNodes = 200, kObjects = 10, kSprites = 2000, kFrames = 30;

// The animation: ten 16 x 16 images, each shown by one object that moves and turns over 30 frames.
std::string description()
{
    // Each list puts its comma before every element but the first, so the JSON never ends a list
    // with a stray comma.
    std::string images, frames;
    for (int i = 0; i < kObjects; ++i)
        images += (i ? ", " : "") + std::string(R"({"name": "img)") + std::to_string(i) +
                  R"(.png", "width": 16, "height": 16})";
    for (int k = 0; k < kFrames; ++k) {
        std::string moves, adds;
        for (int i = 0; i < kObjects; ++i) {
            // Rotation and x change with the frame, y only with the object: object 3 at frame 10
            // gets rotation 800, x 800 and y 300.
            moves += (i ? ", " : "") + std::string(R"({"object": )") + std::to_string(i) +
                     R"(, "rotation": )" + std::to_string(k * 50 + i * 100) + R"(, "x": )" +
                     std::to_string(200 * i + 20 * k) + R"(, "y": )" + std::to_string(100 * i) +
                     R"(, "colour": [255, 255, 255, 255]})";
            adds += (i ? ", " : "") + std::string(R"({"object": )") + std::to_string(i) + R"(, "image": )" +
                    std::to_string(i) + "}";
        }
        // Only frame 0 adds the objects and carries the label "loop", the name the constructor
        // later passes to PlaySection. The other frames only move what is already there.
        frames += std::string(k ? ", " : "") + "{" + (k == 0 ? R"("label": "loop", "add": [)" + adds + "], " : "") +
                  R"("move": [)" + moves + "]}";
    }
    return R"({"frame_rate": 30, "rect": [0, 0, 4800, 4800], "images": [)" + images + R"(], "frames": [)" +
           frames + "]}";
}

// Holds what both sides draw, built once and kept until the process ends. The library may call the
// benchmark function several times while it settles the iteration count, and the set-up is not
// repeated for that.
struct Stage
{
    std::unique_ptr<host::GLSurface> surface;
    std::string dir;
    CCNode *animRoot = nullptr, *spriteRoot = nullptr;
    // Plain pointers for calling update directly; the nodes stay alive as children of animRoot.
    std::vector<KeyAnim::KeyAnimNode *> nodes;

    static Stage &get()
    {
        static Stage stage;
        return stage;
    }

private:
    Stage()
    {
        host::SurfaceConfig config;
        config.width = 640;
        config.height = 960;
        // The context has to be current before anything below makes textures or other GL objects.
        surface = host::createSurface(config, /*headless=*/true);
        if (!surface || !surface->makeCurrent())
            fail("no headless GL surface");
        ccGLInvalidateStateCache();
        CCDirector *director = CCDirector::sharedDirector();
        director->setOpenGLView(new CCEGLView(surface.get()));
        director->setProjection(kCCDirectorProjection2D);
        // Autoreleased objects made from here on belong to this pool and lose its reference at the
        // pop that ends the constructor. What must last is retained or added to a retained root
        // before then.
        CCPoolManager::sharedPoolManager()->push();

        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/bench_keyanim-XXXXXX";
        if (!mkdtemp(pattern))
            fail("no scratch directory");
        dir = pattern;
        for (int i = 0; i < kObjects; ++i) {
            host::RgbaImage image;
            image.width = image.height = 16;
            image.pixels.assign(16 * 16 * 4, 255);
            // Starts from opaque white and lowers one colour channel, so each image differs: image
            // 4 gets 100 in channel 1. Since i % 3 is at most 2, alpha stays 255.
            for (size_t p = 0; p < image.pixels.size(); p += 4)
                image.pixels[p + (i % 3)] = static_cast<uint8_t>(25 * i);
            if (!host::writePng(dir + "/img" + std::to_string(i) + ".png", image))
                fail("cannot write an image");
        }
        const std::string json = dir + "/anim.json", anim = dir + "/anim.sam";
        FILE *out = std::fopen(json.c_str(), "w");
        if (!out)
            fail("cannot write the description");
        std::fputs(description().c_str(), out);
        // Closed before the tool runs, so that the buffered text has reached the file the tool
        // reads.
        std::fclose(out);
        const std::string tool = VANTOR_TOOLS_DIR "/make_keyanim.py";
        if (std::system(("python3 '" + tool + "' '" + json + "' '" + anim + "'").c_str()) != 0)
            fail("make_keyanim.py failed");

        animRoot = CCNode::create();
        animRoot->retain();
        for (int n = 0; n < kNodes; ++n) {
            KeyAnim::KeyAnimNode *node = KeyAnim::KeyAnimNode::create(anim, n, nullptr);
            if (!node || !node->PlaySection("loop", true))
                fail("cannot play the animation");
            // The remainders keep x in 0 to 559 and y in 0 to 879: node 20 stands at (180, 180).
            node->setPosition(CCPoint(static_cast<float>((n * 37) % 560), static_cast<float>((n * 53) % 880)));
            animRoot->addChild(node);
            nodes.push_back(node);
        }
        spriteRoot = CCNode::create();
        spriteRoot->retain();
        for (int s = 0; s < kSprites; ++s) {
            // Neighbouring sprites take different images in turn: sprite 13 shows img3.png.
            const std::string image = dir + "/img" + std::to_string(s % kObjects) + ".png";
            CCSprite *sprite = CCSprite::create(image.c_str());
            if (!sprite)
                fail("cannot make a sprite");
            sprite->setPosition(CCPoint(static_cast<float>((s * 37) % 620), static_cast<float>((s * 53) % 940)));
            sprite->setRotation(static_cast<float>(s % 90));
            spriteRoot->addChild(sprite);
        }
        CCPoolManager::sharedPoolManager()->pop();
    }

    [[noreturn]] static void fail(const char *what)
    {
        std::fprintf(stderr, "bench_keyanim: %s\n", what);
        std::exit(1);
    }
};

// Returns nanoseconds. glFinish waits until the queued drawing is done; without it, one side's
// rendering could run on into the other side's time.
double timed(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    glFinish();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

void BM_KeyAnimNodesAgainstSprites(benchmark::State &state)
{
    Stage &stage = Stage::get();
    double animNs = 0, spriteNs = 0;
    unsigned long frames = 0;
    unsigned int animDraws = 0, spriteDraws = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        // The draw counter is read as a difference around each side, so its starting value doesn't
        // matter. The counts reported are those of the last frame.
        const unsigned int before = g_uNumberOfDraws;
        const double a = timed([&] {
            for (KeyAnim::KeyAnimNode *node : stage.nodes)
                node->update(1.0f / 60);
            kmGLPushMatrix();
            stage.animRoot->visit();
            kmGLPopMatrix();
        });
        animDraws = g_uNumberOfDraws - before;
        glClear(GL_COLOR_BUFFER_BIT);
        const unsigned int middle = g_uNumberOfDraws;
        const double s = timed([&] {
            kmGLPushMatrix();
            stage.spriteRoot->visit();
            kmGLPopMatrix();
        });
        spriteDraws = g_uNumberOfDraws - middle;
        animNs += a;
        spriteNs += s;
        ++frames;
        // The row's own time is the animation side alone, in seconds; the sprites' time appears
        // only in the counters.
        state.SetIterationTime(a * 1e-9);
    }
    state.counters["keyanim_us"] = animNs / frames / 1000.0;
    state.counters["sprites_us"] = spriteNs / frames / 1000.0;
    // Draw calls of one frame on each side: both should be 2,000.
    state.counters["keyanim_draws"] = animDraws;
    state.counters["sprite_draws"] = spriteDraws;
    // A ratio of the summed times, so long frames weigh more than in a mean of per-frame ratios:
    // 3,000 us against 2,000 us gives 1.5.
    state.counters["ratio"] = spriteNs > 0 ? animNs / spriteNs : 0.0;
}
BENCHMARK(BM_KeyAnimNodesAgainstSprites)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
