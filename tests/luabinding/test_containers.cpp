// Arrays, dictionaries and strings as scripts use them: unsigned indexes and the optional release flags,
// refusals of out-of-range indexes and nil objects, the dictionary's key dispatch and its extra key results,
// and the string object's conversions.
#include "LuaTestFixture.h"

#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"

using namespace tern2d;
using luatest::LuaTest;

namespace {

// These are globals, so later chunks in the same Lua state can call them. fails keeps the first
// line of an error, which is enough to see which function refused; failure keeps the whole text,
// including the argument details. The raw string passes \n through for Lua to interpret. For an
// empty array the loop in texts runs from 0 to -1, so not at all, and the result is an empty
// string.
const char *kHelpers = R"(
function fails(f, ...) local ok, err = pcall(f, ...) return ok and "no error" or (tostring(err):match("^[^\n]*")) end
function failure(f, ...) local ok, err = pcall(f, ...) return ok and "no error" or tostring(err) end
-- The texts of an array of strings, joined by commas.
function texts(array)
  local out = {}
  for i = 0, array:count() - 1 do out[#out + 1] = tolua.cast(array:objectAtIndex(i), "CCString"):getCString() end
  return table.concat(out, ",")
end
)";

class ContainerTest : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        // run returns the error text, or an empty string on success. A fatal failure in SetUp
        // makes googletest skip the test body, so no test runs without its helpers.
        ASSERT_EQ(run(kHelpers), "");
    }
};

TEST_F(ContainerTest, ArrayIndexesAndReleaseFlags)
{
    // Inserting at index 2 of two items appends. The string held starts at 2 references, from the
    // pool and retain(), and adding it makes 3. A nil flag counts as false: the object leaves the
    // array but the count stays 3, so the array's reference passes to the script. Adding makes 4,
    // and a default removal brings back 3. Adding again and removing with false leaves 4, so three
    // releases are due and the pool's reference remains. Replacing item 0 gives c,b,c, and the
    // exchange gives c,c,b.
    ASSERT_EQ(run(R"(
        local a, b, c = CCString:create("a"), CCString:create("b"), CCString:create("c")
        local array = CCArray:create()
        array:addObject(a); array:addObject(b)
        array:insertObject(c, 2)
        record(texts(array), array:count(), array:indexOfObject(c), array:indexOfObject(CCString:create("x")))
        -- A negative index reads as 0.
        record(array:objectAtIndex(-1) == a, array:objectAtIndex(3), array:lastObject() == c)
        local held = CCString:create("held") -- the pool holds one reference
        held:retain()
        array:addObject(held)
        record(held:retainCount())
        array:removeObject(held, nil)
        record(held:retainCount(), array:containsObject(held))
        array:addObject(held)
        array:removeObject(held)
        record(held:retainCount())
        array:addObject(held)
        array:removeLastObject(false)
        record(held:retainCount())
        -- Our retain and the two references the array handed over.
        held:release(); held:release(); held:release()
        array:replaceObjectAtIndex(0, c)
        array:exchangeObjectAtIndex(1, 2)
        record(texts(array))
        array:reverseObjects()
        record(texts(array), tolua.type(CCArray:createWithCapacity(-5)), CCArray:create():lastObject())
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"a,b,c 3 2 4294967295", "true nil true", "3", "3 false",
                                                   "3", "4", "c,c,b", "b,c,c CCArray nil"}));
}

