// Bouncing sprites moved by a Lua script against the same scene moved from C++, in one process, through the
// director's main loop on the headless GL context. One scene holds two batch nodes of N sprites on one
// texture: a Lua function scheduled with scheduleScriptFunc keeps the first batch's positions and velocities
// in Lua tables and calls setPosition on every sprite every frame; a native node's update does the same
// arithmetic on the second batch in C++. Each iteration draws one frame of each (the other batch hidden and
// its mover idle), so both run against the same GL state. The timed part is the whole main-loop pass: the
// scheduler and the mover, the scene's visit, the draw call and the buffer swap, which waits for the software
// rasteriser (finish_ms, the glFinish after it, stays near zero). Sprites of 26 x 37 and of 2 x 2 pixels, the
// sizes of a well-known bunny benchmark. Counters: lua_ms and native_ms per frame and ratio = lua / native;
// lua_step_ms and native_step_ms the movers' own share of their frames (timed inside them), step_ratio theirs.
// The first frame checks that both batches moved alike.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "gl/GLSurface.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCImage.h"
#include "platform/CCTime.h"
#include "platform/linux/CCEGLView.h"
#include "script_support/CCScriptSupport.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "tern2d_support/CCLuaEngine.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

namespace {

using Clock = std::chrono::steady_clock;

const int kSurfaceWidth = 800, kSurfaceHeight = 600;
const double kGravity = 0.5, kBounce = 0.85;

// The Lua side: state in tables, setPosition per sprite per frame. The arithmetic is step() of NativeMover.
const char *kScript = R"(
local sprites, xs, ys, vxs, vys = {}, {}, {}, {}, {}
local count, maxX, maxY = 0, 0, 0
local gravity, bounce = ...
active = false

function setup(batch, texture, n, width, height)
  count, maxX, maxY = n, width, height
  for i = 1, n do
    local k = i - 1
    local sprite = CCSprite:createWithTexture(texture)
    batch:addChild(sprite)
    sprites[i] = sprite
    xs[i], ys[i] = (k * 37) % maxX, (k * 53) % maxY
    vxs[i], vys[i] = ((k * 7) % 100) / 10, ((k * 13) % 100 - 50) / 10
    sprite:setPosition(xs[i], ys[i])
  end
end

stepSeconds = 0
local clock = benchClock
local function step()
  if not active then return end
  local started = clock()
  for i = 1, count do
    local x, y, vx, vy = xs[i] + vxs[i], ys[i] + vys[i], vxs[i], vys[i] - gravity
    if x > maxX then vx, x = -vx, maxX elseif x < 0 then vx, x = -vx, 0 end
    if y < 0 then vy, y = -vy * bounce, 0 elseif y > maxY then vy, y = 0, maxY end
    xs[i], ys[i], vxs[i], vys[i] = x, y, vx, vy
    sprites[i]:setPosition(x, y)
  end
  stepSeconds = stepSeconds + (clock() - started)
end

stepEntry = CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(step, 0, false)
)";

// The C++ side, in doubles as Lua computes, so both batches stay in the same places.
class NativeMover : public CCNode
{
public:
    NativeMover(CCSpriteBatchNode *batch, CCTexture2D *texture, int n, double width, double height)
        : maxX(width), maxY(height)
    {
        init();
        for (int k = 0; k < n; ++k) {
            CCSprite *sprite = CCSprite::createWithTexture(texture);
            batch->addChild(sprite);
            sprites.push_back(sprite);
            states.push_back({static_cast<double>((k * 37) % static_cast<int>(maxX)),
                              static_cast<double>((k * 53) % static_cast<int>(maxY)), ((k * 7) % 100) / 10.0,
                              ((k * 13) % 100 - 50) / 10.0});
            sprite->setPosition(CCPoint(static_cast<float>(states.back().x), static_cast<float>(states.back().y)));
        }
        autorelease();
    }

