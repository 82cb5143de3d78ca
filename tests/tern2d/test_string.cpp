// CCString number conversions, formatting and equality, and the boxed values.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "fs/AppPaths.h"
#include "platform/CCFileUtils.h"

using namespace tern2d;

namespace {

// Gives each test one fresh autorelease pool, which the objects made by the create functions need.
class StringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops any pool an earlier test left behind, so that the reference counts checked below
        // depend on this test's pool alone.
        CCPoolManager::purgePoolManager();
        CCPoolManager::sharedPoolManager()->push();
    }
    void TearDown() override { CCPoolManager::purgePoolManager(); }
};

// One text and what each of the four numeric conversions must make of it.
struct NumberCase
{
    const char *text;
    int intValue;
    unsigned int uintValue;
    float floatValue;
    double doubleValue;
};

} // namespace

TEST_F(StringTest, NumberConversionsFollowTheCLibraryParsers)
{
    // Parsing stops at the first character that does not fit, so "1e3" is 1 as an integer but 1000
    // as a floating-point number. Negative texts wrap in the unsigned result: -7 gives 4294967296
    // - 7 = 4294967289.
    const NumberCase cases[] = {
        {"", 0, 0u, 0.0f, 0.0},
        {"12abc", 12, 12u, 12.0f, 12.0},
        {"abc", 0, 0u, 0.0f, 0.0},
        {"3.9", 3, 3u, 3.9f, 3.9},
        {"  -7 apples", -7, 4294967289u, -7.0f, -7.0},
        {"+5", 5, 5u, 5.0f, 5.0},
        {"-1", -1, 4294967295u, -1.0f, -1.0},
        // unsigned texts above INT_MAX come back whole through uintValue
        {"4294967295", -1, 4294967295u, 4294967295.0f, 4294967295.0},
        {"2147483648", INT_MIN, 2147483648u, 2147483648.0f, 2147483648.0},
        {"1e3", 1, 1u, 1000.0f, 1000.0},
        {"-0.25", 0, 0u, -0.25f, -0.25},
    };
    for (const NumberCase &c : cases) {
        CCString s(c.text);
        EXPECT_EQ(c.intValue, s.intValue()) << c.text;
        EXPECT_EQ(c.uintValue, s.uintValue()) << c.text;
        // The comparison allows for rounding. A float cannot hold 4294967295 exactly; the expected
        // constant rounds to 4294967296.
        EXPECT_FLOAT_EQ(c.floatValue, s.floatValue()) << c.text;
        EXPECT_DOUBLE_EQ(c.doubleValue, s.doubleValue()) << c.text;
    }
}

TEST_F(StringTest, BoolValueIsFalseOnlyForEmptyZeroAndFalse)
{
    for (const char *text : {"", "0", "false"}) {
        EXPECT_FALSE(CCString(text).boolValue()) << '"' << text << '"';
    }
    // The text is compared exactly: no case folding ("False"), no number parsing ("00", "0.0") and
    // no trimming (" 0", "false ").
    for (const char *text : {"1", "true", "False", "FALSE", "00", "no", " 0", "0.0", "false "}) {
        EXPECT_TRUE(CCString(text).boolValue()) << '"' << text << '"';
    }
}

TEST_F(StringTest, LengthCountsBytesAndEmptyTextIsValid)
{
    CCString empty("");
    EXPECT_EQ(0u, empty.length());
    EXPECT_STREQ("", empty.getCString());
    // A null pointer is accepted and gives the empty text. The cast selects the constructor that
    // takes a C string.
    EXPECT_STREQ("", CCString(static_cast<const char *>(nullptr)).getCString());
    EXPECT_EQ(6u, CCString("\xe4\xb8\xad\xe6\x96\x87").length()); // two CJK characters, three bytes each
}

TEST_F(StringTest, CompareIsByteWise)
{
    CCString s("abc");
    EXPECT_EQ(0, s.compare("abc"));
    // Only the sign of the result is checked, not its size.
    EXPECT_LT(s.compare("abd"), 0);
    EXPECT_GT(s.compare("ab"), 0);
    // Null compares like an empty text: less than "abc" and equal to "".
    EXPECT_GT(s.compare(nullptr), 0);
    EXPECT_EQ(0, CCString("").compare(nullptr));
}