// Indexes out of range and nil objects are refused without touching the array.
TEST_F(ContainerTest, ArrayRefusesBadIndexesAndNil)
{
    // Bad indexes and nil objects are ignored quietly; had one raised, run would return its text.
    // Index 4294967296 must not wrap to 0, or a would be removed. Inserting at 3 is refused
    // because the last valid position equals the count, 2. Both strings end with 2 references, the
    // pool's and the array's, so no refused call leaked or dropped one. A value of the wrong type
    // does raise, as does a class function called on an instance.
    ASSERT_EQ(run(R"(
        local a, b = CCString:create("a"), CCString:create("b")
        local array = CCArray:create()
        array:addObject(a); array:addObject(b)
        array:objectAtIndex(2)
        array:removeObjectAtIndex(2)
        array:removeObjectAtIndex(4294967296)
        array:exchangeObjectAtIndex(0, 7)
        array:fastRemoveObjectAtIndex(9)
        array:replaceObjectAtIndex(2, a)
        array:insertObject(a, 3)
        array:addObject(nil)
        array:insertObject(nil, 0)
        array:replaceObjectAtIndex(0, nil)
        array:addObjectsFromArray(nil)
        array:removeObjectsInArray(nil)
        array:exchangeObject(a, nil)
        record(texts(array), a:retainCount(), b:retainCount())
        record(CCArray:createWithObject(nil), CCArray:createWithArray(nil), array:isEqualToArray(nil))
        record(CCArray:createWithContentsOfFile(nil):count(), texts(CCArray:createWithObject(b)))
        record(fails(array.addObject, array, 5))
        record(fails(CCArray.createWithObject, array, a))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"a,b 2 2", "nil nil false", "0 b",
                                                   "error in function 'addObject'.",
                                                   "error in function 'createWithObject'."}));
}

TEST_F(ContainerTest, DictionaryKeysAndResults)
{
    // The first key fixes whether a dictionary takes strings or integers; before that, allKeys is
    // nil. String lookups return the key as a second result even when nothing is found, so
    // select("#") gives 2, while integer lookups return one value. Lua cuts a call to one value
    // unless it comes last in the list, which is why objectForKey("word") shows as "nil word" but
    // objectForKey("c") as plain nil. In named, b and the empty key make 2, and dropping b leaves
    // 1. Emptying the dictionary makes allKeys nil again.
    ASSERT_EQ(run(R"(
        local v1, v2 = CCString:create("one"), CCString:create("two")
        local named = CCDictionary:create()
        record(named:allKeys(), named:allKeysForObject(v1), named:count())
        record(named:setObject(v1, "a"))
        named:setObject(v2, "b")
        record(named:objectForKey("a") == v1, select(2, named:objectForKey("a")), select("#", named:objectForKey("zz")))
        record(named:valueForKey("b"):getCString(), select(2, named:valueForKey("b")))
        -- A missing key's value is an empty string object, typed read-only.
        local empty = named:valueForKey("none")
        record("[" .. empty:getCString() .. "]", tolua.type(empty))
        record(texts(named:allKeys()), texts(named:allKeysForObject(v2)), named:allKeysForObject(named):count())
        record(named:removeObjectForKey("a"), named:count())

        local numbered = CCDictionary:create()
        record(select("#", numbered:setObject(v1, 3)), select("#", numbered:objectForKey(3)))
        -- A numeric string addresses the integer key; 3.9 truncates to 3.
        numbered:setObject(v2, "12")
        record(numbered:objectForKey(12) == v2, numbered:objectForKey(3.9) == v1, numbered:count())
        local keys = numbered:allKeys()
        record(keys:count(), numbered:valueForKey(12):getCString())
        record(select("#", numbered:removeObjectForKey(12)), numbered:count())
        -- An integer dictionary refuses a string key (logged) and finds nothing under one.
        numbered:setObject(v2, "word")
        record(numbered:count(), numbered:objectForKey("word"))
        -- nil as a key is the empty string key; nil as an object is refused.
        named:setObject(v1, nil)
        named:setObject(nil, "c")
        record(named:objectForKey("") == v1, named:objectForKey("c"), named:count())
        local drop = CCArray:create()
        drop:addObject(CCString:create("b"))
        named:removeObjectsForKeys(drop)
        named:removeObjectsForKeys(nil)
        record(named:count())
        named:removeAllObjects()
        record(named:count(), named:allKeys())
        record(CCDictionary:createWithDictionary(nil), CCDictionary:createWithContentsOfFile(nil))
        local copy = CCDictionary:createWithDictionary(numbered)
        record(copy:count(), copy ~= numbered)
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "nil nil 0", "a", "true a 2", "two b", "[] const CCString", "a,b b 0", "a 1", "0 1",
                             "true true 2", "2 two", "0 1", "1 nil word", "true nil 2", "1", "0 nil", "nil nil",
                             "1 true"}));
}

