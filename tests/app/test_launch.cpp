// The launch as the entry script sees it: the game's bindings and the published game manager, the search
// paths, descrambling by the marker file, the server from the command line, and the game manager ticking
// even after a failing entry script.
#include "CCDirector.h"
#include "GameManager.h"
#include "GameServerStandIn.h"
#include "LaunchTestSupport.h"
#include "Runner.h"
#include "fs/AppPaths.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSprite.h"
#include "support/PlatformCallBackFake.h"
#include "tern2d_support/CCLuaEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace launchtest;
using tern2d::CCFileUtils;

namespace {

// Whether the class's instances look their methods up through the fast Lua lookup rather than the
// binding runtime's C handler.
bool hasFastLookup(const char *type)
{
    lua_State *L = tern2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    const int top = lua_gettop(L);
    luaL_getmetatable(L, type);
    bool fast = false;
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "__index");
        lua_rawget(L, -2);
        fast = lua_isfunction(L, -1) && !lua_iscfunction(L, -1);
    }
    lua_settop(L, top);
    return fast;
}

// The file search paths as the first frame finds them.
std::vector<std::string> searchPathsAtFirstFrame(const Options &options)
{
    std::vector<std::string> paths;
    EXPECT_EQ(runVantor(options,
                        [&](VantorFrame &) {
                            paths = CCFileUtils::sharedFileUtils()->getSearchPaths();
                            return false;
                        }),
              0);
    return paths;
}

std::string scrambled(std::string bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ CCFileUtils::sKey[i & 15]);
    return bytes;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(Launch, EntryScriptFindsTheGameManagerItsProgramsAndTheGameBindings)
{
    GameManager &game = GameManager::GetSingleton();
    std::vector<std::string> seen;
    bool grey = false;
    bool gameClassesFast = false;
    ASSERT_EQ(runVantor(headlessRun(fixtureBundle("launch")),
                        [&](VantorFrame &) {
                            for (const char *name : {"seenType", "seenLuaType", "seenExtension", "seenRemoveSelf"})
                                seen.push_back(luaGlobal(name));
                            auto *sprite = static_cast<tern2d::CCSprite *>(luaGlobalObject("graySprite", "CCSprite"));
                            grey = sprite != nullptr && game.getGrayProgram() != nullptr &&
                                   sprite->getShaderProgram() == game.getGrayProgram();
                            gameClassesFast = hasFastLookup("KeyAnimNode") && hasFastLookup("CCRemoveSelf") &&
                                              hasFastLookup("CCSprite");
                            return false;
                        }),
              0);
    EXPECT_EQ(seen, (std::vector<std::string>{"userdata", "GameManager", "table", "table"}));
    EXPECT_TRUE(grey) << "setGray in the entry script used the grey program";
    EXPECT_TRUE(gameClassesFast) << "the fast method lookup covers the classes registered at launch";
    EXPECT_EQ(game.getGrayProgram(), nullptr) << "the programs go with the GL context";
}

TEST(Launch, DocumentsComeFirstAndAgainAfterTheBundle)
{
    const Options options = headlessRun(fixtureBundle("launch"));
    // The bundle is the file reader's default root, the empty entry.
    const std::string documents = options.homeDir + "/Documents/";
    EXPECT_EQ(searchPathsAtFirstFrame(options), (std::vector<std::string>{documents, "", documents}));
}

