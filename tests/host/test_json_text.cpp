// Reading JSON from outside: every text that does not read, whatever the reason, is a refusal with a
// null value and a reason, never an exception; what does read is the value the text spells.
#include "text/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

namespace {

// The result holds depth arrays in 2 * depth bytes, the innermost one empty. Counting the
// outermost array as level 0, the deepest value sits at level depth - 1, so 257 is the largest
// depth that stays within 256 levels.
std::string nested(size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// Here the number 1 is the deepest value, one level below the innermost object, so it sits at
// level depth itself.
std::string nestedObjects(size_t depth)
{
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
}

} // namespace

TEST(JsonReadingTest, TextsThatDoNotReadAreRefusedWithAReason)
{
    host::JsonReading raisedCap;
    // 16 MiB lets the 10 MiB text past the length check, so the refusal has to come from the depth
    // limit instead.
    raisedCap.maxBytes = 16u << 20;
    struct Case
    {
        const char *what;
        std::string text;
        host::JsonReading how;
        const char *reason; // the start of the reason
    };
    // The 100,000-deep text is only 200,000 bytes, under the default cap, so depth is what refuses
    // it. The cut-short text has 9 characters, so column 10 is the place just after its end.
    const Case cases[] = {
        {"nested 100,000 deep", nested(100000), {}, "nested deeper than 256 levels"},
        {"one level past the limit", nested(258), {}, "nested deeper than 256 levels"},
        {"objects nested past the limit", nestedObjects(300), {}, "nested deeper than 256 levels"},
        {"10 MB of '['", std::string(10u << 20, '['), {}, "longer than 1048576 bytes"},
        // Past the length cap the parser itself meets the text, and its stack limit must hold.
        {"10 MB of '[' within a raised cap", std::string(10u << 20, '['), raisedCap, "nested deeper than 256 levels"},
        {"cut short", "{\"a\":[1,2", {}, "not JSON at Line 1, Column 10"},
        {"empty", "", {}, "not JSON"},
        {"text after the value", "{} x", {}, "not JSON"},
        {"a comment", "/* x */ {}", {}, "not JSON"},
    };
    for (const Case &c : cases) {
        Json::Value out(Json::objectValue);
        // Starting from a filled object shows that a refusal clears the caller's value rather than
        // leaving it alone.
        out["stale"] = 1;
        std::string reason;
        EXPECT_FALSE(host::readJson(c.text, out, c.how, &reason)) << c.what;
        EXPECT_TRUE(out.isNull()) << c.what << ": a refusal leaves nothing of the text behind";
        // rfind with position 0 matches only at the start, so this is a prefix test.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.what << ": " << reason;
    }
}

TEST(JsonReadingTest, DepthIsTheLevelOfTheDeepestValue)
{
    host::JsonReading shallow;
    // In [[[1]]] the arrays are levels 0 to 2 and the number is level 3, which is still allowed;
    // one more bracket puts it at 4.
    shallow.maxDepth = 3;
    Json::Value out;
    EXPECT_TRUE(host::readJson("[[[1]]]", out, shallow));
    EXPECT_EQ(out[0][0][0].asInt(), 1);
    EXPECT_TRUE(host::readJson("{\"a\":{\"b\":[{}]}}", out, shallow));
    EXPECT_FALSE(host::readJson("[[[[1]]]]", out, shallow));
    EXPECT_FALSE(host::readJson("{\"a\":{\"b\":[{\"c\":1}]}}", out, shallow));
    EXPECT_TRUE(host::readJson(nested(257), out)) << "the default limit itself reads";
}

TEST(JsonReadingTest, StrictAndLenientReadingsAndRepeatedNames)
{
    host::JsonReading lenient;
    lenient.strict = false;
    Json::Value out;
    ASSERT_TRUE(host::readJson("{\"a\":1 /* x */, \"b\":[2,],} trailing", out, lenient));
    EXPECT_EQ(out["a"].asInt(), 1);
    // The trailing comma adds no null element.
    EXPECT_EQ(out["b"].size(), 1u);
    EXPECT_FALSE(out["a"].hasComment(Json::commentAfterOnSameLine)) << "comments are not kept on values";

    ASSERT_TRUE(host::readJson("{\"a\":1,\"a\":2}", out));
    EXPECT_EQ(out["a"].asInt(), 2) << "the last of equal names counts";
    host::JsonReading unique;
    unique.rejectDuplicateKeys = true;
    EXPECT_FALSE(host::readJson("{\"a\":1,\"a\":2}", out, unique));

    EXPECT_FALSE(host::readJson(nullptr, 0, out));
    std::string reason = "untouched";
    EXPECT_FALSE(host::readJson("[1e99999]", out, host::JsonReading(), &reason));
    EXPECT_EQ(reason.find("99999"), std::string::npos) << "the reason never quotes the text: " << reason;
}
