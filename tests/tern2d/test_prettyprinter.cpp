// CCPrettyPrinter renderings, and the data visitor's fallback to visitObject.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCSet.h"
#include "cocoa/CCString.h"

using namespace tern2d;

namespace {

// The create() calls in these tests return autoreleased objects, so a pool has to exist before the
// first one and outlive the last check. SetUp drops any pools left over, then pushes a new one.
// TearDown purges it, and the objects nobody else holds go with it.
class PrettyPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCPoolManager::purgePoolManager();
        CCPoolManager::sharedPoolManager()->push();
    }
    void TearDown() override { CCPoolManager::purgePoolManager(); }
};

// A new printer is built for each call because a printer keeps appending to its text across
// visits. The level is the indent that printing starts from, and the result is copied out before
// the printer goes away.
std::string print(CCObject *object, int level = 0)
{
    CCPrettyPrinter printer(level);
    object->acceptVisitor(printer);
    return printer.getResult();
}

std::string address(const void *p)
{
    // What %p prints depends on the C library, so the expected text is formatted at run time. Even
    // a 64-bit address with prefix and terminator takes 19 characters, well within 32.
    char text[32];
    snprintf(text, sizeof text, "%p", p);
    return text;
}

} // namespace

TEST_F(PrettyPrinterTest, DictionaryWithANestedArray)
{
    CCDictionary *d = CCDictionary::create();
    d->setObject(CCString::create("x"), "a");
    CCArray *array = CCArray::create();
    array->addObject(CCInteger::create(1));
    array->addObject(CCInteger::create(2));
    d->setObject(array, "b");

    // A container's text begins with its own newline, which is why "b: " ends its line with a
    // space and the array's tag starts the next one. The array sits one tab in and its elements
    // two, numbered with at least two digits.
    EXPECT_EQ("\n"
              "<dict>\n"
              "\ta: x\n"
              "\tb: \n"
              "\t<array>\n"
              "\t\t00: 1\n"
              "\t\t01: 2\n"
              "\t</array>\n"
              "</dict>",
              print(d));
}

TEST_F(PrettyPrinterTest, EmptyContainers)
{
    EXPECT_EQ("\n<array>\n\n</array>", print(CCArray::create()));
    EXPECT_EQ("\n<dict>\n\n</dict>", print(CCDictionary::create()));
    // The set comes from new, not create(), so the test owns it and releases it. Its text ends
    // with a newline after the closing tag, unlike the array's and the dictionary's.
    CCSet *set = new CCSet();
    EXPECT_EQ("\n<set>\n\n</set>\n", print(set));
    set->release();
    // the container's own indent applies to its tags
    EXPECT_EQ("\n\t\t<array>\n\n\t\t</array>", print(CCArray::create(), 2));
}

TEST_F(PrettyPrinterTest, LeavesCarryNoIndent)
{
    CCObject *plain = new CCObject();
    struct Case
    {
        CCObject *object;
        std::string text;
    } cases[] = {
        {CCInteger::create(5), "5"},
        {CCInteger::create(-12), "-12"},
        {CCBool::create(true), "true"},
        {CCBool::create(false), "false"},
        {CCFloat::create(1.5f), "1.500000"},
        {CCDouble::create(0.125), "0.125000"},
        {CCString::create("some text"), "some text"},
        {CCString::create(""), ""},
        {plain, address(plain)},
    };
    // Level 2 is passed so that a stray indent would show: the integer must give "5", not two tabs
    // and "5".
    for (const Case &c : cases) {
        EXPECT_EQ(c.text, print(c.object, 2));
    }
    plain->release();

    // The double nearest 1e300 has 301 digits before the point, and the 7 covers the point and six
    // decimals, 308 characters in all. Only length and tail are compared because the long run of
    // digits is not a one followed by zeros.
    std::string huge = print(CCDouble::create(1e300));
    EXPECT_EQ(301u + 7u, huge.size()); // every integer digit, then six decimals
    EXPECT_EQ(".000000", huge.substr(huge.size() - 7));
}

