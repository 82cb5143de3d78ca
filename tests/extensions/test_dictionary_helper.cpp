// Typed reads of editor JSON: defaults for absent, null and mistyped members, index rules, number
// conversions; and nothing a document holds makes a lookup assert.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "Studio/Json/DictionaryHelper.h"

using namespace tern2d::extension;

namespace {

// Parses one JSON document that holds a member for each case of interest and reads it through the
// shared helper, comparing the results with defaults chosen to differ from what the document
// holds. Each test gets a freshly parsed document and fetches the helper in SetUp, and TearDown
// purges it so that no instance carries over. Lookups that find nothing yield a null value instead
// of failing, so the result of one lookup can be passed straight to the next.
class DictionaryHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.Parse(R"({
            "one": 1, "nul": null, "three": 3, "tenth": 0.1, "yes": true, "no": false,
            "text": "hello", "empty": "", "list": [1.5, null, "x", {"k": 2}, [7]],
            "obj": {"inner": 4}, "dup": 1, "dup": 2,
            "frac": 2.9, "negfrac": -2.9, "exp": 1e2, "big": 3000000000, "small": -3000000000,
            "huge": 1e300, "maxint": 2147483647, "minint": -2147483648, "u64": 18446744073709551615
        })");
        // A fatal failure here makes the framework skip the test body, so no test runs on a
        // half-read document or with the helper still null.
        ASSERT_FALSE(doc.HasParseError());
        helper = DictionaryHelper::shareHelper();
    }
    void TearDown() override { DictionaryHelper::purgeDictionaryHelper(); }

    rapidjson::Document doc;
    DictionaryHelper *helper = nullptr;
};

TEST_F(DictionaryHelperTest, SharedInstanceIsMadeOnceAndPurgeChangesNoResult)
{
    EXPECT_EQ(DictionaryHelper::shareHelper(), helper);
    EXPECT_EQ(helper->getIntValue_json(doc, "three"), 3);
    DictionaryHelper::purgeDictionaryHelper();
    DictionaryHelper::purgeDictionaryHelper(); // a second purge is harmless
    // The instance is fetched again instead of going through the helper field, whose pointer was
    // taken before the purges. The document belongs to the fixture, so purging leaves it readable.
    EXPECT_EQ(DictionaryHelper::shareHelper()->getIntValue_json(doc, "three"), 3);
}

TEST_F(DictionaryHelperTest, BooleansAreTrueOnlyForJsonTrue)
{
    EXPECT_TRUE(helper->getBooleanValue_json(doc, "yes"));
    // The default is the opposite of the expected answer here, which proves that the result came
    // from the member and not from the fallback.
    EXPECT_FALSE(helper->getBooleanValue_json(doc, "no", true));
    // Any other non-null member is false, whatever the default; null and absent give the default.
    EXPECT_FALSE(helper->getBooleanValue_json(doc, "one", true));
    EXPECT_FALSE(helper->getBooleanValue_json(doc, "text", true));
    EXPECT_FALSE(helper->getBooleanValue_json(doc, "obj", true));
    EXPECT_TRUE(helper->getBooleanValue_json(doc, "nul", true));
    EXPECT_TRUE(helper->getBooleanValue_json(doc, "absent", true));
}

TEST_F(DictionaryHelperTest, NullMemberExistsButReadsAsDefault)
{
    // Existence by key asks only whether the member is there, whatever its value. A true answer
    // therefore does not promise that a getter will return anything but its default.
    EXPECT_TRUE(helper->checkObjectExist_json(doc, "nul"));
    EXPECT_FALSE(helper->checkObjectExist_json(doc, "absent"));
    EXPECT_EQ(helper->getIntValue_json(doc, "nul", 42), 42);
    EXPECT_EQ(helper->getFloatValue_json(doc, "nul", 4.5f), 4.5f);
    EXPECT_STREQ(helper->getStringValue_json(doc, "nul", "def"), "def");
    EXPECT_EQ(helper->getArrayCount_json(doc, "nul", 9), 9);
    EXPECT_TRUE(helper->getSubDictionary_json(doc, "nul").IsNull());
    EXPECT_TRUE(helper->getSubDictionary_json(doc, "absent").IsNull());
}

