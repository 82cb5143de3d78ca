// Object arrays: the plain _ccArray/_ccCArray layers and CCArray.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCString.h"

using namespace tern2d;

namespace {

// Names of destroyed items, in the order of destruction. The list is shared by all tests here and
// emptied in SetUp.
std::vector<std::string> g_released;

// A named object that logs its destruction; value-equal and copyable by name.
class Item : public CCObject
{
public:
    explicit Item(std::string name) : name(std::move(name)) {}
    ~Item() override { g_released.push_back(name); }
    // A null or an object of another class fails the cast and so compares unequal.
    bool isEqual(const CCObject *other) override
    {
        const Item *item = dynamic_cast<const Item *>(other);
        return item && item->name == name;
    }
    CCObject *copyWithZone(CCZone *zone) override
    {
        // When a zone brings an object, a subclass has already allocated the copy and only the
        // name is filled in. Otherwise a new item is made, and the caller owns its one reference.
        Item *copy = zone && zone->copyObject ? static_cast<Item *>(zone->copyObject) : new Item("");
        copy->name = name;
        return copy;
    }
    std::string name;
};

// Owns a handful of named items A..H (plus X) for the duration of a test; arrays retain on top of that.
class ArrayTest : public ::testing::Test
{
protected:
    // Starts with a new pool manager and a pool of its own, so nothing autoreleased earlier can
    // change the retain counts. Each item begins with one reference, which belongs to the fixture.
    // Z is not put into an array by these tests and serves as the object that is not found.
    void SetUp() override
    {
        CCPoolManager::purgePoolManager();
        CCPoolManager::sharedPoolManager()->push();
        for (char c : std::string("ABCDEFGHXZ")) {
            items[c] = new Item(std::string(1, c));
        }
        g_released.clear();
    }
    void TearDown() override
    {
        // Purging the pools destroys the autoreleased arrays, which release their entries. After
        // that the fixture's own reference must be the only one left, so every test here is also a
        // check for leaks and excess releases.
        CCPoolManager::purgePoolManager();
        for (auto &entry : items) {
            EXPECT_EQ(1u, entry.second->retainCount()) << entry.first << " leaked or over-released";
            entry.second->release();
        }
    }

    // An autoreleased array of the named items, e.g. build("ABCB").
    CCArray *build(const std::string &names)
    {
        CCArray *array = CCArray::create();
        for (char c : names) {
            // at() throws on a letter that has no item, where operator[] would quietly add a null
            // entry.
            array->addObject(items.at(c));
        }
        return array;
    }

    // Gives the order of the entries as a string, e.g. "ACB", for easy comparison. The cast is
    // unchecked, so the array must hold nothing but items.
    static std::string names(CCArray *array)
    {
        std::string result;
        for (CCObject *object : *array) {
            result += static_cast<Item *>(object)->name;
        }
        return result;
    }

