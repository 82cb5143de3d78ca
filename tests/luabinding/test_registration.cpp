// The engine package's registration, call by call, against the listing in
// tests/fixtures/luabinding/tern2d_registration.txt, and what scripts then find in the global table.
#include "LuaTestFixture.h"
#include "RegistrationLog.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "actions/CCActionCatmullRom.h"
#include "tern2d_support/LuaTern2d.h"
#include "tolua/tolua_fast.h"

using namespace tern2d;
using luatest::LuaTest;
using luatest::RegistrationLog;

namespace {

const std::string kFixtures = std::string(VANTOR_FIXTURES_DIR) + "/luabinding/";

// The first difference of two listings, with the lines around it.
std::string firstDifference(const std::vector<std::string> &expected, const std::vector<std::string> &actual)
{
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    if (at == expected.size() && at == actual.size()) {
        return "";
    }
    std::string text = "first difference at listed line " + std::to_string(at + 1) + "\n";
    const size_t from = at >= 3 ? at - 3 : 0;
    for (size_t i = from; i < at + 3; ++i) {
        text += "  expected: " + (i < expected.size() ? expected[i] : "(end)") + "\n";
        text += "  recorded: " + (i < actual.size() ? actual[i] : "(end)") + "\n";
    }
    return text;
}

TEST(Tern2dRegistration, CallsMatchTheListingInOrder)
{
    const RegistrationLog log = RegistrationLog::record(tolua_Tern2d_open);
    EXPECT_EQ(log.shapeProblems(), std::vector<std::string>{});

    const std::vector<std::string> expected = luatest::readListing(kFixtures + "tern2d_registration.txt");
    ASSERT_FALSE(expected.empty());
    const std::vector<std::string> listing = log.listing(expected);
    EXPECT_EQ(firstDifference(expected, listing), "");

    const auto count = [&](const char *prefix) {
        return std::count_if(log.calls.begin(), log.calls.end(),
                             [&](const std::string &call) { return call.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("cclass "), 254);
    EXPECT_EQ(count("constant "), 478);
    EXPECT_EQ(count("module"), 1);
    EXPECT_EQ(count("beginmodule"), 255);
    EXPECT_EQ(count("endmodule"), 255);
    // The whole registration, the hand-written entries not among it.
    EXPECT_EQ(log.calls.size(), 3549u);
    EXPECT_EQ(count("open"), 1);
    EXPECT_EQ(count("usertype "), 264);
    EXPECT_EQ(count("function "), 1959);
    EXPECT_EQ(count("function .call"), 47);
    EXPECT_EQ(count("variable "), 81);
    EXPECT_EQ(count("array "), 1);
    // Global functions are those registered directly in the global module (nesting depth 1).
    int depth = 0;
    int global = 0;
    for (const std::string &call : log.calls) {
        if (call.rfind("beginmodule", 0) == 0) {
            ++depth;
        } else if (call == "endmodule") {
            --depth;
        } else if (call.rfind("function ", 0) == 0 && depth == 1) {
            ++global;
        }
    }
    EXPECT_EQ(global, 86);
}

TEST(Tern2dRegistration, UsertypesAreTheListedOnesOnceEach)
{
    const RegistrationLog log = RegistrationLog::record(tolua_Tern2d_open);
    const std::vector<std::string> names = luatest::readListing(kFixtures + "tern2d_usertypes.txt");
    const std::multiset<std::string> expected(names.begin(), names.end());
    EXPECT_EQ(expected.size(), 264u);
    EXPECT_EQ(log.usertypes(), expected);
}

using RegisteredApiTest = LuaTest;

// Each usertype has its read-only twin: a plain value passes the twin's check, a read-only value does not
// pass the plain one.
TEST_F(RegisteredApiTest, EveryUsertypeHasAReadOnlyTwin)
{
    // Fresh addresses for every push, so that no cached userdata is given another type.
    static char storage[2 * 264];
    int next = 0;
    for (const std::string &type : luatest::readListing(kFixtures + "tern2d_usertypes.txt")) {
        ASSERT_LT(next, 2 * 264);
        const std::string twin = "const " + type;
        tolua_Error err;
        tolua_pushusertype(L, &storage[next++], type.c_str());
        tolua_pushusertype(L, &storage[next++], twin.c_str());
        ASSERT_EQ(lua_type(L, -2), LUA_TUSERDATA) << type;
        ASSERT_EQ(lua_type(L, -1), LUA_TUSERDATA) << type;
        // The runtime's checks take absolute indices.
        const int plain = lua_gettop(L) - 1;
        const int readOnly = lua_gettop(L);
        EXPECT_TRUE(tolua_isusertype(L, plain, twin.c_str(), 0, &err)) << type;
        EXPECT_TRUE(tolua_isusertype(L, plain, type.c_str(), 0, &err)) << type;
        // The runtime's own check may leave values behind here (see the next test).
        EXPECT_FALSE(tolua_isusertype(L, readOnly, type.c_str(), 0, &err)) << type;
        lua_settop(L, 0);
    }
}

// The check the bindings make leaves the stack as it found it, also where the runtime's own does not:
// refusing a read-only value of a type without a class table.
TEST_F(RegisteredApiTest, RefusedReadOnlyClasslessValueLeavesTheStackAlone)
{
    static char program[2];
    tolua_pushusertype(L, &program[0], "const CCGLProgram");
    tolua_pushusertype(L, &program[1], "CCGLProgram");
    tolua_Error err;
    EXPECT_FALSE(tolua_isusertype_cached(L, 1, "CCGLProgram", 0, &err));
    EXPECT_EQ(err.type, std::string("CCGLProgram"));
    EXPECT_TRUE(tolua_isusertype_cached(L, 2, "const CCGLProgram", 0, &err));
    EXPECT_EQ(lua_gettop(L), 2);
    lua_settop(L, 0);
}

// Every usertype without a class table (scripts only hold its values and hand them back): the bindings' check
// refuses each kind of wrong value for it with the error naming the asked type, accepts its own values, and
// leaves the stack as it found it either way.
TEST_F(RegisteredApiTest, ClasslessTypesRefuseWrongValuesAndLeaveTheStackAlone)
{
    std::vector<std::string> classless;
    for (const std::string &type : luatest::readListing(kFixtures + "tern2d_usertypes.txt")) {
        lua_getglobal(L, type.c_str());
        if (!lua_istable(L, -1)) {
            classless.push_back(type);
        }
        lua_pop(L, 1);
    }
    // The `usertype` lines of the package, among them the point list and the tile.
    ASSERT_GE(classless.size(), 10u);
    ASSERT_NE(std::find(classless.begin(), classless.end(), "std::vector<CCPoint*>"), classless.end());

    // Fresh addresses for every push, so that no cached userdata is given another type.
    static char storage[512];
    int next = 0;
    const auto pushValue = [&](const std::string &type) {
        ASSERT_LT(next, 510);
        tolua_pushusertype(L, &storage[next++], type.c_str());
    };
    for (size_t i = 0; i < classless.size(); ++i) {
        const std::string &type = classless[i];
        const std::string &another = classless[(i + 1) % classless.size()];
        // The type names are the cache's keys by address: one stable string each.
        const char *name = type.c_str();
        struct Wrong
        {
            const char *what;
            std::function<void()> push;
        } wrongs[] = {
            {"read-only twin", [&] { pushValue("const " + type); }},
            {"another classless type", [&] { pushValue(another); }},
            {"engine object", [&] { tolua_pushusertype(L, &storage[511], "CCNode"); }},
            {"class table", [&] { lua_getglobal(L, "CCPointArray"); }},
            {"plain table", [&] { lua_newtable(L); }},
            {"light userdata", [&] { lua_pushlightuserdata(L, &storage[510]); }},
            {"bare userdata", [&] { lua_newuserdata(L, sizeof(void *)); }},
            {"number", [&] { lua_pushnumber(L, 1); }},
        };
        for (const Wrong &wrong : wrongs) {
            lua_pushinteger(L, 7); // something below the value that must stay put
            wrong.push();
            tolua_Error err;
            EXPECT_FALSE(tolua_isusertype_cached(L, 2, name, 0, &err)) << type << ": " << wrong.what;
            EXPECT_EQ(err.type, type) << wrong.what;
            EXPECT_EQ(err.index, 2) << wrong.what;
            EXPECT_EQ(lua_gettop(L), 2) << type << ": " << wrong.what;
            // Asked twice: a remembered answer must not turn a refusal into an acceptance.
            EXPECT_FALSE(tolua_isusertype_cached(L, 2, name, 0, &err)) << type << ": " << wrong.what;
            EXPECT_EQ(lua_tointeger(L, 1), 7);
            lua_settop(L, 0);
        }
        pushValue(type);
        tolua_Error err;
        EXPECT_TRUE(tolua_isusertype_cached(L, 1, name, 0, &err)) << type;
        EXPECT_EQ(lua_gettop(L), 1) << type;
        lua_settop(L, 0);
    }
}

TEST_F(RegisteredApiTest, GlobalTableHoldsTheClassesAndConstants)
{
    ASSERT_EQ(run(R"(
        local registry = debug.getregistry()
        local classes, constants = 0, 0
        for name, value in pairs(_G) do
          if type(value) == "table" and registry[name] == value then classes = classes + 1 end
          if type(value) == "number" then constants = constants + 1 end
        end
        -- A class table with no entries: nothing but the runtime's own keys.
        local entries = {}
        for key in pairs(CCEvent) do
          if not key:find("^__") and not key:find("^%.") and not key:find("^tolua_") then
            entries[#entries + 1] = key
          end
        end
        record(classes, constants, getmetatable(CCEvent) == CCObject, #entries)
    )"),
              "");
    // The engine's 254 classes and 442 constants, and the widget and animation package's 45 and 95.
    EXPECT_EQ(records(), std::vector<std::string>{"299 537 true 0"});
}

// Each class table holds exactly the functions its listing names, beside the runtime's own keys (metamethods,
// the collector), plus the hand-written entries the script runtime adds; everything else a script finds
// on a class comes from its base chain.
TEST_F(RegisteredApiTest, ClassTablesHoldExactlyTheirListedFunctions)
{
    std::map<std::string, std::set<std::string>> listed;
    std::string current;
    for (const std::string &line : luatest::readListing(kFixtures + "tern2d_registration.txt")) {
        if (line.rfind("class ", 0) == 0) {
            current = line.substr(6, line.find(' ', 6) - 6);
            listed[current];
        } else if (line.rfind("  function ", 0) == 0 && !current.empty()) {
            listed[current].insert(line.substr(11, line.find(' ', 11) - 11));
        } else if (line.rfind("  ", 0) != 0) {
            current.clear();
        }
    }
    ASSERT_EQ(listed.size(), 254u);
    const std::map<std::string, std::set<std::string>> handWritten = {
        {"CCLens3D", {"setPosition"}},
        {"CCRipple3D", {"setPosition"}},
        {"CCTwirl", {"setPosition"}},
        {"CCScrollView", {"setDelegate", "registerScriptHandler"}},
        {"CCTableView", {"setDelegate", "setDataSource", "create", "registerScriptHandler"}},
        {"CCTableViewCell", {"new"}},
    };
    for (const auto &[name, functions] : listed) {
        std::set<std::string> expected = functions;
        if (handWritten.count(name)) {
            expected.insert(handWritten.at(name).begin(), handWritten.at(name).end());
        }
        std::set<std::string> found;
        lua_getglobal(L, name.c_str());
        ASSERT_TRUE(lua_istable(L, -1)) << name;
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
                const std::string key = lua_tostring(L, -2);
                if (key.rfind("__", 0) != 0 && key != ".collector") {
                    found.insert(key);
                }
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        EXPECT_EQ(found, expected) << name;
    }
}

TEST_F(RegisteredApiTest, ConstantsHaveTheirValues)
{
    struct Case
    {
        const char *expression;
        const char *value;
    } cases[] = {
        {"GL_ONE_MINUS_SRC_ALPHA", "771"},
        {"GL_TEXTURE_2D", "3553"},
        {"GL_TEXTURE31", "34015"},
        {"GL_INVALID_FRAMEBUFFER_OPERATION", "1286"},
        {"GL_BLEND_EQUATION == GL_BLEND_EQUATION_RGB and GL_BLEND_EQUATION", "32777"},
        {"string.format('%d', kCCTMXTileHorizontalFlag)", "2147483648"},
        {"kCCFlipedAll == kCCTMXTileHorizontalFlag + kCCTMXTileVerticalFlag + kCCTMXTileDiagonalFlag",
         "true"},
        {"kCCDirectorProjectionDefault == kCCDirectorProjection3D", "true"},
        {"kCCTransitionOrientationUpOver == kCCTransitionOrientationLeftOver", "true"},
        {"CCTableView.kTableCellTouched", "2"},
        {"CCScrollView.kScrollViewZoom", "1"},
        {"CCImage.kAlignCenter", "51"},
        {"rawget(_G, 'kTableCellTouched') == nil and rawget(_G, 'kScrollViewZoom') == nil "
         "and rawget(_G, 'kAlignCenter') == nil",
         "true"},
        {"kCCMenuHandlerPriority", "-128"},
        {"kTexture2DPixelFormat_RGBA4444", "6"},
        {"CCControlButtonMarginLR", "8"},
    };
    for (const Case &c : cases) {
        records().clear();
        ASSERT_EQ(run(std::string("record(") + c.expression + ")"), "") << c.expression;
        EXPECT_EQ(records(), std::vector<std::string>{c.value}) << c.expression;
    }
}

// The first blend factors are registered before the OpenGL block and again inside it.
TEST(Tern2dRegistration, BlendFactorsHoldTheirValueBeforeAndAfterTheOpenGLBlock)
{
    const RegistrationLog log = RegistrationLog::record(tolua_Tern2d_open);
    std::vector<size_t> positions;
    for (size_t i = 0; i < log.calls.size(); ++i) {
        if (log.calls[i].rfind("constant GL_ONE_MINUS_SRC_ALPHA ", 0) == 0) {
            EXPECT_EQ(log.calls[i], "constant GL_ONE_MINUS_SRC_ALPHA 771");
            positions.push_back(i);
        }
    }
    ASSERT_EQ(positions.size(), 2u);
    const auto glBlockStart =
        std::find(log.calls.begin(), log.calls.end(), "constant GL_DEPTH_BUFFER_BIT 256") - log.calls.begin();
    EXPECT_LT(positions[0], static_cast<size_t>(glBlockStart));
    EXPECT_GT(positions[1], static_cast<size_t>(glBlockStart));
}

TEST_F(RegisteredApiTest, LayerGradientLooksNamesUpThroughItsBases)
{
    ASSERT_EQ(run(R"(
        local chain = {}
        local class = CCLayerGradient
        while class do
          for name, value in pairs(_G) do
            if value == class then chain[#chain + 1] = name end
          end
          class = getmetatable(class)
        end
        record(table.concat(chain, " "))
        -- Marks from the root down; each lookup finds the nearest one, then that one is removed.
        local levels = { "CCObject", "CCNode", "CCLayer", "CCLayerRGBA", "CCLayerColor" }
        for _, name in ipairs(levels) do _G[name].levelMark = name end
        local found = {}
        for i = #levels, 1, -1 do
          found[#found + 1] = CCLayerGradient.levelMark
          rawset(_G[levels[i]], "levelMark", nil)
        end
        record(table.concat(found, " "), CCLayerGradient.levelMark)
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "CCLayerGradient CCLayerColor CCLayerRGBA CCLayer CCNode CCObject",
                             "CCLayerColor CCLayerRGBA CCLayer CCNode CCObject nil"}));
}

// A point array is an object, not a node: scripts see it with the base CCObject.
TEST_F(RegisteredApiTest, PointArrayIsNoNode)
{
    CCPointArray *points = CCPointArray::create(2);
    stack->pushCCObject(points, "CCPointArray");
    lua_setglobal(L, "points");
    ASSERT_EQ(run("record(getmetatable(CCPointArray) == CCObject, points.addChild, points.getTag, "
                  "type(points.retainCount))"),
              "");
    EXPECT_EQ(records(), std::vector<std::string>{"true nil nil function"});
    const std::string error = run("CCNode:create():addChild(points)");
    EXPECT_NE(error.find("error in function 'addChild'.\n     argument #2 is 'CCPointArray'; 'CCNode' expected."),
              std::string::npos)
        << error;
}

TEST_F(RegisteredApiTest, ClasslessValuesOfferNothingAndClassesWithoutCallRefuseIt)
{
    static char program;
    tolua_pushusertype(L, &program, "CCGLProgram");
    lua_setglobal(L, "program");
    ASSERT_EQ(run("record(tolua.type(program), program.use, program.x, rawget(_G, 'CCGLProgram'))"), "");
    EXPECT_EQ(records(), std::vector<std::string>{"CCGLProgram nil nil nil"});
    EXPECT_NE(run("program:use()").find("attempt to call method 'use' (a nil value)"), std::string::npos);
    EXPECT_NE(run("CCNode()").find("Attempt to call a non-callable object."), std::string::npos);
}

} // namespace