TEST_F(DictionaryHelperTest, IndexExistsOnlyInsideAnArray)
{
    // The list has five elements, so 0 and 4 are the outermost valid indexes and -1 and 5 the
    // nearest invalid ones. The literal 0 selects the index overload, because an exact int match
    // is preferred to a null pointer conversion.
    const rapidjson::Value &list = helper->getSubDictionary_json(doc, "list");
    EXPECT_TRUE(helper->checkObjectExist_json(list, 0));
    EXPECT_TRUE(helper->checkObjectExist_json(list, 4));
    EXPECT_FALSE(helper->checkObjectExist_json(list, -1));
    EXPECT_FALSE(helper->checkObjectExist_json(list, 5));
    EXPECT_FALSE(helper->checkObjectExist_json(doc, 0)); // an object
    EXPECT_FALSE(helper->checkObjectExist_json(helper->getSubDictionary_json(doc, "one"), 0));
    // Without a key or index the question is about the value itself: it exists unless it is null,
    // which is also what an absent member comes back as.
    EXPECT_TRUE(helper->checkObjectExist_json(list));
    EXPECT_FALSE(helper->checkObjectExist_json(helper->getSubDictionary_json(doc, "absent")));
}

TEST_F(DictionaryHelperTest, NumbersToFloatGoThroughDouble)
{
    EXPECT_EQ(helper->getFloatValue_json(doc, "three"), 3.0f);
    // Exact equality holds because the double nearest to 0.1 narrows to the same float as the
    // literal 0.1f.
    EXPECT_EQ(helper->getFloatValue_json(doc, "tenth"), 0.1f);
    EXPECT_EQ(helper->getFloatValue_json(doc, "big"), 3000000000.0f);
    EXPECT_EQ(helper->getFloatValue_json(doc, "u64"), 18446744073709551615.0f);
    // A number no float can hold reads as absent rather than as an infinity.
    EXPECT_EQ(helper->getFloatValue_json(doc, "huge", 7.0f), 7.0f);
    EXPECT_EQ(helper->getFloatValueFromArray_json(doc, "list", 0), 1.5f);
}