    std::map<char, Item *> items;
};

TEST_F(ArrayTest, CapacityStartsAtOneAndDoubles)
{
    EXPECT_EQ(1u, CCArray::create()->capacity());
    // A capacity of 0 is raised to 1, since growth works by doubling and could not start from 0.
    EXPECT_EQ(1u, CCArray::createWithCapacity(0)->capacity());
    EXPECT_EQ(7u, CCArray::createWithCapacity(7)->capacity());

    // The capacity doubles only when the array is full: adding A, B, C goes 1, 2, 4. Eight entries
    // fit exactly into 8, and the ninth makes it 16.
    const struct { const char *names; unsigned int capacity; } cases[] = {
        {"A", 1}, {"AB", 2}, {"ABC", 4}, {"ABCDE", 8}, {"ABCDEFGH", 8}, {"ABCDEFGHX", 16},
    };
    for (const auto &c : cases) {
        CCArray *array = build(c.names);
        EXPECT_EQ(c.capacity, array->capacity()) << c.names;
        EXPECT_EQ(std::string(c.names).size(), array->count());
    }
}

TEST_F(ArrayTest, ReduceMemoryFootprintShrinksToTheCount)
{
    CCArray *five = build("ABCDE");
    five->reduceMemoryFootprint();
    // Five entries had grown the capacity to 8, which now shrinks to 5.
    EXPECT_EQ(5u, five->capacity());
    EXPECT_EQ("ABCDE", names(five));

    CCArray *emptySmall = CCArray::create();
    // An empty array keeps a capacity of 1, whether it started with 1 or, as below, with 8.
    emptySmall->reduceMemoryFootprint();
    EXPECT_EQ(1u, emptySmall->capacity());

    CCArray *emptyLarge = CCArray::createWithCapacity(8);
    emptyLarge->reduceMemoryFootprint();
    EXPECT_EQ(1u, emptyLarge->capacity());
}

TEST_F(ArrayTest, EditsGiveTheExpectedOrder)
{
    struct Case {
        const char *start;
        // The edits capture nothing, so they convert to plain function pointers; the items are
        // handed in as a parameter.
        void (*edit)(CCArray *, std::map<char, Item *> &);
        const char *result;
    };
    // The fast removals fill the gap with the last entry, so "ABC" without A becomes "CB".
    // Removing by object takes out the first match only, and removeObjectsInArray does so once for
    // each listed object: "ABACB" less A is "BACB", less B is "ACB". An exchange with an absent
    // object changes nothing, and inserting at the count appends. An array may also be passed to
    // itself: adding stops at the original length, and removing empties it.
    const Case cases[] = {
        {"ABC", [](CCArray *a, auto &) { a->removeObjectAtIndex(1); }, "AC"},
        {"ABC", [](CCArray *a, auto &) { a->fastRemoveObjectAtIndex(0); }, "CB"},
        {"ABC", [](CCArray *a, auto &i) { a->fastRemoveObject(i['A']); }, "CB"},
        {"ABCB", [](CCArray *a, auto &i) { a->removeObject(i['B']); }, "ACB"},
        {"ABC", [](CCArray *a, auto &i) { a->removeObject(i['Z']); }, "ABC"},
        {"ABC", [](CCArray *a, auto &) { a->removeLastObject(); }, "AB"},
        {"ABCDE", [](CCArray *a, auto &) { a->reverseObjects(); }, "EDCBA"},
        {"ABCD", [](CCArray *a, auto &) { a->reverseObjects(); }, "DCBA"},
        {"A", [](CCArray *a, auto &) { a->reverseObjects(); }, "A"},
        {"ABC", [](CCArray *a, auto &i) { a->exchangeObject(i['A'], i['C']); }, "CBA"},
        {"ABC", [](CCArray *a, auto &i) { a->exchangeObject(i['A'], i['Z']); }, "ABC"},
        {"ABC", [](CCArray *a, auto &i) { a->exchangeObject(i['Z'], i['A']); }, "ABC"},
        {"ABC", [](CCArray *a, auto &) { a->exchangeObjectAtIndex(0, 2); }, "CBA"},
        {"ABC", [](CCArray *a, auto &i) { a->insertObject(i['X'], 1); }, "AXBC"},
        {"ABC", [](CCArray *a, auto &i) { a->insertObject(i['X'], 0); }, "XABC"},
        {"ABC", [](CCArray *a, auto &i) { a->insertObject(i['X'], 3); }, "ABCX"},
        {"AB", [](CCArray *a, auto &i) { a->replaceObjectAtIndex(0, i['X']); }, "XB"},
        {"AB", [](CCArray *a, auto &i) { a->replaceObjectAtIndex(1, i['B']); }, "AB"},
        {"AB", [](CCArray *a, auto &i) { a->addObjectsFromArray(CCArray::create(i['C'], i['A'], nullptr)); }, "ABCA"},
        {"AB", [](CCArray *a, auto &) { a->addObjectsFromArray(a); }, "ABAB"},
        {"ABACB", [](CCArray *a, auto &i) { a->removeObjectsInArray(CCArray::create(i['A'], i['B'], nullptr)); }, "ACB"},
        {"ABC", [](CCArray *a, auto &) { a->removeObjectsInArray(a); }, ""},
        {"ABC", [](CCArray *a, auto &) { a->removeAllObjects(); }, ""},
    };
    for (const Case &c : cases) {
        CCArray *array = build(c.start);
        c.edit(array, items);
        EXPECT_EQ(c.result, names(array)) << "from " << c.start;
    }
}

TEST_F(ArrayTest, LookupsAnswerTheFirstOccurrenceOrNotFound)
{
    CCArray *array = build("ABCB");
    // B stands at 1 and 3, and the first position is returned.
    EXPECT_EQ(1u, array->indexOfObject(items['B']));
    // Not found is the largest 32-bit unsigned value, so it cannot be told by testing for a
    // negative result. Searching for null gives the same answer.
    EXPECT_EQ(0xFFFFFFFFu, array->indexOfObject(items['Z']));
    EXPECT_EQ(0xFFFFFFFFu, array->indexOfObject(nullptr));
    EXPECT_TRUE(array->containsObject(items['C']));
    EXPECT_FALSE(array->containsObject(items['Z']));
    EXPECT_EQ(items['C'], array->objectAtIndex(2));
    EXPECT_EQ(items['B'], array->lastObject());
    EXPECT_EQ(nullptr, CCArray::create()->lastObject());
}

TEST_F(ArrayTest, EachEntryHoldsOneReference)
{
    CCArray *array = build("ABA");
    // A is in the array twice, which makes two references besides the fixture's own.
    EXPECT_EQ(3u, items['A']->retainCount());
    EXPECT_EQ(2u, items['B']->retainCount());
    // Only the first A leaves, and with it one reference.
    array->removeObject(items['A']);
    EXPECT_EQ(2u, items['A']->retainCount());
    array->removeAllObjects();
    EXPECT_EQ(1u, items['A']->retainCount());
    EXPECT_EQ(1u, items['B']->retainCount());
}

TEST_F(ArrayTest, RemovalWithoutReleaseHandsTheReferenceToTheCaller)
{
    CCArray *array = build("ABC");
    // With false the entry leaves the array but its reference is not released, so the count stays
    // at 2 and the caller now owes a release.
    array->removeObjectAtIndex(0, false);
    EXPECT_EQ(2u, items['A']->retainCount());
    array->removeObject(items['B'], false);
    EXPECT_EQ(2u, items['B']->retainCount());
    array->removeLastObject(false);
    EXPECT_EQ(2u, items['C']->retainCount());
    EXPECT_EQ(0u, array->count());
    // Gives back the three references taken over; TearDown would otherwise report them as leaked.
    for (char c : std::string("ABC")) {
        items[c]->release();
    }
}

TEST_F(ArrayTest, ReplaceReleasesTheOldEntryOnlyWhenAsked)
{
    CCArray *array = build("AB");
    // The new entry is retained and the old one released, as is the default.
    array->replaceObjectAtIndex(0, items['X']);
    EXPECT_EQ(1u, items['A']->retainCount());
    EXPECT_EQ(2u, items['X']->retainCount());

    // X leaves the array without being released, so its count stays at 2 until the explicit
    // release below.
    array->replaceObjectAtIndex(0, items['A'], false);
    EXPECT_EQ("AB", names(array));
    EXPECT_EQ(2u, items['X']->retainCount());
    items['X']->release();
}

TEST_F(ArrayTest, RemoveAllReleasesLastFirstWithTheEntryAlreadyUncounted)
{
    // Only the array owns these, so their destruction shows the release order.
    CCArray *array = CCArray::create();
    std::vector<unsigned int> countsSeen;
    // Records how many entries the array still counts at the moment of destruction. The array is
    // autoreleased and lives until TearDown, so reading it from the destructor is valid.
    struct Watcher : Item {
        Watcher(std::string n, CCArray *a, std::vector<unsigned int> *seen) : Item(std::move(n)), array(a), seen(seen) {}
        ~Watcher() override { seen->push_back(array->count()); }
        CCArray *array;
        std::vector<unsigned int> *seen;
    };
    for (const char *name : {"a", "b", "c"}) {
        Watcher *w = new Watcher(name, array, &countsSeen);
        array->addObject(w);
        // Drops the creator's reference, so the array's release is the one that destroys the
        // object.
        w->release();
    }
    array->removeAllObjects();
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), g_released);
    // The count goes down before the release: when c is destroyed the array already counts 2
    // entries, then 1, then 0. Code run by a destructor therefore does not find the dying entry
    // among those counted.
    EXPECT_EQ((std::vector<unsigned int>{2, 1, 0}), countsSeen);
}

