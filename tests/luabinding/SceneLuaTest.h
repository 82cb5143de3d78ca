// A director Lua test with a running scene (the global `scene`), the call helpers, and small helpers for the
// widget package's binding tests.
#pragma once

#include "DirectorLuaTest.h"

#include <string>
#include <vector>

#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCScene.h"

namespace luatest {

class SceneLuaTest : public DirectorLuaTest
{
protected:
    void SetUp() override
    {
        DirectorLuaTest::SetUp();
        ASSERT_EQ(run(kCallHelpers), "");
        scene = tern2d::CCScene::create();
        director->runWithScene(scene);
        frame();
        stack->pushCCObject(scene, "CCScene");
        lua_setglobal(L, "scene");
    }
    void TearDown() override
    {
        run("scene = nil");
        DirectorLuaTest::TearDown();
    }
    // Runs `code`, which must succeed, and answers its records.
    std::vector<std::string> lines(const std::string &code)
    {
        records().clear();
        EXPECT_EQ(run(code), "");
        return records();
    }
    void setGlobalString(const char *global, const std::string &text)
    {
        lua_pushstring(L, text.c_str());
        lua_setglobal(L, global);
    }
    // The end of a frame: the autorelease pool lets go of what it holds.
    static void nextFrame()
    {
        tern2d::CCPoolManager::sharedPoolManager()->pop();
        tern2d::CCPoolManager::sharedPoolManager()->push();
    }

    tern2d::CCScene *scene = nullptr;
};

} // namespace luatest