TEST_F(DictionaryHelperTest, IntegersTruncateTowardZeroInsideIntRange)
{
    // The default, -5, equals none of the converted values, so it marks a refused one without
    // doubt. Fractions are cut toward zero, 2.9 to 2 and -2.9 to -2, and 1e2 is accepted although
    // it is written as a floating number. Both int limits are still read, while 3000000000 is past
    // INT_MAX and gives the default instead of wrapping.
    struct Case
    {
        const char *key;
        int expected;
    } cases[] = {
        {"three", 3},   {"frac", 2},      {"negfrac", -2},      {"exp", 100}, {"maxint", INT_MAX},
        {"minint", INT_MIN}, {"big", -5}, {"small", -5}, {"u64", -5}, {"huge", -5},
        {"text", -5},   {"yes", -5},      {"obj", -5},          {"list", -5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(helper->getIntValue_json(doc, c.key, -5), c.expected) << c.key;
    }
}

TEST_F(DictionaryHelperTest, MistypedMembersGiveTheDefault)
{
    EXPECT_EQ(helper->getFloatValue_json(doc, "text", 1.25f), 1.25f);
    EXPECT_EQ(helper->getFloatValue_json(doc, "yes", 1.25f), 1.25f);
    EXPECT_STREQ(helper->getStringValue_json(doc, "one", "def"), "def");
    EXPECT_STREQ(helper->getStringValue_json(doc, "obj", "def"), "def");
    // With no default passed, a string getter returns a null pointer, so callers that leave it out
    // must check before using the text.
    EXPECT_EQ(helper->getStringValue_json(doc, "one"), nullptr);
    EXPECT_EQ(helper->getArrayCount_json(doc, "obj", 3), 3);
    EXPECT_EQ(helper->getArrayCount_json(doc, "text", 3), 3);
    EXPECT_STREQ(helper->getStringValue_json(doc, "text"), "hello");
    EXPECT_STREQ(helper->getStringValue_json(doc, "empty", "def"), "");
    EXPECT_EQ(helper->getArrayCount_json(doc, "list"), 5);
}

TEST_F(DictionaryHelperTest, LookupsInValuesThatAreNotObjectsFindNothing)
{
    const rapidjson::Value &list = helper->getSubDictionary_json(doc, "list");
    const rapidjson::Value &number = helper->getSubDictionary_json(doc, "one");
    // RapidJSON asserts when a member is looked up in a value that is not an object, so the type
    // has to be checked before the key is used. An array and a number stand for the two ways to
    // get this wrong.
    for (const rapidjson::Value *v : {&list, &number}) {
        EXPECT_FALSE(helper->checkObjectExist_json(*v, "k"));
        EXPECT_EQ(helper->getIntValue_json(*v, "k", 8), 8);
        EXPECT_TRUE(helper->getSubDictionary_json(*v, "k").IsNull());
        EXPECT_TRUE(helper->getSubDictionary_json(*v, "k", 0).IsNull());
    }
    // A null key finds nothing either.
    EXPECT_FALSE(helper->checkObjectExist_json(doc, static_cast<const char *>(nullptr)));
    EXPECT_EQ(helper->getIntValue_json(doc, nullptr, 8), 8);
}

// A failed parse leaves the document null, and callers may pass it on without checking for the
// error. The null test has to come before the key is touched, as the first lookup passes a null
// key as well.
TEST_F(DictionaryHelperTest, NullValueGivesDefaultWithoutLookingAtTheKey)
{
    rapidjson::Document broken;
    broken.Parse("{ not json");
    ASSERT_TRUE(broken.HasParseError());
    const rapidjson::Value &root = broken;
    ASSERT_TRUE(root.IsNull());
    EXPECT_STREQ(helper->getStringValue_json(root, nullptr, "def"), "def");
    EXPECT_STREQ(helper->getStringValue_json(root, "text", "def"), "def");
    EXPECT_EQ(helper->getIntValue_json(root, "three", 6), 6);
    EXPECT_EQ(helper->getFloatValueFromArray_json(root, "list", 0, 2.0f), 2.0f);
    EXPECT_FALSE(helper->checkObjectExist_json(root));
    EXPECT_FALSE(helper->checkObjectExist_json(root, "text"));
}

// RapidJSON keeps both members of a repeated name and searches from the front, so the 1 is found
// and the later 2 is never reached.
TEST_F(DictionaryHelperTest, FirstOfRepeatedMembersIsRead)
{
    EXPECT_EQ(helper->getIntValue_json(doc, "dup"), 1);
    EXPECT_EQ(helper->getSubDictionary_json(doc, "dup").GetInt(), 1);
}

TEST_F(DictionaryHelperTest, ArrayGettersTakeDefaultsForNullMistypedAndOutsideElements)
{
    EXPECT_EQ(helper->getFloatValueFromArray_json(doc, "list", 1, 9.0f), 9.0f); // null element
    EXPECT_EQ(helper->getFloatValueFromArray_json(doc, "list", 2, 9.0f), 9.0f); // string element
    EXPECT_EQ(helper->getFloatValueFromArray_json(doc, "list", 5, 9.0f), 9.0f);
    // RapidJSON indexes are unsigned, so -1 would turn into a huge index; negative values must be
    // refused before the conversion.
    EXPECT_EQ(helper->getFloatValueFromArray_json(doc, "list", -1, 9.0f), 9.0f);
    EXPECT_EQ(helper->getFloatValueFromArray_json(doc, "obj", 0, 9.0f), 9.0f);
    EXPECT_STREQ(helper->getStringValueFromArray_json(doc, "list", 2, "d"), "x");
    EXPECT_STREQ(helper->getStringValueFromArray_json(doc, "list", 1, "d"), "d");
    EXPECT_STREQ(helper->getStringValueFromArray_json(doc, "list", 0, "d"), "d");
    // The largest int checks that the bounds test compares the index directly, without arithmetic
    // on it that could overflow.
    EXPECT_STREQ(helper->getStringValueFromArray_json(doc, "list", INT_MAX, "d"), "d");

    // Element 3 is the object {"k": 2}. The result refers into the document, so it is usable only
    // while the document lives and stays unchanged.
    const rapidjson::Value &inner = helper->getDictionaryFromArray_json(doc, "list", 3);
    EXPECT_EQ(helper->getIntValue_json(inner, "k"), 2);
    EXPECT_TRUE(helper->getDictionaryFromArray_json(doc, "list", 9).IsNull());
    EXPECT_TRUE(helper->getDictionaryFromArray_json(doc, "text", 0).IsNull());
    // A key followed by an index goes two levels down in one call: element 4 of the list is the
    // array [7], whose size is 1.
    EXPECT_EQ(helper->getSubDictionary_json(doc, "list", 4).Size(), 1u);
    const rapidjson::Value &list = helper->getSubDictionary_json(doc, "list");
    EXPECT_EQ(helper->getSubDictionary_json(list, 0).GetDouble(), 1.5);
    EXPECT_TRUE(helper->getSubDictionary_json(list, -1).IsNull());
    // The root is an object, so even index 0 finds nothing; members are never reached by position.
    EXPECT_TRUE(helper->getSubDictionary_json(doc, 0).IsNull());
}

} // namespace
