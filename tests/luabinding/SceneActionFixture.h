// A running scene with a node on the headless surface, the director stepped by a manual clock: the fixture of
// the action tests.
#pragma once

#include "DirectorLuaTest.h"
#include "LuaTestFixture.h"

#include <GLES2/gl2.h>

#include <memory>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCAutoreleasePool.h"
#include "gl/GLSurface.h"
#include "image/PngFile.h"
#include "support/HeadlessGL.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "layers_scenes_transitions_nodes/CCTransition.h"
#include "platform/CCTime.h"
#include "sprite_nodes/CCAnimation.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTextureCache.h"

namespace luatest {

using namespace tern2d;

// fails keeps the first line of an error and failure the whole message; both answer "no error"
// when the call succeeds. n rounds by floor(x * 1000 + 0.5) / 1000, so 2.4996 prints as 2.5.
inline const char *kHelpers = R"(
function fails(f, ...) local ok, err = pcall(f, ...) return ok and "no error" or (tostring(err):match("^[^\n]*")) end
function failure(f, ...) local ok, err = pcall(f, ...) return ok and "no error" or tostring(err) end
function n(x) local v = math.floor(x * 1000 + 0.5) / 1000 if v == 0 then v = 0 end return string.format("%g", v) end
function pos(node) return n(node:getPositionX()) .. "," .. n(node:getPositionY()) end
)";

class SceneActionTest : public LuaTest
{
protected:
    void SetUp() override
    {
        director = startHeadlessDirector(surface, clock);
        ASSERT_NE(director, nullptr);
        LuaTest::SetUp();
        ASSERT_EQ(run(kHelpers), "");
        scene = CCScene::create();
        director->runWithScene(scene);
        // A frame of zero seconds lets the director take up the scene before a test runs, without
        // advancing the clock.
        frame(0);
        stack->pushCCObject(scene, "CCScene");
        lua_setglobal(L, "scene");
        ASSERT_EQ(run("node = CCNode:create(); scene:addChild(node)"), "");
    }
    void TearDown() override
    {
        // Globals are dropped and collected while the director and the surface still exist.
        run("scene, node = nil, nil; collectgarbage('collect')");
        LuaTest::TearDown();
        CCDirector::sharedDirector()->end();
        // end requests the shutdown and the following mainLoop carries it out, so both calls are
        // needed.
        CCDirector::sharedDirector()->mainLoop();
        CCTextureCache::purgeSharedTextureCache();
        CCShaderCache::purgeSharedShaderCache();
        // The clock is a member and dies with the fixture, so the time source is cleared here. The
        // surface goes last because the caches hold GL objects of its context.
        CCTime::setTimeSource(nullptr);
        surface.reset();
    }

    // Frames of `dt` seconds until `seconds` have passed (one frame when seconds is 0).
    void frame(double dt)
    {
        clock.advance(dt);
        director->mainLoop();
    }
    void run_for(double seconds, double dt = 0.1)
    {
        // The 1e-9 margin absorbs rounding: ten additions of 0.1 reach 0.9999999999999999, which
        // would otherwise add an eleventh frame to one second. The last step is not shortened, so
        // run_for(0.25) takes three frames, 0.3 seconds.
        for (double t = 0; t < seconds - 1e-9; t += dt) {
            frame(dt);
        }
    }

    // The surface's whole colour buffer, top row first.
    host::RgbaImage capture() const { return testsupport::captureSurface(*surface); }

    std::unique_ptr<host::GLSurface> surface;
    CCManualTimeSource clock;
    CCDirector *director = nullptr;
    CCScene *scene = nullptr;
};

} // namespace luatest