TEST_F(ArrayTest, OrderedRemovalReleasesWhileTheEntryIsStillCounted)
{
    CCArray *array = CCArray::create();
    array->addObject(items['A']);
    bool stillThere = false;
    unsigned int countSeen = 0;
    // Here the destructor looks for its own object in the array. The order is the reverse of
    // removeAllObjects: a removal by index releases first and closes the gap afterwards.
    struct Watcher : CCObject {
        CCArray *array;
        bool *stillThere;
        unsigned int *countSeen;
        ~Watcher() override
        {
            *stillThere = array->containsObject(this);
            *countSeen = array->count();
        }
    };
    Watcher *w = new Watcher();
    w->array = array;
    w->stillThere = &stillThere;
    w->countSeen = &countSeen;
    array->addObject(w);
    w->release();
    // Entry 1 is the watcher. While it is destroyed the array still counts both entries; the count
    // becomes 1 when the removal is finished.
    array->removeObjectAtIndex(1);
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(2u, countSeen);
    EXPECT_EQ(1u, array->count());
}

TEST_F(ArrayTest, NullIsNeverStored)
{
    CCArray *array = build("AB");
    // Adding, inserting and replacing with null are all ignored; the replacement also leaves the
    // old entry in place.
    array->addObject(nullptr);
    array->insertObject(nullptr, 0);
    array->replaceObjectAtIndex(0, nullptr);
    EXPECT_EQ("AB", names(array));

    // A list that begins with null gives no array at all, whereas createWithObject(nullptr) below
    // gives an empty one. Callers of the first form must check the result.
    EXPECT_EQ(nullptr, CCArray::create(static_cast<CCObject *>(nullptr)));
    // The closing null ends the argument list and is not an entry.
    EXPECT_EQ("AB", names(CCArray::create(items['A'], items['B'], nullptr)));
    EXPECT_EQ(0u, CCArray::createWithObject(nullptr)->count());
    EXPECT_EQ("A", names(CCArray::createWithObject(items['A'])));

    ccArray *raw = ccArrayNew(2);
    ccArrayAppendObject(raw, nullptr);
    ccArrayAppendObjectWithResize(raw, nullptr);
    ccArrayInsertObjectAtIndex(raw, nullptr, 0);
    EXPECT_EQ(0u, raw->count);
    // Freeing also sets the caller's pointer to null, as the next check shows.
    ccArrayFree(raw);
    EXPECT_EQ(nullptr, raw);
}

