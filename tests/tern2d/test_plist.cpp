/*
 * Checks reading property lists into engine containers and writing them back, through the file
 * utilities, through ccPlistParse directly and through the array factories. Each test works in its
 * own temporary directory, where put creates the input files and slurp reads results back byte for
 * byte. The fixture points the application paths there before it fetches a new file utilities
 * instance, and gives the test an autorelease pool of its own. The file utilities' create
 * functions and ccPlistParse hand their result to the caller, so the tests release what they get.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "fs/AppPaths.h"
#include "platform/CCFileUtils.h"
#include "platform/linux/CCPlistFile.h"

using namespace tern2d;

namespace {

class PlistTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array and not a pointer to a literal, because mkdtemp replaces the X
        // characters in place.
        char pattern[] = "/tmp/vantor-plist-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Keeps its trailing slash, since file names are appended to it directly.
        bundle = root + "/bundle/";
        std::filesystem::create_directories(bundle);
        host::AppPaths::set(bundle, root + "/home");
        CCPoolManager::sharedPoolManager()->push();
        // Drops any instance left by an earlier test, so that the one fetched next is created
        // after the paths were set.
        CCFileUtils::purgeFileUtils();
        fu = CCFileUtils::sharedFileUtils();
    }

    void TearDown() override
    {
        CCFileUtils::purgeFileUtils();
        CCPoolManager::sharedPoolManager()->pop();
        std::filesystem::remove_all(root);
    }

    // Tests hand the bare name to the readers, which find it in the bundle directory; the returned
    // full path serves where one is needed. The stream is a temporary, so the file is closed and
    // complete before the return.
    std::string put(const std::string &name, const std::string &content)
    {
        std::ofstream(bundle + name, std::ios::binary) << content;
        return bundle + name;
    }

    static std::string slurp(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string root, bundle;
    CCFileUtils *fu = nullptr;
};

std::string text(CCObject *object)
{
    CCString *string = dynamic_cast<CCString *>(object);
    // Uses the stored length, so an embedded zero byte would not cut the text short. A null object
    // also gives the marker, which keeps a missing key apart from an empty string.
    return string ? std::string(string->getCString(), string->length()) : "<not a string>";
}

// Holds one value of each kind the reader meets, with blanks and an entity in the first string.
// The data element inside the array is there to show that dropped values leave no gap.
const char *kSample = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//X//DTD PLIST 1.0//EN" "plist.dtd">
<plist version="1.0">
<dict>
	<key>name</key>
	<string>  tom &amp; jerry  </string>
	<key>count</key>
	<integer>5</integer>
	<key>half</key>
	<real>0.50</real>
	<key>on</key>
	<true/>
	<key>off</key>
	<false/>
	<key>blob</key>
	<data>AAEC</data>
	<key>when</key>
	<date>2014-01-01T00:00:00Z</date>
	<key>frames</key>
	<array>
		<string>a.png</string>
		<data>AAEC</data>
		<dict>
			<key>rotated</key>
			<false/>
		</dict>
	</array>
	<key>empty</key>
	<string/>
</dict>
</plist>
)";

TEST_F(PlistTest, ReadsContainersWithNumbersAsStrings)
{
    put("sample.plist", kSample);
    CCDictionary *dict = fu->createCCDictionaryWithContentsOfFile("sample.plist");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->retainCount(), 1u); // owned by the caller, not autoreleased

    EXPECT_EQ(text(dict->objectForKey("name")), "  tom & jerry  ");
    EXPECT_EQ(text(dict->objectForKey("count")), "5");
    // Written as 0.50 in the file: the text is made again from the parsed number and not copied.
    EXPECT_EQ(text(dict->objectForKey("half")), "0.5");
    EXPECT_EQ(text(dict->objectForKey("on")), "1");
    EXPECT_EQ(text(dict->objectForKey("off")), "0");
    EXPECT_EQ(text(dict->objectForKey("empty")), "");
    // Data and date values have no engine type: their keys are absent.
    EXPECT_EQ(dict->objectForKey("blob"), nullptr);
    EXPECT_EQ(dict->objectForKey("when"), nullptr);
    // Nine keys in the file less blob and when.
    EXPECT_EQ(dict->count(), 7u);

    CCArray *frames = dynamic_cast<CCArray *>(dict->objectForKey("frames"));
    ASSERT_NE(frames, nullptr);
    // Three elements in the file: the data element is dropped and the dictionary moves up from
    // index 2 to 1.
    ASSERT_EQ(frames->count(), 2u);
    EXPECT_EQ(text(frames->objectAtIndex(0)), "a.png");
    CCDictionary *frame = dynamic_cast<CCDictionary *>(frames->objectAtIndex(1));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(text(frame->objectForKey("rotated")), "0");

    // Keys keep the file's order.
    std::vector<std::string> keys;
    CCDICT_FOREACH(dict, element) keys.push_back(element->getStrKey());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "count", "half", "on", "off", "frames", "empty"}));
    dict->release();
}

TEST_F(PlistTest, NumberTextsAreCanonical)
{
    // Surrounding blanks and a plus sign go, and reals lose trailing zeros and needless exponents.
    // 18446744073709551615 is the largest unsigned 64-bit value, so a signed or floating-point
    // path would spoil it.
    const std::pair<std::string, std::string> cases[] = {
        {"<integer> 42 </integer>", "42"},
        {"<integer>-7</integer>", "-7"},
        {"<integer>+3</integer>", "3"},
        {"<integer>18446744073709551615</integer>", "18446744073709551615"},
        {"<real>2.0</real>", "2"},
        {"<real>0.1</real>", "0.1"},
        {"<real>-1.25e2</real>", "-125"},
        {"<real>770</real>", "770"}, // plain digits, not "7.7e+02"
        {"<real>1e-5</real>", "1e-05"},
    };
    for (const auto &c : cases) {
        const std::string doc = "<plist><array>" + c.first + "</array></plist>";
        // The parser returns whatever object is at the root; a failed parse or another root type
        // both end up as null after the cast.
        CCArray *array = dynamic_cast<CCArray *>(ccPlistParse(doc.data(), doc.size()));
        ASSERT_NE(array, nullptr) << c.first;
        EXPECT_EQ(text(array->objectAtIndex(0)), c.second) << c.first;
        array->release();
    }
}

TEST_F(PlistTest, WritesStringsAndContainersAndReadsThemBack)
{
    put("sample.plist", kSample);
    CCDictionary *dict = fu->createCCDictionaryWithContentsOfFile("sample.plist");
    ASSERT_NE(dict, nullptr);
    CCInteger *boxed = new CCInteger(9);
    dict->setObject(boxed, "boxed"); // not a property-list value of this engine: left out
    // The dictionary keeps its own reference, so the test gives up its one at once; the same goes
    // for the strings below.
    boxed->release();
    // Markup characters must be escaped, and an XML parser turns a plain CR LF into LF, so the
    // carriage return survives only if it is written specially. The last byte is a control
    // character that XML 1.0 does not allow.
    const std::string awkward = "<a & b>\r\n\ttab\x01";
    CCString *odd = new CCString(awkward);
    dict->setObject(odd, "odd");
    odd->release();
    // A value and a key made of blanks only, which would be lost if the reader trimmed strings or
    // skipped blank text.
    CCString *blank = new CCString(" \n ");
    dict->setObject(blank, " ");
    blank->release();

    const std::string out = root + "/out.plist";
    ASSERT_TRUE(fu->writeToFile(dict, out));
    dict->release();

    CCDictionary *back = fu->createCCDictionaryWithContentsOfFile(out);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(text(back->objectForKey("count")), "5"); // now stored as a string
    EXPECT_EQ(text(back->objectForKey("on")), "1");
    EXPECT_EQ(text(back->objectForKey("name")), "  tom & jerry  ");
    EXPECT_EQ(text(back->objectForKey("odd")), awkward);
    EXPECT_EQ(text(back->objectForKey(" ")), " \n ");
    EXPECT_EQ(back->objectForKey("boxed"), nullptr);
    CCArray *frames = dynamic_cast<CCArray *>(back->objectForKey("frames"));
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->count(), 2u);
    back->release();

    const std::string written = slurp(out);
    // Pins the layout as well as the type: the value stands on its own line, indented by one tab.
    // The integer 5 was turned into a string on reading and is written as one.
    EXPECT_NE(written.find("<key>count</key>\n\t<string>5</string>"), std::string::npos) << written;
    EXPECT_EQ(written.find("<integer>"), std::string::npos);
}

TEST_F(PlistTest, NullAndIntegerKeyedDictionariesWrite)
{
    const std::string out = root + "/null.plist";
    // A null dictionary is written as an empty one, so the file can still be read back.
    ASSERT_TRUE(fu->writeToFile(nullptr, out));
    CCDictionary *empty = fu->createCCDictionaryWithContentsOfFile(out);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0u);
    empty->release();

    CCDictionary *numbered = new CCDictionary();
    CCString *value = new CCString("seven");
    numbered->setObject(value, 7L);
    // One value under two keys, one of them negative. Plist keys are text, so both come back as
    // string keys.
    numbered->setObject(value, -1L);
    value->release();
    // Writes over the file of the first half, so a successful write also has to replace an
    // existing target.
    ASSERT_TRUE(fu->writeToFile(numbered, out));
    numbered->release();
    CCDictionary *back = fu->createCCDictionaryWithContentsOfFile(out);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(text(back->objectForKey("7")), "seven");
    EXPECT_EQ(text(back->objectForKey("-1")), "seven");
    back->release();
}

TEST_F(PlistTest, FailedWritesAreReportedAndLeaveNoPartialFile)
{
    CCDictionary *dict = new CCDictionary();
    CCString *value = new CCString("new");
    dict->setObject(value, "v");
    value->release();

    // A regular file used as if it were a directory, so that the path below it cannot be created.
    put("blocker", "a regular file");
    std::filesystem::create_directories(root + "/adir");
    EXPECT_FALSE(fu->writeToFile(dict, bundle + "blocker/x.plist")); // parent is a file
    EXPECT_FALSE(fu->writeToFile(dict, root + "/no/such/dir/x.plist"));
    EXPECT_FALSE(fu->writeToFile(dict, root + "/adir")); // the target is a directory
    EXPECT_TRUE(std::filesystem::is_directory(root + "/adir"));

    // A dictionary that contains itself cannot be written; the old file stays whole.
    const std::string target = put("keep.plist", "<plist><dict><key>v</key><string>old</string></dict></plist>");
    dict->setObject(dict, "self");
    EXPECT_FALSE(fu->writeToFile(dict, target));
    // The dictionary holds a reference to itself until this call; without it the release at the
    // end would not free it.
    dict->removeObjectForKey("self");
    EXPECT_EQ(slurp(target), "<plist><dict><key>v</key><string>old</string></dict></plist>");

    // No temporary files are left behind by any of the failures.
    for (const auto &entry : std::filesystem::directory_iterator(bundle))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    // directory_iterator does not descend, so the directory that holds adir needs its own pass.
    for (const auto &entry : std::filesystem::directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    dict->release();
}

TEST_F(PlistTest, MalformedListsGiveNothing)
{
    // Well-formed text that is refused for its depth of 200 nested arrays alone.
    std::string deep = "<plist>";
    for (int i = 0; i < 200; ++i)
        deep += "<array>";
    for (int i = 0; i < 200; ++i)
        deep += "</array>";
    deep += "</plist>";

    // The integer of twenty nines is above the unsigned 64-bit maximum and is refused, not wrapped
    // or clamped. The last entries before the deep one have no root value at all, or one with no
    // engine type.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key><string>x</string>",              // unclosed
        "<plist><dict><key>a</key></dict></plist>",                 // key without a value
        "<plist><dict><string>x</string></dict></plist>",           // value without a key
        "<plist><dict><key>a<b/></key><string/></dict></plist>",    // element inside a key
        "<plist><dict><key>a</key><integer>12abc</integer></dict></plist>",
        "<plist><dict><key>a</key><integer></integer></dict></plist>",
        "<plist><dict><key>a</key><integer>99999999999999999999</integer></dict></plist>",
        "<plist><dict><key>a</key><real>one</real></dict></plist>",
        "<plist><dict><key>a</key><widget/></dict></plist>",
        "<plist><dict><key>a</key><string>x<i/></string></dict></plist>",
        "<plist/>",
        "<plist><data>AAEC</data></plist>",
        deep,
    };
    // Each text goes in directly and through a file. The dictionary reader reports the failure
    // with null, the array reader with an empty array that the caller still has to release.
    for (const std::string &doc : cases) {
        EXPECT_EQ(ccPlistParse(doc.data(), doc.size()), nullptr) << doc;
        put("bad.plist", doc);
        EXPECT_EQ(fu->createCCDictionaryWithContentsOfFile("bad.plist"), nullptr) << doc;
        CCArray *array = fu->createCCArrayWithContentsOfFile("bad.plist");
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->count(), 0u) << doc;
        array->release();
    }
}

TEST_F(PlistTest, ArrayAndDictionaryReadersDifferOnMissingFiles)
{
    EXPECT_EQ(fu->createCCDictionaryWithContentsOfFile("missing.plist"), nullptr);
    CCArray *missing = fu->createCCArrayWithContentsOfFile("missing.plist");
    ASSERT_NE(missing, nullptr);
    // A caller can loop over the result without a null check, but cannot tell a missing file from
    // an empty list.
    EXPECT_EQ(missing->count(), 0u);
    missing->release();

    // A directory is not a property list.
    std::filesystem::create_directories(bundle + "dir.plist");
    EXPECT_EQ(fu->createCCDictionaryWithContentsOfFile("dir.plist"), nullptr);

    put("list.plist", "<plist><array><string>x</string><integer>1</integer><dict/></array></plist>");
    EXPECT_EQ(fu->createCCDictionaryWithContentsOfFile("list.plist"), nullptr); // root is not a dictionary
    CCArray *list = fu->createCCArrayWithContentsOfFile("list.plist");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3u);
    EXPECT_EQ(text(list->objectAtIndex(1)), "1");
    // An empty dict element still takes its place in the array as an empty dictionary, unlike data
    // and date elements, which are dropped.
    EXPECT_NE(dynamic_cast<CCDictionary *>(list->objectAtIndex(2)), nullptr);
    list->release();
}

} // namespace

namespace {

// The array factories read through the same reader: the autoreleased form is held by the pool, the
// thread-safe form by the caller; anything but an array at the root gives an empty array.
TEST_F(PlistTest, ArrayFactoriesReadArrayRootListsAndOtherwiseGiveEmptyArrays)
{
    put("list.plist", "<plist><array><string>x</string><integer>1</integer></array></plist>");
    put("dict.plist", "<plist><dict><key>k</key><string>v</string></dict></plist>");
    // The pool that SetUp pushed, so clearing it touches only what this test autoreleased.
    CCAutoreleasePool *pool = CCPoolManager::sharedPoolManager()->getCurrentPool();

    for (const char *name : {"list.plist", "missing.plist", "dict.plist"}) {
        // A missing file and a dictionary root are expected to look the same to the caller: no
        // elements.
        const unsigned int expected = std::string(name) == "list.plist" ? 2u : 0u;
        CCArray *pooled = CCArray::createWithContentsOfFile(name);
        // This form is given the full path, while the pooled one looks the bare name up.
        CCArray *owned = CCArray::createWithContentsOfFileThreadSafe((bundle + name).c_str());
        ASSERT_NE(pooled, nullptr) << name;
        ASSERT_NE(owned, nullptr) << name;
        ASSERT_EQ(pooled->count(), expected) << name;
        EXPECT_TRUE(owned->isEqualToArray(pooled)) << name;
        if (expected) {
            EXPECT_EQ(text(pooled->objectAtIndex(0)), "x");
            EXPECT_EQ(text(pooled->objectAtIndex(1)), "1");
        }

        // Draining the pool gives up the autoreleased array's only reference, never the caller's.
        pooled->retain();
        owned->retain();
        pool->clear();
        // The extra retain puts both counts at 2. The pool then gives up its reference to the
        // first array, leaving 1, while the second stays at 2, which is why it needs two releases
        // below.
        EXPECT_EQ(pooled->retainCount(), 1u) << name;
        EXPECT_EQ(owned->retainCount(), 2u) << name;
        pooled->release();
        owned->release();
        owned->release();
    }
}

} // namespace