    void update(float) override
    {
        if (!active) {
            return;
        }
        const Clock::time_point started = Clock::now();
        for (size_t i = 0; i < sprites.size(); ++i) {
            State &s = states[i];
            double x = s.x + s.vx, y = s.y + s.vy, vx = s.vx, vy = s.vy - kGravity;
            if (x > maxX) {
                vx = -vx;
                x = maxX;
            } else if (x < 0) {
                vx = -vx;
                x = 0;
            }
            if (y < 0) {
                vy = -vy * kBounce;
                y = 0;
            } else if (y > maxY) {
                vy = 0;
                y = maxY;
            }
            s = {x, y, vx, vy};
            sprites[i]->setPosition(CCPoint(static_cast<float>(x), static_cast<float>(y)));
        }
        stepNs += std::chrono::duration<double, std::nano>(Clock::now() - started).count();
    }

    bool active = false;
    double stepNs = 0;

private:
    struct State
    {
        double x, y, vx, vy;
    };
    double maxX, maxY;
    std::vector<CCSprite *> sprites; // held by the batch
    std::vector<State> states;
};

// benchClock(): seconds of the steady clock, for the Lua mover to time itself as the native one does.
int benchClock(lua_State *L)
{
    lua_pushnumber(L, std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
    return 1;
}

// One headless surface, director and Lua engine for the whole run.
struct Stage
{
    std::unique_ptr<host::GLSurface> surface;
    CCManualTimeSource clock;
    CCLuaEngine *engine = nullptr;
    lua_State *L = nullptr;

    static Stage &get()
    {
        static Stage stage;
        return stage;
    }

    // Opaque w x h pixels with a gradient, premultiplied.
    static CCTexture2D *makeTexture(int w, int h)
    {
        std::vector<unsigned char> rgba;
        rgba.reserve(static_cast<size_t>(w) * h * 4);
        for (int i = 0; i < w * h; ++i) {
            rgba.insert(rgba.end(), {static_cast<unsigned char>(i * 7), static_cast<unsigned char>(255 - i * 3), 128, 255});
        }
        CCImage *image = new CCImage();
        image->initWithImageData(rgba.data(), static_cast<int>(rgba.size()), CCImage::kFmtRawData, w, h, 8);
        CCTexture2D *texture = new CCTexture2D();
        texture->initWithImage(image);
        image->release();
        return texture;
    }

private:
    Stage()
    {
        host::SurfaceConfig config;
        config.width = kSurfaceWidth;
        config.height = kSurfaceHeight;
        surface = host::createSurface(config, /*headless=*/true);
        if (!surface || !surface->makeCurrent()) {
            std::fprintf(stderr, "bench_lua_sprites: no headless GL surface\n");
            std::exit(1);
        }
        ccGLInvalidateStateCache();
        CCTime::setTimeSource(&clock);
        CCDirector *director = CCDirector::sharedDirector();
        director->setOpenGLView(new CCEGLView(surface.get()));
        director->setProjection(kCCDirectorProjection2D);
        director->setDisplayStats(false);
        engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        lua_register(L, "benchClock", benchClock);
        director->runWithScene(CCScene::create());
        frame();
    }

public:
    void frame()
    {
        clock.advance(1.0 / 60);
        CCDirector::sharedDirector()->mainLoop();
    }
};

// Both batches' sprites in the same places.
bool sameplaces(CCSpriteBatchNode *a, CCSpriteBatchNode *b)
{
    CCArray *as = a->getChildren(), *bs = b->getChildren();
    if (!as || !bs || as->count() != bs->count()) {
        return false;
    }
    for (unsigned int i = 0; i < as->count(); ++i) {
        const CCPoint p = static_cast<CCNode *>(as->objectAtIndex(i))->getPosition();
        const CCPoint q = static_cast<CCNode *>(bs->objectAtIndex(i))->getPosition();
        if (p.x != q.x || p.y != q.y) {
            return false;
        }
    }
    return true;
}

void BM_BouncingSprites(benchmark::State &state)
{
    Stage &stage = Stage::get();
    lua_State *L = stage.L;
    const int n = static_cast<int>(state.range(0));
    const bool bunny = state.range(1) != 0;
    const int w = bunny ? 26 : 2, h = bunny ? 37 : 2;
    const double maxX = kSurfaceWidth - w, maxY = kSurfaceHeight - h;

    CCScene *scene = CCScene::create();
    CCDirector::sharedDirector()->replaceScene(scene);
    stage.frame();
    CCTexture2D *texture = Stage::makeTexture(w, h);
    CCSpriteBatchNode *luaBatch = CCSpriteBatchNode::createWithTexture(texture, static_cast<unsigned int>(n));
    CCSpriteBatchNode *nativeBatch = CCSpriteBatchNode::createWithTexture(texture, static_cast<unsigned int>(n));
    scene->addChild(luaBatch);
    scene->addChild(nativeBatch);

    if (luaL_loadstring(L, kScript) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    lua_pushnumber(L, kGravity);
    lua_pushnumber(L, kBounce);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    lua_getglobal(L, "setup");
    stage.engine->getLuaStack()->pushCCObject(luaBatch, "CCSpriteBatchNode");
    stage.engine->getLuaStack()->pushCCObject(texture, "CCTexture2D");
    lua_pushinteger(L, n);
    lua_pushnumber(L, maxX);
    lua_pushnumber(L, maxY);
    if (lua_pcall(L, 5, 0, 0) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    NativeMover *mover = new NativeMover(nativeBatch, texture, n, maxX, maxY);
    scene->addChild(mover);
    mover->scheduleUpdate();
    texture->release();
    // The first pass sorts the batches and settles the GL state.
    stage.frame();
    glFinish();

    const auto setActive = [&](bool lua) {
        lua_pushboolean(L, lua);
        lua_setglobal(L, "active");
        mover->active = !lua;
        luaBatch->setVisible(lua);
        nativeBatch->setVisible(!lua);
    };
    double luaNs = 0, nativeNs = 0, finishNs = 0;
    bool first = true;
    for (auto _ : state) {
        setActive(true);
        const Clock::time_point l0 = Clock::now();
        stage.frame();
        const Clock::time_point l1 = Clock::now();
        glFinish();
        const Clock::time_point l2 = Clock::now();

        setActive(false);
        const Clock::time_point n0 = Clock::now();
        stage.frame();
        const Clock::time_point n1 = Clock::now();
        glFinish();

        if (first) {
            first = false;
            if (!sameplaces(luaBatch, nativeBatch)) {
                state.SkipWithError("the Lua and the C++ movers put the sprites in different places");
                break;
            }
        }
        const double l = std::chrono::duration<double, std::nano>(l1 - l0).count();
        luaNs += l;
        nativeNs += std::chrono::duration<double, std::nano>(n1 - n0).count();
        finishNs += std::chrono::duration<double, std::nano>(l2 - l1).count();
        state.SetIterationTime(l * 1e-9);
    }

    // The scene goes with the next case's replaceScene; the Lua side lets go of its step and its sprites.
    setActive(false);
    luaL_dostring(L, "CCDirector:sharedDirector():getScheduler():unscheduleScriptEntry(stepEntry); setup = nil");
    mover->unscheduleUpdate();

    lua_getglobal(L, "stepSeconds");
    const double luaStepNs = lua_tonumber(L, -1) * 1e9;
    lua_pop(L, 1);
    const double frames = static_cast<double>(state.iterations());
    state.counters["sprites"] = n;
    state.counters["lua_ms"] = luaNs / frames / 1e6;
    state.counters["native_ms"] = nativeNs / frames / 1e6;
    state.counters["finish_ms"] = finishNs / frames / 1e6;
    state.counters["ratio"] = nativeNs > 0 ? luaNs / nativeNs : 0.0;
    state.counters["lua_step_ms"] = luaStepNs / frames / 1e6;
    state.counters["native_step_ms"] = mover->stepNs / frames / 1e6;
    state.counters["step_ratio"] = mover->stepNs > 0 ? luaStepNs / mover->stepNs : 0.0;
}
// Arguments: sprites, and 1 for 26 x 37 pixels or 0 for 2 x 2.
BENCHMARK(BM_BouncingSprites)
    ->ArgNames({"sprites", "bunny"})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({20000, 1})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({20000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