TEST_F(ArrayTest, OutOfRangeIndexesAreRefused)
{
    CCArray *array = build("AB");
    // Valid indexes of "AB" are 0 and 1, so 2 is the first one refused for reading, removing and
    // replacing. Inserting also allows 2, the end, and is refused from 3 on.
    EXPECT_EQ(nullptr, array->objectAtIndex(2));
    array->removeObjectAtIndex(2);
    array->insertObject(items['X'], 3);
    array->replaceObjectAtIndex(2, items['X']);
    // One valid index is not enough; the exchange is refused as a whole.
    array->exchangeObjectAtIndex(0, 5);
    array->fastRemoveObjectAtIndex(9);
    EXPECT_EQ("AB", names(array));

    CCArray *empty = CCArray::create();
    empty->removeLastObject();
    EXPECT_EQ(0u, empty->count());
}

TEST_F(ArrayTest, IsEqualToArrayComparesEntriesByValueAndLength)
{
    // Distinct objects with the same names compare equal through the entries' own isEqual.
    Item *a2 = new Item("A");
    Item *b2 = new Item("B");
    CCArray *same = CCArray::create(a2, b2, nullptr);
    CCArray *swapped = CCArray::create(b2, a2, nullptr);
    // The arrays have retained both objects, so the creator's references can go and the pool frees
    // everything in the end.
    a2->release();
    b2->release();

    EXPECT_TRUE(build("AB")->isEqualToArray(same));
    // The same entries in another order are not equal.
    EXPECT_FALSE(build("AB")->isEqualToArray(swapped));
    EXPECT_TRUE(CCArray::create()->isEqualToArray(CCArray::create()));
    // Another length is unequal both ways, never read past the shorter array.
    EXPECT_FALSE(build("ABC")->isEqualToArray(same));
    EXPECT_FALSE(build("A")->isEqualToArray(same));
    EXPECT_FALSE(CCArray::create()->isEqualToArray(same));
    // A null argument is unequal, even though a missing array might be taken for an empty one.
    EXPECT_FALSE(same->isEqualToArray(nullptr));
}