TEST_F(StringTest, IsEqualComparesTextOfStringsOnly)
{
    CCString a("same"), b("same"), c("other"), prefix("sam");
    CCInteger number(5);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_FALSE(a.isEqual(&prefix));
    // An object of another class is unequal whatever its value.
    EXPECT_FALSE(a.isEqual(&number));
    EXPECT_FALSE(a.isEqual(nullptr));
    // bytes after a zero byte count too
    CCString withZero(std::string("a\0b", 3)), withOtherZero(std::string("a\0c", 3)), justA("a");
    // The explicit length of 3 keeps the zero byte inside each string. A comparison as C strings
    // would see "a" in all three and call them equal.
    EXPECT_FALSE(withZero.isEqual(&withOtherZero));
    EXPECT_FALSE(withZero.isEqual(&justA));
}

TEST_F(StringTest, CreateWithFormat)
{
    CCString *s = CCString::createWithFormat("%d-%s", 7, "a");
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("7-a", s->getCString());
    EXPECT_EQ(1u, s->retainCount()); // autoreleased: the pool holds the only reference

    // output longer than the format buffer is cut to the buffer less its terminator
    std::string longText(200000, 'x');
    CCString *cut = CCString::createWithFormat("%s", longText.c_str());
    ASSERT_NE(nullptr, cut);
    // The buffer holds 102400 bytes, one of them for the terminator. Of the 200000 characters, the
    // last 97601 are lost.
    EXPECT_EQ(102399u, cut->length());
    EXPECT_EQ(longText.substr(0, 102399), cut->getCString());

    EXPECT_EQ(nullptr, CCString::createWithFormat(nullptr));
}

TEST_F(StringTest, CreateWithDataStopsAtTheFirstZeroByte)
{
    const unsigned char bytes[] = {'a', 'b', 0, 'c', 'd'};
    // All five bytes are offered, but the zero at index 2 ends the text, leaving length 2.
    CCString *s = CCString::createWithData(bytes, sizeof bytes);
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("ab", s->getCString());
    EXPECT_EQ(2u, s->length());

    // unterminated data: exactly `length` bytes are read
    const unsigned char *heap = new unsigned char[3]{'x', 'y', 'z'};
    CCString *whole = CCString::createWithData(heap, 3);
    // The source is freed before the text is checked, so the string must have made its own copy.
    delete[] heap;
    ASSERT_NE(nullptr, whole);
    EXPECT_STREQ("xyz", whole->getCString());

    // A length of zero gives an empty string object, whereas null data gives no object at all.
    EXPECT_STREQ("", CCString::createWithData(bytes, 0)->getCString());
    EXPECT_EQ(nullptr, CCString::createWithData(nullptr, 5));
}

TEST_F(StringTest, CopyIsANewStringWithTheSameText)
{
    CCString *original = CCString::create("text");
    CCObject *copy = original->copy();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(original, copy);
    // The copy is not autoreleased. The caller owns its only reference, hence the release at the
    // end.
    EXPECT_EQ(1u, copy->retainCount());
    EXPECT_TRUE(original->isEqual(copy));
    // Equal text does not mean equal identity: the copy has an id of its own.
    EXPECT_NE(original->objectId, copy->objectId);
    copy->release();
}

TEST_F(StringTest, BoxesHoldTheirValueAndCannotBeCopied)
{
    CCInteger *i = CCInteger::create(-42);
    CCFloat *f = CCFloat::create(1.25f);
    CCDouble *d = CCDouble::create(0.1);
    CCBool *b = CCBool::create(true);
    EXPECT_EQ(-42, i->getValue());
    EXPECT_EQ(1.25f, f->getValue());
    EXPECT_EQ(0.1, d->getValue());
    EXPECT_TRUE(b->getValue());
    EXPECT_FALSE(CCBool::create(false)->getValue());
    // The casts give the list one common element type, which the loop needs to go over four
    // different classes.
    for (CCObject *box : {static_cast<CCObject *>(i), static_cast<CCObject *>(f), static_cast<CCObject *>(d),
                          static_cast<CCObject *>(b)}) {
        // These classes answer a copy request with null, so a caller must not dereference the
        // result unchecked.
        EXPECT_EQ(nullptr, box->copy());
        EXPECT_EQ(1u, box->retainCount()); // held by the pool alone
    }
}

