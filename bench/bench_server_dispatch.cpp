// One frame of server traffic: 1,000 typical messages (a name and six arguments, about 80 bytes each)
// sent by the loopback game server, then the game manager's update that reads, cuts, unscrambles and
// decodes them and runs each as a Lua call. Baseline in the same process and Lua state: luaL_loadstring
// and lua_pcall of the same 1,000 call texts. The ratio of the two times is the dispatch overhead, the
// check of each message's function (its name, then its code's script file) included.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GameManager.h"
#include "GameServerStandIn.h"
#include "LuaVM.h"
#include "TcpGameServer.h"
#include "cocoa/CCAutoreleasePool.h"
#include "fs/AppPaths.h"
#include "script_support/CCScriptSupport.h"
#include "tern2d_support/CCLuaEngine.h"

using gameserver::BuildFrame;
using gameserver::BuildPayload;
using gameserver::Token;

namespace {

const int kMessages = 1000;

const char *const kHandler = R"(
received = 0
function OnRoleUpdate(id, name, level, guild, rank, status)
    received = received + 1
    last = name
end
)";

std::string payload(int i)
{
    return BuildPayload({Token::String("OnRoleUpdate"), Token::Number(8, 100000000u + static_cast<unsigned>(i)),
                         Token::String("PlayerName" + std::to_string(i % 100)), Token::Number(4, 300),
                         Token::String("GuildOfTheNorthernLights"), Token::Number(2, 17),
                         Token::String("status_ok_ready")});
}

class Fixture
{
public:
    Fixture()
    {
        tern2d::CCPoolManager::sharedPoolManager()->push();
        engine = tern2d::CCLuaEngine::defaultEngine();
        tern2d::CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        Singleton<ScriptVM>::GetSingleton().setLuaState(L);
        // As at launch: the runtime's names are recorded before the game's script defines its handler, and
        // that script is a file of the bundle, loaded by require.
        Singleton<ScriptVM>::GetSingleton().snapshotRuntimeGlobals();
        char pattern[] = "/tmp/vantor-bench-dispatch-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            root = pattern;
            host::AppPaths::set(root + "/bundle", root + "/home");
            std::filesystem::create_directories(root + "/bundle/res/scripts");
            std::ofstream(root + "/bundle/res/scripts/handler.lua") << kHandler;
            luaL_dostring(L, "require 'res/scripts/handler'");
        }
        lua_settop(L, 0);

        for (int i = 0; i < kMessages; ++i) {
            std::string plain = payload(i);
            batch += BuildFrame(plain);
            std::string scrambled = BuildFrame(plain).substr(2);
            std::string text;
            CTcpGameServer::PayloadToLuaCall(scrambled, text);
            texts.push_back(text);
        }
        server.Start();
        GameManager &gm = GameManager::GetSingleton();
        gm.setServerData("127.0.0.1", server.Port());
        // A handler the check refused would leave the frame loop waiting for ever.
        callable = Singleton<ScriptVM>::GetSingleton().checkScriptFunction("OnRoleUpdate") ==
                   ScriptVM::NameCheck::ScriptFunction;
        connected = gm.connectServer() && server.WaitForClient();
    }
    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    int received()
    {
        lua_getglobal(L, "received");
        int n = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return n;
    }
    void resetReceived()
    {
        lua_pushinteger(L, 0);
        lua_setglobal(L, "received");
    }

    tern2d::CCLuaEngine *engine = nullptr;
    lua_State *L = nullptr;
    gameserver::GameServerStandIn server;
    std::string batch;               // the 1,000 frames as sent
    std::vector<std::string> texts;  // the same messages as Lua call texts
    std::string root; // the bundle and home of the run
    bool callable = false;
    bool connected = false;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ServerDispatchFrame(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.callable) {
        state.SkipWithError("the handler is not callable from the server");
        return;
    }
    if (!f.connected) {
        state.SkipWithError("no link to the loopback game server");
        return;
    }
    GameManager &gm = GameManager::GetSingleton();
    for (auto _ : state) {
        state.PauseTiming();
        f.resetReceived();
        f.server.SendRaw(f.batch);
        std::this_thread::sleep_for(std::chrono::milliseconds(3)); // the bytes reach the client's socket
        state.ResumeTiming();
        while (f.received() < kMessages) {
            gm.update(1.0f / 30);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_ServerDispatchFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadAndCallBaseline(benchmark::State &state)
{
    Fixture &f = fixture();
    lua_State *L = f.L;
    for (auto _ : state) {
        state.PauseTiming();
        f.resetReceived();
        state.ResumeTiming();
        for (const std::string &text : f.texts) {
            if (luaL_loadstring(L, text.c_str()) == 0) {
                lua_pcall(L, 0, 0, 0);
            }
            lua_settop(L, 0);
        }
    }
    if (f.received() != kMessages) {
        state.SkipWithError("the call texts did not all run");
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_LoadAndCallBaseline)->Unit(benchmark::kMicrosecond);

// The two halves of the frame apart, to show where a change in the ratio comes from: turning the 1,000
// received payloads into call texts, and running the texts through the script VM.
void BM_DecodeOnly(benchmark::State &state)
{
    std::vector<std::string> scrambled;
    for (int i = 0; i < kMessages; ++i) {
        scrambled.push_back(BuildFrame(payload(i)).substr(2));
    }
    std::string text;
    for (auto _ : state) {
        for (const std::string &s : scrambled) {
            std::string copy = s;
            CTcpGameServer::PayloadToLuaCall(copy, text);
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMicrosecond);

void BM_CallStringOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    ScriptVM &vm = Singleton<ScriptVM>::GetSingleton();
    for (auto _ : state) {
        for (const std::string &text : f.texts) {
            vm.callString(text.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_CallStringOnly)->Unit(benchmark::kMicrosecond);

} // namespace