TEST_F(ArrayTest, StringArraysCompareAndCopyByText)
{
    CCArray *ab = CCArray::create(CCString::create("a"), CCString::create("b"), nullptr);
    EXPECT_TRUE(ab->isEqualToArray(CCArray::create(CCString::create("a"), CCString::create("b"), nullptr)));
    EXPECT_FALSE(ab->isEqualToArray(CCArray::create(CCString::create("b"), CCString::create("a"), nullptr)));

    CCArray *copy = CCArray::createWithArray(ab);
    ASSERT_EQ(2u, copy->count());
    // createWithArray copies the entries, so the objects differ while the text is the same.
    EXPECT_NE(ab->objectAtIndex(0), copy->objectAtIndex(0));
    EXPECT_STREQ("a", static_cast<CCString *>(copy->objectAtIndex(0))->getCString());
    EXPECT_STREQ("b", static_cast<CCString *>(copy->objectAtIndex(1))->getCString());
    // The new array holds the only reference to the copied string; no creation or pool reference
    // is left over.
    EXPECT_EQ(1u, copy->objectAtIndex(1)->retainCount());
}

TEST_F(ArrayTest, RandomObjectStaysInRange)
{
    EXPECT_EQ(nullptr, CCArray::create()->randomObject());
    EXPECT_EQ(items['A'], build("A")->randomObject());

    CCArray *array = build("ABC");
    std::string seen;
    // A fixed seed makes the rand() sequence repeatable. With 300 draws from three entries, the
    // chance that an even choice misses one of them is practically nil.
    srand(1);
    for (int i = 0; i < 300; ++i) {
        Item *item = static_cast<Item *>(array->randomObject());
        ASSERT_NE(nullptr, item);
        // Collects each name once, so the length at the end is the number of different entries
        // drawn.
        if (seen.find(item->name) == std::string::npos) {
            seen += item->name;
        }
    }
    EXPECT_EQ(3u, seen.size());
}

TEST_F(ArrayTest, CopiesAreDeep)
{
    CCArray *source = build("AB");
    // copy() returns an object that the caller owns and that is not autoreleased, hence the
    // explicit release below.
    CCArray *copy = static_cast<CCArray *>(source->copy());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(1u, copy->retainCount());
    EXPECT_EQ(2u, copy->count());
    EXPECT_NE(items['A'], copy->objectAtIndex(0));
    EXPECT_TRUE(copy->isEqualToArray(source));
    // Still the fixture and the source: copying took no reference to the original item.
    EXPECT_EQ(2u, items['A']->retainCount());
    // The copy is the only owner of its entries.
    EXPECT_EQ(1u, copy->objectAtIndex(0)->retainCount());
    copy->release();
    // These are the copies, not the fixture's items. Destroying the array releases its entries
    // from last to first.
    EXPECT_EQ((std::vector<std::string>{"B", "A"}), g_released);

    CCArray *created = CCArray::createWithArray(source);
    EXPECT_NE(items['B'], created->objectAtIndex(1));
    EXPECT_EQ("AB", names(created));
    // This reference keeps the array alive through the pop. The pop also destroys source, which
    // was autoreleased into the same pool, so source must not be used afterwards.
    created->retain();
    CCPoolManager::sharedPoolManager()->pop(); // createWithArray autoreleased it
    EXPECT_EQ(1u, created->retainCount());
    created->release();
    EXPECT_EQ(nullptr, CCArray::createWithArray(nullptr));
}

TEST_F(ArrayTest, CopySharesEntriesThatCannotCopyThemselves)
{
    CCObject *plain = new CCObject();
    CCArray *source = CCArray::create(items['A'], plain, nullptr);
    CCArray *copy = static_cast<CCArray *>(source->copy());
    EXPECT_EQ(2u, copy->count());
    EXPECT_EQ(plain, copy->objectAtIndex(1));
    // The creator, the source and the copy each hold one. A and its copy are separate objects, but
    // this one is shared and therefore retained once more.
    EXPECT_EQ(3u, plain->retainCount());
    copy->release();
    EXPECT_EQ(2u, plain->retainCount());
    // Drops the creator's reference; the source's goes when the pool is purged.
    plain->release();
}