TEST_F(PrettyPrinterTest, SetMembersInAddressOrderWithIndentOnly)
{
    CCString *first = new CCString("p"), *second = new CCString("q");
    // The expected text lists the lower address first, and allocation order does not guarantee
    // which string that is, so the two are swapped when needed. They are then added in reverse, so
    // output in insertion order would fail.
    if (second < first) {
        std::swap(first, second);
    }
    CCSet *set = new CCSet();
    set->addObject(second);
    set->addObject(first);
    std::string expected = std::string("\n<set>\n\t") + first->getCString() + "\n\t" + second->getCString() + "\n</set>\n";
    EXPECT_EQ(expected, print(set));
    set->release();
    first->release();
    second->release();
}

TEST_F(PrettyPrinterTest, ClearAndRepeatedVisits)
{
    // The printer is used directly instead of through print(), because the test is about what one
    // printer carries from visit to visit: two visits of 5 append to "55" until clear() empties
    // it.
    CCPrettyPrinter printer(0);
    CCInteger *five = CCInteger::create(5);
    five->acceptVisitor(printer);
    five->acceptVisitor(printer);
    EXPECT_EQ("55", printer.getResult());
    printer.clear();
    EXPECT_EQ("", printer.getResult());
    CCArray::create()->acceptVisitor(printer);
    EXPECT_EQ("\n<array>\n\n</array>", printer.getResult());
}

TEST_F(PrettyPrinterTest, IntegerKeysAreShownByNumber)
{
    CCDictionary *d = CCDictionary::create();
    d->setObject(CCString::create("seven"), 7);
    d->setObject(CCString::create("minus"), -3);
    // Entries are expected in the order they were set, so 7 comes before -3 even though it is the
    // larger key.
    EXPECT_EQ("\n<dict>\n\t7: seven\n\t-3: minus\n</dict>", print(d));
}

TEST_F(PrettyPrinterTest, DeepNestingAndLongKeysAreRenderedWhole)
{
    // Prefixes past the sizes of small fixed buffers: 60 tabs before an index, a 2000-character key.
    const int depth = 60;
    CCArray *innermost = CCArray::create();
    innermost->addObject(CCString::create("leaf"));
    CCArray *outer = innermost;
    // The loop starts at 1 because the innermost array is already one level, giving 60 arrays in
    // total. The outermost puts its elements at one tab, so the leaf lands at exactly 60.
    for (int i = 1; i < depth; ++i) {
        CCArray *wrapper = CCArray::create();
        wrapper->addObject(outer);
        outer = wrapper;
    }
    std::string text = print(outer);
    // The newline in front of the tabs makes the match exact: with 61 tabs the newline would not
    // be directly followed by 60 tabs and the index.
    EXPECT_NE(std::string::npos, text.find("\n" + std::string(depth, '\t') + "00: leaf\n"));
    EXPECT_EQ("</array>", text.substr(text.size() - 8));

    std::string key(2000, 'k');
    CCDictionary *d = CCDictionary::create();
    d->setObject(CCString::create("v"), key);
    EXPECT_EQ("\n<dict>\n\t" + key + ": v\n</dict>", print(d));
}

namespace {

// Overrides visitObject only; everything else must fall back to it.
class CountingVisitor : public CCDataVisitor
{
public:
    void visitObject(const CCObject *) override { ++visits; }
    int visits = 0;
};

} // namespace

TEST_F(PrettyPrinterTest, UnhandledTypesFallBackToVisitObject)
{
    CountingVisitor visitor;
    CCObject *objects[] = {CCString::create("s"), CCInteger::create(1), CCFloat::create(1), CCDouble::create(1),
                           CCBool::create(true), CCArray::create(), CCDictionary::create()};
    for (CCObject *object : objects) {
        object->acceptVisitor(visitor);
    }
    CCSet *set = new CCSet();
    set->acceptVisitor(visitor);
    set->release();
    // Seven objects from the array plus the set make 8. The containers are empty, so no visit to a
    // member can add to the count.
    EXPECT_EQ(8, visitor.visits);
}
