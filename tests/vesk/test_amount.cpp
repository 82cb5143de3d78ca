// Exact amounts: prices read from texts and JSON numbers into whole fen, and the texts printed from
// them; the 32-bit integer reading of status fields.
#include "Common/TZMGAmount.h"
#include "Common/TZMGScalarText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Each row goes through fromJson once, and the fen count and both printed texts are checked on
// that one amount, so a failure shows whether the reading or the printing went wrong.
TEST(Amount, ReadsAndPrintsExactly)
{
    const struct
    {
        // A Json::Value lets one table mix strings, doubles, integers, booleans, null and objects;
        // the last three kinds read as zero.
        Json::Value price;
        // Hundredths of a yuan. Values too large for the type stop at its maximum instead of
        // wrapping, as "1e400" does.
        int64_t fen;
        const char *twoDecimals;
        // Rounded from the fen, not cut: 680 gives "7". The sign outlives rounding to zero, so -50
        // fen prints "-0".
        const char *wholeYuan;
    } cases[] = {
        {"6", 600, "6.00", "6"},
        {"12.5", 1250, "12.50", "12"},
        {6.8, 680, "6.80", "7"},
        {"6.5", 650, "6.50", "6"}, // halves go to the even yuan
        {"7.5", 750, "7.50", "8"},
        {"1000000.01", 100000001, "1000000.01", "1000000"},
        {1000000.01, 100000001, "1000000.01", "1000000"},
        {0.1 + 0.2, 30, "0.30", "0"}, // 0.30000000000000004: the sub-fen tail rounds away
        {"abc", 0, "0.00", "0"},
        {Json::Value(), 0, "0.00", "0"},
        {true, 0, "0.00", "0"},
        {Json::Value(Json::objectValue), 0, "0.00", "0"},
        {"  12.5元", 1250, "12.50", "12"}, // the leading number, as the platform reads one
        {"+3", 300, "3.00", "3"},
        {"-0.5", -50, "-0.50", "-0"},
        {".5", 50, "0.50", "0"},
        {"5.", 500, "5.00", "5"},
        {"1e2", 10000, "100.00", "100"},
        {"1e", 100, "1.00", "1"},
        {"2.5e-1", 25, "0.25", "0"},
        {"0.125", 12, "0.12", "0"}, // sub-fen halves to even as well
        {"0.135", 14, "0.14", "0"},
        {"0.1250001", 13, "0.13", "0"},
        {"00012.000", 1200, "12.00", "12"},
        {6, 600, "6.00", "6"},
        {Json::Value::UInt64(10), 1000, "10.00", "10"},
        {"1e400", std::numeric_limits<int64_t>::max(), "92233720368547758.07", "92233720368547758"},
        {"1e-400", 0, "0.00", "0"},
        {"99999999999999999999999", std::numeric_limits<int64_t>::max(), "92233720368547758.07", "92233720368547758"},
    };
    for (const auto &c : cases) {
        // Names the failing row by its input.
        SCOPED_TRACE(c.price.toStyledString());
        const TZMGAmount amount = TZMGAmount::fromJson(c.price);
        EXPECT_EQ(amount.fen(), c.fen);
        EXPECT_EQ(amount.twoDecimalText(), c.twoDecimals);
        EXPECT_EQ(amount.wholeYuanText(), c.wholeYuan);
    }
    EXPECT_EQ("￥" + TZMGAmount::fromJson(6.8).wholeYuanText(), "￥7");
    EXPECT_EQ(TZMGAmount::fromText("6.5").truncatedYuan(), 6);
    // Truncation goes toward zero; a floor would give -7.
    EXPECT_EQ(TZMGAmount::fromText("-6.5").truncatedYuan(), -6);
    EXPECT_EQ(TZMGAmount::fromText("6").plainText(), "6");
    // Trailing zeros go, so 50 fen prints one decimal, and 600 fen prints no point at all.
    EXPECT_EQ(TZMGAmount::fromText("0.50").plainText(), "0.5");
    EXPECT_EQ(TZMGAmount::fromText("12.34").plainText(), "12.34");
    // The minimum has no positive counterpart in 64 bits, so printing must not rely on negating it
    // as int64_t.
    EXPECT_EQ(TZMGAmount::fromFen(std::numeric_limits<int64_t>::min()).twoDecimalText(), "-92233720368547758.08");
}

TEST(Amount, ScalarTextsAndIntegers)
{
    // The fewest digits that read back as the same double; seventeen digits would print
    // 6.7999999999999998.
    EXPECT_EQ(vesk::shortestNumberText(6.8), "6.8");
    EXPECT_EQ(vesk::scalarText(Json::Value(1000000.01)), vesk::Text("1000000.01"));
    EXPECT_EQ(vesk::scalarText(Json::Value(42)), vesk::Text("42"));
    EXPECT_EQ(vesk::scalarText(Json::Value(false)), vesk::Text("false"));
    // Null and containers yield no text at all, which callers can tell apart from an empty one.
    EXPECT_EQ(vesk::scalarText(Json::Value()), std::nullopt);
    EXPECT_EQ(vesk::scalarText(Json::Value(Json::arrayValue)), std::nullopt);

    const struct
    {
        Json::Value value;
        // Fractions drop toward zero and out-of-range numbers clamp: 1e12 gives 2147483647. Unlike
        // in an amount, true counts as 1.
        int32_t expected;
    } cases[] = {
        {2, 2},          {"3", 3},       {" 4x", 4},        {"abc", 0},          {3.9, 3},
        {-3.9, -3},      {true, 1},      {Json::Value(), 0}, {1e12, 2147483647}, {"-99999999999", -2147483648},
        {Json::Value(Json::objectValue), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vesk::int32Value(c.value), c.expected) << c.value.toStyledString();
}

} // namespace