TEST_F(ArrayTest, InitialisersDropThePreviousEntries)
{
    CCArray *array = build("AB");
    // Initialising an array that is in use releases its entries first, so A is back to the
    // fixture's reference alone.
    array->initWithCapacity(4);
    EXPECT_EQ(0u, array->count());
    EXPECT_EQ(4u, array->capacity());
    EXPECT_EQ(1u, items['A']->retainCount());
    array->addObject(items['B']);
    array->initWithObject(items['C']);
    EXPECT_EQ("C", names(array));
    // initWithObject released B before taking C.
    EXPECT_EQ(1u, items['B']->retainCount());
    array->init();
    EXPECT_EQ(0u, array->count());
    EXPECT_EQ(1u, array->capacity());
}

TEST_F(ArrayTest, RawArrayGrowsOnDemandAndFreesItsEntries)
{
    ccArray *raw = ccArrayNew(0);
    EXPECT_EQ(1u, raw->capacity);
    // Room for 5 more on top of 0 entries: the capacity doubles from 1 to 2, 4 and 8 until they
    // fit.
    EXPECT_TRUE(ccArrayEnsureExtraCapacity(raw, 5));
    EXPECT_EQ(8u, raw->capacity);
    // The plain append does not grow the array, so room must have been ensured before; the variant
    // with resize makes its own.
    ccArrayAppendObject(raw, items['A']);
    ccArrayAppendObjectWithResize(raw, items['B']);
    ccArray *plus = ccArrayNew(2);
    ccArrayAppendObject(plus, items['C']);
    ccArrayAppendObject(plus, items['A']);
    ccArrayAppendArrayWithResize(raw, plus);
    // raw has retained the appended entries itself, so freeing plus takes nothing away from it.
    ccArrayFree(plus);
    EXPECT_EQ(4u, raw->count);
    EXPECT_EQ(2u, ccArrayGetIndexOfObject(raw, items['C']));
    // The order was A, B, C, A and becomes C, B, A, A.
    ccArraySwapObjectsAtIndexes(raw, 0, 2);
    EXPECT_EQ(items['C'], raw->items[0]);
    // Two entries in raw and the fixture's own reference; the one held by plus is gone.
    EXPECT_EQ(3u, items['A']->retainCount());
    ccArrayFree(raw);
    EXPECT_EQ(1u, items['A']->retainCount());
    EXPECT_EQ(1u, items['C']->retainCount());
}

TEST(CArrayTest, KeepsOneSpareSlot)
{
    // This kind of array stores bare pointers and does not retain them, so addresses of plain
    // integers will do.
    int values[4] = {0, 1, 2, 3};
    ccCArray *array = ccCArrayNew(1);
    ccCArrayAppendValue(array, &values[0]);
    // Appending keeps the count below the capacity: one value in one slot would fill it, so the
    // capacity becomes 2.
    EXPECT_EQ(2u, array->capacity);
    // count 1, capacity 2: inserting doubles first.
    ccCArrayInsertValueAtIndex(array, &values[1], 0);
    EXPECT_EQ(4u, array->capacity);
    // Inserting at the count appends. Two values of four slots are in use, so nothing grows.
    ccCArrayInsertValueAtIndex(array, &values[2], 2);
    ASSERT_EQ(3u, array->count);
    EXPECT_EQ(&values[1], array->items[0]);
    EXPECT_EQ(&values[0], array->items[1]);
    EXPECT_EQ(&values[2], array->items[2]);
    EXPECT_LT(array->count, array->capacity);

    EXPECT_TRUE(ccCArrayContainsValue(array, &values[0]));
    EXPECT_FALSE(ccCArrayContainsValue(array, &values[3]));
    // The values behind the removed one move up, so the order is kept: 1, 0, 2 becomes 1, 2.
    ccCArrayRemoveValue(array, &values[0]);
    ASSERT_EQ(2u, array->count);
    EXPECT_EQ(&values[2], array->items[1]);
    // Removing a value that is not there changes nothing, as the count below confirms.
    ccCArrayRemoveValue(array, &values[3]);
    ccCArrayRemoveValueAtIndex(array, 0);
    ASSERT_EQ(1u, array->count);
    EXPECT_EQ(&values[2], array->items[0]);
    ccCArrayRemoveAllValues(array);
    EXPECT_EQ(0u, array->count);
    ccCArrayFree(array);
    ccCArray *zero = ccCArrayNew(0);
    // A capacity of 0 is raised to 1 here too.
    EXPECT_EQ(1u, zero->capacity);
    ccCArrayFree(zero);
    // Freeing null is allowed and does nothing.
    ccCArrayFree(nullptr);
}

} // namespace