namespace {

// Strings and dictionaries read from files of a private bundle directory.
class FromFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCPoolManager::purgePoolManager();
        CCPoolManager::sharedPoolManager()->push();
        // mkdtemp writes the generated name into this buffer, so it has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/vantor-strings-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        root = pattern;
        // The trailing slash is required, because put() joins the directory and the file name
        // directly.
        bundle = root + "/bundle/";
        std::filesystem::create_directories(bundle);
        host::AppPaths::set(bundle, root + "/home/");
        // Comes after the new paths are set, so the shared file utilities are built anew and do
        // not carry over state from an earlier bundle.
        CCFileUtils::purgeFileUtils();
    }
    void TearDown() override
    {
        // The switch lives in the shared director. Left on, it would make later tests descramble
        // files that are plain.
        CCDirector::sharedDirector()->setNeedEncrypt(false);
        CCFileUtils::purgeFileUtils();
        CCPoolManager::purgePoolManager();
        std::filesystem::remove_all(root);
    }
    // Binary mode writes the bytes unchanged, which matters for the scrambled file and for content
    // with a zero byte.
    void put(const std::string &name, const std::string &content)
    {
        std::ofstream(bundle + name, std::ios::binary) << content;
    }

    std::string root, bundle;
};

} // namespace

TEST_F(FromFileTest, StringFromFile)
{
    // The count takes in the whole literal: 17 bytes up to the inner zero, that zero, the 6 of
    // "hidden" and the literal's own terminator make 25.
    put("plain.txt", std::string("first line\nsecond\0hidden", 25));
    put("empty.txt", "");
    CCString *s = CCString::createWithContentsOfFile("plain.txt");
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("first line\nsecond", s->getCString());
    CCString *empty = CCString::createWithContentsOfFile("empty.txt");
    ASSERT_NE(nullptr, empty);
    // An empty file gives an empty string, which keeps it distinct from a missing file, where the
    // result is null.
    EXPECT_EQ(0u, empty->length());
    EXPECT_EQ(nullptr, CCString::createWithContentsOfFile("missing.txt"));
    EXPECT_EQ(nullptr, CCString::createWithContentsOfFile(nullptr));
}

TEST_F(FromFileTest, StringFromFileIsDescrambledWhenTheSwitchIsOn)
{
    const std::string plain = "scrambled resource text, longer than one key";
    std::string stored = plain;
    // XOR is its own inverse, so applying the key once here lets the reader restore the text by
    // applying it again. The key index repeats every 16 bytes; the text has 44, so it wraps twice.
    for (size_t i = 0; i < stored.size(); ++i) {
        stored[i] = static_cast<char>(plain[i] ^ CCFileUtils::sKey[i % 16]);
    }
    put("res.txt", stored);
    CCDirector::sharedDirector()->setNeedEncrypt(true);
    CCString *s = CCString::createWithContentsOfFile("res.txt");
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(plain, s->getCString());
}

TEST_F(FromFileTest, DictionaryFromPropertyList)
{
    put("d.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<plist version=\"1.0\"><dict>"
                   "<key>z</key><string>last letter</string>"
                   "<key>a</key><integer>12</integer>"
                   "</dict></plist>\n");
    CCDictionary *d = CCDictionary::createWithContentsOfFile("d.plist");
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(1u, d->retainCount()); // autoreleased
    EXPECT_STREQ("last letter", d->valueForKey("z")->getCString());
    // valueForKey hands back a string even for an integer entry, and intValue converts it.
    EXPECT_EQ(12, d->valueForKey("a")->intValue());
    // "z" stands before "a" in the file, so sorted keys would give "a" here.
    EXPECT_EQ("z", d->firstElement()->getStrKey()); // file order kept

    CCDictionary *owned = CCDictionary::createWithContentsOfFileThreadSafe("d.plist");
    ASSERT_NE(nullptr, owned);
    // Draining the pool frees `d` and everything else autoreleased so far, so `d` must not be used
    // from here on.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(1u, owned->retainCount()); // not in the pool: still alive after the drain
    owned->release();

    EXPECT_EQ(nullptr, CCDictionary::createWithContentsOfFile("missing.plist"));
    EXPECT_EQ(nullptr, CCDictionary::createWithContentsOfFileThreadSafe("missing.plist"));
    EXPECT_EQ(nullptr, CCDictionary::createWithContentsOfFile(nullptr));
}
