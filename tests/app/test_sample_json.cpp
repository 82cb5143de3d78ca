// The sample's JSON reader (sample/res/scripts/json.lua) in a plain Lua state: the price-list texts the
// platform hands the scripts, and texts that are not JSON, which give nil and a reason instead of an error.
extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

#include <gtest/gtest.h>

#include <string>

namespace {

class SampleJsonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        const std::string load = std::string("json = dofile('") + VANTOR_SAMPLE_DIR + "/res/scripts/json.lua')";
        ASSERT_EQ(luaL_dostring(L, load.c_str()), 0) << lua_tostring(L, -1);
    }
    void TearDown() override { lua_close(L); }

    // Runs `chunk` and answers the text it returns, or the error.
    std::string run(const std::string &chunk)
    {
        if (luaL_dostring(L, chunk.c_str()) != 0)
            return std::string("error: ") + lua_tostring(L, -1);
        const char *text = lua_tostring(L, -1);
        const std::string answer = text ? text : "(not a text)";
        lua_settop(L, 0);
        return answer;
    }

    lua_State *L = nullptr;
};

TEST_F(SampleJsonTest, ReadsThePriceListAndTheTextsItWrites)
{
    const std::string list =
        R"([{"productId":"gems300","productName":"300 gems","amount":30.0,"discount":0.1,"priceName":"\u00a527.00"},)"
        R"( {"productId":"x\"y","tags":[true,false,null],"n":-1.5e2,"s":"\ud83d\ude00 \\ \/ \n"}])";
    const std::string chunk = "local l = json.decode([=[" + list + "]=])\n"
                              "return table.concat({#l, l[1].productId, l[1].amount, l[1].discount, l[1].priceName,"
                              " l[2].productId, tostring(l[2].tags[1]), tostring(l[2].tags[2]), tostring(l[2].tags[3]),"
                              " l[2].n, l[2].s}, '|')";
    EXPECT_EQ(run(chunk), "2|gems300|30|0.1|\xc2\xa5" "27.00|x\"y|true|false|null|-150|\xf0\x9f\x98\x80 \\ / \n");
    // What the scripts send goes back as it was.
    EXPECT_EQ(run("return json.decode('{\"productId\":' .. json.quote('a\"b\\\\c\\n') .. '}').productId"), "a\"b\\c\n");
}

TEST_F(SampleJsonTest, TextsThatAreNotJsonGiveNilAndWhy)
{
    const char *const broken[] = {
        "",          "[",          "[1,]",      "{\"a\"}",   "{\"a\":1,}", "{a:1}",   "[1 2]",     "\"open",
        "tru",       "[1]x",       "\"\\q\"",   "\"\\u12\"", "-",          "[\"a\x01\"]", "{\"a\":[}", "nul",
    };
    for (const char *text : broken) {
        const std::string chunk = std::string("local v, why = json.decode([=[") + text +
                                  "]=]) return tostring(v) .. ' ' .. tostring(why)";
        const std::string answer = run(chunk);
        EXPECT_EQ(answer.rfind("nil ", 0), 0u) << text << " -> " << answer;
        EXPECT_NE(answer.find("at byte"), std::string::npos) << text << " -> " << answer;
    }
    EXPECT_EQ(run("local v, why = json.decode(nil) return tostring(v) .. ' ' .. why"), "nil not a text");
}

} // namespace
