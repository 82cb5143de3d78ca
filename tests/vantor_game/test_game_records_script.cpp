// The server and product records as scripts see them: typed read-only-looking values that still read and
// assign every field, texts cut to their width, number and text conversions, the assignment and self
// errors, and product records that stay valid while later price lists are read.
#include "GameScriptTest.h"

#include <cstring>

#include "support/PlatformCallBackFake.h"

namespace {

using RecordScriptTest = GameScriptTest;

// Runs Lua chunks against product and server records and checks both what the scripts see and what
// lands in the native structs. Product records come from price list text given to a platform fake,
// which selectArea reads into the game manager's list. That list outlives a single test, so
// indexes are taken relative to its current count. A server record is a native local handed to Lua
// by pointer. Values pass from record() in the script to takeRecords(), while run() returns the
// error text, empty on success.
TEST_F(RecordScriptTest, ProductsFromSelectAreaReadAndAssignInPlace)
{
    testsupport::PlatformCallBackFake fake;
    fake.setText("getProductConfigs",
                 R"([{"productName":"gems","priceName":"6 yuan","productId":"p.6"},)"
                 R"({"productName":"coins","priceName":"1 yuan","productId":"p.1","priceType":3}])");
    // The count before the read is the index of the first new record, because selectArea appends
    // to whatever earlier tests left in the list.
    const int first = gm.getProductNum();
    ASSERT_EQ(run("first = " + std::to_string(first) + R"(
        GameManager:selectArea(2)
        local p = GameManager:getProductAt(first)
        record(GameManager:getProductNum() - first, tolua.type(p))
        record(p.productName, p.priceName, p.productId, p.priceType, GameManager:getProductAt(first + 1).priceType)
        -- Two values of one record see each other's writes, and so does the game manager.
        local again = GameManager:getProductAt(first)
        again.priceType = "7"
        p.productId = 42
        record(p.priceType, again.productId)
        local long = string.rep("x", 300)
        p.productName = long
        record(#again.productName, again.productName == long:sub(1, 255))
    )"),
              "");
    // The first entry has no priceType and reads 1, while the second reads its given 3. The
    // 300-character name is cut to 255.
    EXPECT_EQ(takeRecords(), (std::vector<std::string>{"2 const sProductData", "gems 6 yuan p.6 1 3", "7 42",
                                                       "255 true"}));
    const sProductData *native = gm.getProductAt(first);
    EXPECT_EQ(native->priceType, 7);
    EXPECT_STREQ(native->productId, "42");
    EXPECT_EQ(std::strlen(native->productName), 255u);
    EXPECT_EQ(fake.log(), (std::vector<std::string>{"onAreaSelected(2)", "getProductConfigs()"}));
}

TEST_F(RecordScriptTest, WrongTypesRaiseTheAssignmentErrorAndLeaveTheField)
{
    testsupport::PlatformCallBackFake fake;
    fake.setText("getProductConfigs", R"([{"productName":"gems","priceName":"6 yuan","productId":"p.6"}])");
    // p is a global because later run() calls are separate chunks, where a local would be gone.
    ASSERT_EQ(run("GameManager:selectArea(1) p = GameManager:getProductAt(GameManager:getProductNum() - 1)"), "");
    // 'x' is refused because it does not convert to a number; a numeric text such as "7" is
    // accepted for the same field.
    for (const char *assignment : {"p.priceName = {}", "p.priceName = true", "p.priceName = GameManager",
                                   "p.priceType = 'x'", "p.priceType = {}"}) {
        const std::string error = run(assignment);
        EXPECT_NE(error.find("invalid type in variable assignment."), std::string::npos) << assignment << ": " << error;
    }
    // After five refused assignments both fields still hold their first values. Nil is no error
    // for a text field: it empties it.
    ASSERT_EQ(run("record(p.priceName, p.priceType) p.priceName = nil record(p.priceName == '')"), "");
    EXPECT_EQ(takeRecords(), (std::vector<std::string>{"6 yuan 1", "true"}));

    // A nil self, through the class's accessors.
    for (const char *access : {"sProductData['.get'].productId(nil)", "sProductData['.set'].productId(nil, 'a')"}) {
        // Indexing nil would fail in Lua itself, so the accessor functions are called directly to
        // reach the binding's own self check.
        const std::string error = run(access);
        EXPECT_NE(error.find("invalid 'self' in accessing variable 'productId'"), std::string::npos)
            << access << ": " << error;
    }
}

// The list keeps its records where they are when it grows, so a record held over a later selectArea
// still reads its own values.
TEST_F(RecordScriptTest, AHeldProductStaysValidAcrossAnotherSelectArea)
{
    testsupport::PlatformCallBackFake fake;
    fake.setText("getProductConfigs", R"([{"productName":"held","priceName":"1","productId":"h"}])");
    ASSERT_EQ(run("GameManager:selectArea(1) held = GameManager:getProductAt(GameManager:getProductNum() - 1)"), "");
    std::string many = "[";
    // The two later selectArea calls each read these 600 entries, enough growth to move records
    // kept in one contiguous block. The first entry gets no leading comma, which keeps the array
    // well formed.
    for (int i = 0; i < 600; ++i) {
        many += std::string(i ? "," : "") + R"({"productName":"n)" + std::to_string(i) + R"(","productId":"x"})";
    }
    fake.setText("getProductConfigs", many + "]");
    ASSERT_EQ(run("GameManager:selectArea(2) GameManager:selectArea(3) held.priceType = 9 "
                  "record(held.productName, held.productId, held.priceType)"),
              "");
    EXPECT_EQ(takeRecords(), std::vector<std::string>{"held h 9"});
}

TEST_F(RecordScriptTest, ServerRecordFieldsConvertAndCut)
{
    ServerData server;
    server.port = 5;
    std::strcpy(server.name, "old");
    // The script's value points at the local struct, so script writes can be checked natively
    // below.
    setValue("s", &server, "const ServerData");
    // Numbers become text in text fields (12 gives "12"), numeric text becomes a number in port,
    // and 2.9 loses its fraction in tag. The long texts stop at 63 and 127 characters, leaving the
    // last byte of each array for the terminator.
    ASSERT_EQ(run(R"(
        s.name = 12
        record(s.name, s.port)
        s.port = "80"
        s.id, s.tag, s.loadStatus, s.displayOrder, s.status = -1, 2.9, 3, 4, 5
        s.ip = 10
        record(s.port, s.id, s.tag, s.ip)
        s.ip = nil
        s.name = nil
        record(s.ip == "", s.name == "")
        s.available = string.rep("a", 100)
        s.name = string.rep("n", 200)
        record(#s.available, #s.name)
    )"),
              "");
    EXPECT_EQ(takeRecords(), (std::vector<std::string>{"12 5", "80 -1 2 10", "true true", "63 127"}));
    EXPECT_EQ(server.available[63], '\0');
    EXPECT_EQ(server.name[127], '\0');
    EXPECT_EQ(server.status, 5);

    const std::string error = run("s.port = 'x'");
    EXPECT_NE(error.find("invalid type in variable assignment."), std::string::npos) << error;
    const std::string ipError = run("s.ip = {}");
    EXPECT_NE(ipError.find("invalid type in variable assignment."), std::string::npos) << ipError;
    EXPECT_EQ(server.port, 80);
    EXPECT_EQ(server.ip, "");

    // A shorter text after a longer one leaves no bytes of the old one behind.
    ASSERT_EQ(run("s.name = 'ab'"), "");
    // The name held 127 letters before, so a write that stopped at its terminator would leave an
    // 'n' from index 3 on.
    for (size_t i = 2; i < sizeof server.name; ++i) {
        ASSERT_EQ(server.name[i], '\0') << i;
    }
    // The struct dies with this test, so the global pointing at it is cleared first.
    lua_pushnil(L);
    lua_setglobal(L, "s");
}

} // namespace
