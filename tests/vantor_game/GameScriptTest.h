// A Lua state as start-up leaves it for the entry script: the engine's bindings, the game's classes
// (tolua__open) and the game manager published as the global GameManager, with its shader programs built
// in the headless GL context. `record(...)` reports values to the test.
#pragma once

#include <string>
#include <vector>

#include "GameManager.h"
#include "support/HeadlessDirector.h"
#include "tern2d_support/CCLuaEngine.h"

class GameScriptTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `code`; "" when it ran, else the error text.
    std::string run(const std::string &code);
    // Lines recorded by `record(...)` (arguments through tostring, joined by spaces), emptied.
    std::vector<std::string> takeRecords();
    // Sets the global `name` to the engine object through the tracked push.
    void setObject(const char *name, tern2d::CCObject *object, const char *type);
    // Sets the global `name` to a plain value of the Lua type.
    void setValue(const char *name, void *value, const char *type);

    GameManager &gm = GameManager::GetSingleton();
    tern2d::CCLuaStack *stack = nullptr;
    lua_State *L = nullptr;
};