TEST(Launch, AnEmptyWritableDirectoryLeavesTheSearchPathsInOrder)
{
    testsupport::PlatformCallBackFake platform;
    platform.setText("getResPath", "");
    // The empty entry appended early is the bundle root itself; nothing is put in front.
    EXPECT_EQ(searchPathsAtFirstFrame(headlessRun(fixtureBundle("launch"))), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(platform.count("getResPath"), 2u);
    EXPECT_EQ(platform.count("InstallCrashHandler"), 1u);
}

TEST(Launch, AScrambledTableLoadsOnlyWhenTheMarkerFileIsThere)
{
    for (const bool marked : {true, false}) {
        const std::string bundle = copyOfFixtureBundle("tables", marked ? "tables-marked" : "tables-unmarked");
        ASSERT_TRUE(writeFile(bundle + "/res/data/items.csv", scrambled("id,name\n1,sword\n2,shield\n")));
        if (marked) {
            // Scripts are read through the same switch, so a marked bundle carries its entry script scrambled.
            ASSERT_TRUE(writeFile(bundle + "/res/nd", ""));
            ASSERT_TRUE(writeFile(bundle + "/res/scripts/start.lua", scrambled(readFile(bundle + "/res/scripts/start.lua"))));
        }
        std::string cell;
        bool descrambling = false;
        ASSERT_EQ(runVantor(headlessRun(bundle),
                            [&](VantorFrame &) {
                                cell = luaGlobal("tableCell");
                                descrambling = tern2d::CCDirector::sharedDirector()->isNeedEncrypt();
                                return false;
                            }),
                  0);
        EXPECT_EQ(descrambling, marked);
        if (marked)
            EXPECT_EQ(cell, "sword");
        else
            EXPECT_NE(cell, "sword");
    }
    tern2d::CCDirector::sharedDirector()->setNeedEncrypt(false);
}

TEST(Launch, AFailingEntryScriptStillGetsTheUpdateScheduled)
{
    GameManager &game = GameManager::GetSingleton();
    std::string before;
    std::string after;
    ASSERT_EQ(runVantor(headlessRun(fixtureBundle("raising")),
                        [&](VantorFrame &frame) {
                            if (frame.drawn() == 1) {
                                before = luaGlobal("loginSeen");
                                // Queued calls run in the game manager's next update.
                                game.requestLogin("r7", "name", "sign");
                                return true;
                            }
                            after = luaGlobal("loginSeen");
                            return false;
                        }),
              0);
    EXPECT_EQ(before, "<none>");
    EXPECT_EQ(after, "r7");
}

TEST(Launch, TheServerOfTheCommandLineIsSetBeforeTheEntryScript)
{
    gameserver::GameServerStandIn server;
    ASSERT_TRUE(server.Start());
    Options options = headlessRun(fixtureBundle("server"), 2);
    options.serverHost = "127.0.0.1";
    options.serverPort = server.Port();
    ASSERT_EQ(runVantor(options), 0);
    ASSERT_TRUE(server.WaitForReceived(1));
    EXPECT_EQ(server.Received(), std::vector<std::string>{"hello"});
    EXPECT_EQ(GameManager::GetSingleton().isConnected(), false) << "the link closes with the game";
}

// The runtime's names are recorded at launch, after the last binding and before the entry script: a
// hostile server reaches neither the libraries nor the engine's and the game's bindings, nor the runtime's
// Lua code, its error hook or a function a script made from a string, wherever the game keeps them; it
// still reaches the game's functions in every script file: the entry script, a required module (here the
// documents' patched copy of it) and a script run by path.
TEST(Launch, AServerMessageCallsOnlyAFunctionOfTheGamesScripts)
{
    gameserver::GameServerStandIn server;
    ASSERT_TRUE(server.Start());
    Options options = headlessRun(fixtureBundle("hostile_server"));
    options.serverHost = "127.0.0.1";
    options.serverPort = server.Port();
    ASSERT_TRUE(writeFile(options.homeDir + "/Documents/res/scripts/lobby.lua",
                          "Lobby = {} function Lobby.onEnter(text) lobbyText = 'patched ' .. text end"));
    const std::string touched = options.homeDir + "/touched";
    using gameserver::Token;
    const char *const runtime = "it names the script runtime";
    const char *const reserved = "a segment of it begins with two underscores";
    const std::vector<std::pair<std::string, const char *>> refused = {
        {"os.execute", runtime},
        {"GameManager.disConnect", runtime},
        {"CCDirector.sharedDirector", runtime},
        {"UI.Sprite.__index", reserved},
        {"__G__TRACKBACK__", reserved},
        {"Made.fn", "its code is not from a game script file"},
    };
    std::string greeting, lobbyText, tally, madeText;
    bool sent = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    testing::internal::CaptureStdout();
    const int status = runVantor(options, [&](VantorFrame &) {
        // The entry script's greeting goes out with a frame's update; then the server talks.
        if (!sent && !server.Received().empty()) {
            sent = true;
            for (const auto &r : refused) {
                const std::string text = r.first == "os.execute" ? "touch " + touched : "server text";
                EXPECT_TRUE(server.SendCall({Token::String(r.first), Token::String(text)}));
            }
            EXPECT_TRUE(server.SendCall({Token::String("Lobby.onEnter"), Token::String("in")}));
            EXPECT_TRUE(server.SendCall({Token::String("Tally.add"), Token::Number(2, 3)}));
            EXPECT_TRUE(server.SendCall({Token::String("Net.onGreeting"), Token::String("hi")}));
        }
        greeting = luaGlobal("greeting");
        lobbyText = luaGlobal("lobbyText");
        tally = luaGlobal("tally");
        madeText = luaGlobal("madeText");
        return greeting == "<none>" && std::chrono::steady_clock::now() < deadline;
    });
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(greeting, "hi");
    EXPECT_EQ(lobbyText, "patched in") << "the documents' copy of the module runs";
    EXPECT_EQ(tally, "3");
    EXPECT_EQ(madeText, "<none>");
    std::ifstream file(touched);
    EXPECT_FALSE(file.good()) << "the shell ran";
    for (const auto &r : refused) {
        const std::string line = "refused a server call of " + r.first + ": " + r.second;
        size_t lines = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << line << "\n" << log;
    }
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("server text"), std::string::npos) << log;
}