// valueForKey's string goes through the tracked push: once the string dies, its userdata raises the self
// error instead of reading freed memory. Its read-only type refuses isEqual, the one non-const method.
TEST_F(ContainerTest, ValueForKeyIsTrackedAndReadOnly)
{
    CCDictionary *dictionary = new CCDictionary();
    // The string starts with one reference, setObject takes a second, and the release below leaves
    // the dictionary as sole owner. A string from create would also be held by the pool and would
    // outlive removeAllObjects.
    CCString *value = new CCString("kept");
    dictionary->setObject(value, "k");
    value->release();
    stack->pushCCObject(dictionary, "CCDictionary");
    lua_setglobal(L, "dictionary");
    // v is taken before the dictionary is emptied, so the last call goes through a handle whose
    // string has just been destroyed. The isEqual call uses failure because the check concerns the
    // argument line: the const type is refused for #1, which is self.
    ASSERT_EQ(run(R"(
        local v = dictionary:valueForKey("k")
        record(v:getCString(), v:length())
        record(failure(v.isEqual, v, v))
        dictionary:removeAllObjects()
        record(fails(v.getCString, v))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "kept 4",
                             "error in function 'isEqual'.\n     argument #1 is 'const CCString'; 'CCString' "
                             "expected.\n",
                             "invalid 'self' in function 'getCString'"}));
    // The script's name for the dictionary goes before the reference that keeps it alive.
    run("dictionary = nil");
    dictionary->release();
}

TEST_F(ContainerTest, StringConversionsAndData)
{
    // The file has to exist before the chunk runs, as the script opens it by its bare name.
    writeScript("words.txt", "from a file");
    // "-1" read as unsigned gives 4294967295, and as a boolean it is true, while "0" is false. The
    // raw string leaves \0 to Lua, so the data really is four bytes long, of which two are kept.
    // Length 1000 on "abc" gives "abc", and -1 gives an empty string instead of a huge read. Nil
    // data gives nil, but create(nil) gives an empty string object. Leaving out the length or
    // passing a table raises; the class is passed explicitly there because fails calls the
    // function without a colon.
    ASSERT_EQ(run(R"(
        local s = CCString:create("-1")
        record(s:intValue(), s:uintValue(), s:floatValue(), s:doubleValue(), s:boolValue(), s:length())
        record(CCString:create("0"):boolValue(), CCString:create("2.5"):floatValue(), CCString:create(42):getCString())
        record(CCString:create("same"):compare("same"), CCString:create("a"):compare("b") < 0)
        record(CCString:create("same"):isEqual(CCString:create("same")), CCString:create("a"):isEqual(nil))
        -- The text stops at the first zero byte; a length beyond the string reads no further than it.
        local data = CCString:createWithData("ab\0d", 4)
        record(data:getCString(), data:length())
        record(CCString:createWithData("abc", 1000):getCString(), CCString:createWithData("abcdef", 2):getCString())
        record(CCString:createWithData("abc", -1):length(), CCString:createWithData(nil, 3))
        record("[" .. CCString:create(nil):getCString() .. "]", select("#", CCString:create("x")))
        record(CCString:createWithContentsOfFile("words.txt"):getCString())
        record(CCString:createWithContentsOfFile("missing.txt"), CCString:createWithContentsOfFile(nil))
        record(fails(CCString.createWithData, CCString, "abc"))
        record(fails(CCString.createWithData, CCString, {}, 3))
    )"),
              "");
    EXPECT_EQ(records(),
              (std::vector<std::string>{"-1 4294967295 -1 -1 true 2", "false 2.5 42", "0 true", "true false",
                                        "ab 2", "abc ab", "0 nil", "[] 1", "from a file", "nil nil",
                                        "error in function 'createWithData'.",
                                        "error in function 'createWithData'."}));
}

} // namespace
