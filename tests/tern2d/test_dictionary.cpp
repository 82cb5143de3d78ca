// CCDictionary: insertion order, replacement, ownership, the two key kinds and deep copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"

using namespace tern2d;

namespace {

// Global because an Item's destructor cannot reach the fixture. The entries stand in the order of
// destruction.
std::vector<std::string> g_released;

// An object that records its destruction by name.
class Item : public CCObject
{
public:
    explicit Item(std::string name) : name(std::move(name)) {}
    ~Item() override { g_released.push_back(name); }
    std::string name;
};

// Holds the only reference to another object, released when the holder dies.
class Holder : public Item
{
public:
    // Takes over the caller's reference without a retain, so the caller must not release the held
    // object itself.
    Holder(std::string name, CCObject *held) : Item(std::move(name)), held(held) {}
    // This body runs before the Item destructor, so if the release destroys the held object, its
    // name is recorded ahead of the holder's.
    ~Holder() override { held->release(); }
    CCObject *held;
};

class DictionaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start with a fresh pool for the objects that create() autoreleases. The record is
        // cleared last, because emptying old pools may itself destroy Items and add names.
        CCPoolManager::purgePoolManager();
        CCPoolManager::sharedPoolManager()->push();
        g_released.clear();
    }
    void TearDown() override { CCPoolManager::purgePoolManager(); }
};

// Accepts null because allKeys gives null for an empty dictionary. Strings are built from pointer
// and length to keep embedded zero bytes, and a key of another type shows up as a marker in the
// comparison instead of crashing the test.
std::vector<std::string> stringKeys(CCArray *keys)
{
    std::vector<std::string> out;
    if (keys) {
        for (CCObject *key : *keys) {
            CCString *s = dynamic_cast<CCString *>(key);
            out.push_back(s ? std::string(s->getCString(), s->length()) : "<not a string>");
        }
    }
    return out;
}

std::vector<std::string> walk(CCDictionary *d)
{
    std::vector<std::string> out;
    // The macro declares the element variable itself and accepts a null dictionary, for which the
    // body does not run and the result stays empty.
    CCDICT_FOREACH(d, element)
    {
        out.push_back(element->getStrKey());
    }
    return out;
}

// Shorthand for expected lists. In the checks such a list stands in its own parentheses, since its
// commas would otherwise split the macro's arguments.
typedef std::vector<std::string> Keys;

} // namespace

TEST_F(DictionaryTest, NewDictionaryIsEmpty)
{
    CCDictionary *d = CCDictionary::create();
    EXPECT_EQ(0u, d->count());
    EXPECT_EQ(CCDictionary::kKeyKindNone, d->getKeyKind());
    // An empty dictionary answers with null rather than an empty array, so callers must check
    // before they iterate.
    EXPECT_EQ(nullptr, d->allKeys());
    EXPECT_EQ(nullptr, d->allKeysForObject(d));
    EXPECT_EQ(nullptr, d->objectForKey("a"));
    EXPECT_EQ(nullptr, d->objectForKey(1));
    // Unlike objectForKey, valueForKey gives an empty string for an absent key, so its result can
    // be used without a null check.
    const CCString *value = d->valueForKey("a");
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(0u, value->length());
    // Removing an absent key of either kind does nothing, and in particular does not settle which
    // kind the dictionary takes.
    d->removeObjectForKey("a");
    d->removeObjectForKey(1);
    EXPECT_EQ(CCDictionary::kKeyKindNone, d->getKeyKind());
}

TEST_F(DictionaryTest, KeepsInsertionOrderAndAReinsertedKeyGoesLast)
{
    CCDictionary *d = CCDictionary::create();
    // The keys are not in alphabetical order, so a dictionary that sorted them would fail here.
    for (const char *key : {"b", "a", "c"}) {
        d->setObject(CCString::create(key), key);
    }
    EXPECT_EQ((Keys{"b", "a", "c"}), stringKeys(d->allKeys()));
    // Removal forgets the position: "a" was in the middle and comes back at the end.
    d->removeObjectForKey("a");
    d->setObject(CCString::create("again"), "a");
    EXPECT_EQ((Keys{"b", "c", "a"}), stringKeys(d->allKeys()));
    EXPECT_EQ((Keys{"b", "c", "a"}), walk(d));
    EXPECT_STREQ("again", d->valueForKey("a")->getCString());
}

TEST_F(DictionaryTest, ReplacingAValueReleasesTheOldOneAndMovesTheKeyToTheEnd)
{
    // Made with new, so each item carries exactly the test's own reference and the dictionary's
    // shows as a second one. The dictionary is made the same way, so that its release below
    // destroys it at once.
    Item *a = new Item("A"), *b = new Item("B"), *x = new Item("X");
    CCDictionary *d = new CCDictionary();
    d->setObject(a, "k");
    d->setObject(x, "j");
    EXPECT_EQ(2u, a->retainCount());

    // The count stays at 2 because the key is replaced, not added. The dictionary gives up its
    // reference to a, going from 2 to 1, and "k" moves behind "j".
    d->setObject(b, "k");
    EXPECT_EQ(2u, d->count());
    EXPECT_EQ(1u, a->retainCount());
    EXPECT_EQ(2u, b->retainCount());
    EXPECT_EQ(b, d->objectForKey("k"));
    EXPECT_EQ((Keys{"j", "k"}), stringKeys(d->allKeys()));

    // the same object again changes nothing, not even the order
    d->setObject(x, "j");
    EXPECT_EQ(2u, x->retainCount());
    EXPECT_EQ((Keys{"j", "k"}), stringKeys(d->allKeys()));

    // Destroying the dictionary returns just its own references, which leaves each item with the
    // test's.
    d->release();
    EXPECT_EQ(1u, a->retainCount());
    EXPECT_EQ(1u, b->retainCount());
    EXPECT_EQ(1u, x->retainCount());
    for (Item *item : {a, b, x}) {
        item->release();
    }
}

TEST_F(DictionaryTest, OldValueOutlivesTheStoreOfANewValueItOwns)
{
    Item *inner = new Item("inner");
    Holder *holder = new Holder("holder", inner); // the holder owns inner's only reference
    CCDictionary *d = new CCDictionary();
    d->setObject(holder, "k");
    // From here the dictionary alone keeps the holder alive, so replacing the value destroys it.
    holder->release();

    // The new value must be retained before the old one is released. The inner count goes from 1
    // to 2 on the store and back to 1 when the holder dies; in the other order it would reach 0
    // and a dead object would be stored.
    d->setObject(inner, "k");
    EXPECT_EQ((std::vector<std::string>{"holder"}), g_released);
    EXPECT_EQ(inner, d->objectForKey("k"));
    EXPECT_EQ(1u, inner->retainCount());
    d->release();
    EXPECT_EQ((std::vector<std::string>{"holder", "inner"}), g_released);
}

TEST_F(DictionaryTest, NullObjectsAreNeverStored)
{
    CCDictionary *d = CCDictionary::create();
    d->setObject(nullptr, "a");
    d->setObject(nullptr, 3);
    EXPECT_EQ(0u, d->count());
    EXPECT_EQ(nullptr, d->allKeys());

    CCString *kept = CCString::create("kept");
    d->setObject(kept, "a");
    // Setting null is not a way to remove a key: the entry already there stays.
    d->setObject(nullptr, "a");
    EXPECT_EQ(1u, d->count());
    EXPECT_EQ(kept, d->objectForKey("a"));
}

TEST_F(DictionaryTest, AllKeysForObjectFindsEveryKeyOfThatObject)
{
    CCDictionary *d = CCDictionary::create();
    CCString *a = CCString::create("A"), *b = CCString::create("B"), *equalToA = CCString::create("A");
    d->setObject(a, "x");
    d->setObject(b, "z");
    d->setObject(a, "y");
    // The matching keys come in insertion order, with "z" between them left out.
    EXPECT_EQ((Keys{"x", "y"}), stringKeys(d->allKeysForObject(a)));
    // identity, not equal text
    CCArray *none = d->allKeysForObject(equalToA);
    // No match in a filled dictionary gives an empty array, whereas the same call on an empty
    // dictionary gives null.
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0u, none->count());
}

TEST_F(DictionaryTest, IntegerKeys)
{
    CCDictionary *d = CCDictionary::create();
    CCString *seven = CCString::create("seven"), *minusOne = CCString::create("minus one");
    d->setObject(seven, 7);
    // Negative numbers are ordinary keys, so -1 does not mean "not found".
    d->setObject(minusOne, -1);
    EXPECT_EQ(CCDictionary::kKeyKindInteger, d->getKeyKind());
    EXPECT_EQ(seven, d->objectForKey(7));
    EXPECT_EQ(minusOne, d->objectForKey(-1));
    EXPECT_EQ(nullptr, d->objectForKey(8));

    CCArray *keys = d->allKeys();
    ASSERT_NE(nullptr, keys);
    ASSERT_EQ(2u, keys->count());
    // The type is checked first, because the static casts that follow are valid only if the keys
    // really are CCInteger objects.
    ASSERT_NE(nullptr, dynamic_cast<CCInteger *>(keys->objectAtIndex(0)));
    EXPECT_EQ(7, static_cast<CCInteger *>(keys->objectAtIndex(0))->getValue());
    EXPECT_EQ(-1, static_cast<CCInteger *>(keys->objectAtIndex(1))->getValue());
    EXPECT_EQ(1u, keys->objectAtIndex(0)->retainCount()); // the array's reference is the only one

    // the first insertion fixed the kind: string keys are refused, not mixed in
    d->setObject(CCString::create("refused"), "7");
    EXPECT_EQ(2u, d->count());
    EXPECT_EQ(nullptr, d->objectForKey("7"));
    // Removal by a key of the wrong kind is refused as well: "7" does not touch the entry stored
    // under the number 7.
    d->removeObjectForKey("7");
    EXPECT_EQ(2u, d->count());

    d->removeObjectForKey(7);
    EXPECT_EQ(nullptr, d->objectForKey(7));
    EXPECT_EQ(1u, d->count());
}

TEST_F(DictionaryTest, KeyKindStaysFixedAfterEmptying)
{
    CCDictionary *d = CCDictionary::create();
    d->setObject(CCString::create("v"), "s");
    d->removeAllObjects();
    EXPECT_EQ(CCDictionary::kKeyKindString, d->getKeyKind());
    // The dictionary is empty, yet it still takes string keys alone, so the integer key is dropped
    // and the count stays 0. Changing the kind needs a new dictionary.
    d->setObject(CCString::create("v"), 1);
    EXPECT_EQ(0u, d->count());
}

TEST_F(DictionaryTest, ValueForKeyAnswersOnlyStrings)
{
    CCDictionary *d = CCDictionary::create();
    CCString *text = CCString::create("text");
    d->setObject(text, "s");
    d->setObject(CCArray::create(), "array");
    // The stored object itself comes back, not a copy of its text.
    EXPECT_EQ(text, d->valueForKey("s"));
    // A value of another type is answered like an absent key, with an empty string, so the caller
    // cannot tell the two cases apart.
    const CCString *notAString = d->valueForKey("array");
    ASSERT_NE(nullptr, notAString);
    EXPECT_STREQ("", notAString->getCString());
    EXPECT_STREQ("", d->valueForKey("absent")->getCString());

    // Integer keys need a dictionary of their own, since the first one is already fixed to
    // strings.
    CCDictionary *numbers = CCDictionary::create();
    numbers->setObject(CCString::create("five"), 5);
    EXPECT_STREQ("five", numbers->valueForKey(5)->getCString());
    EXPECT_STREQ("", numbers->valueForKey(6)->getCString());
}

TEST_F(DictionaryTest, RemoveAllObjectsReleasesInInsertionOrder)
{
    CCDictionary *d = new CCDictionary();
    for (const char *name : {"A", "B", "C"}) {
        Item *item = new Item(name);
        d->setObject(item, std::string("key") + name);
        // Leaves the dictionary as sole owner, so each release it makes destroys an Item and is
        // recorded at once.
        item->release();
    }
    d->removeAllObjects();
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), g_released);
    EXPECT_EQ(0u, d->count());
    EXPECT_EQ(nullptr, d->firstElement());

    // the destructor does the same
    g_released.clear();
    // The emptied dictionary can be filled again, provided the keys are of the same kind as
    // before.
    for (const char *name : {"D", "E"}) {
        Item *item = new Item(name);
        d->setObject(item, name);
        item->release();
    }
    d->release();
    EXPECT_EQ((std::vector<std::string>{"D", "E"}), g_released);
}

TEST_F(DictionaryTest, RemovalsByKeyList)
{
    CCDictionary *d = CCDictionary::create();
    for (const char *key : {"a", "b", "c", "d"}) {
        d->setObject(CCString::create(key), key);
    }
    // non-string entries and absent keys are skipped
    CCArray *keys = CCArray::create();
    keys->addObject(CCString::create("b"));
    keys->addObject(CCInteger::create(0));
    keys->addObject(CCString::create("zz"));
    keys->addObject(CCString::create("d"));
    d->removeObjectsForKeys(keys);
    // A null list is accepted and removes nothing.
    d->removeObjectsForKeys(nullptr);
    EXPECT_EQ((Keys{"a", "c"}), stringKeys(d->allKeys()));
}

TEST_F(DictionaryTest, RemoveObjectForElementTouchesOnlyItsOwnElements)
{
    CCDictionary *d = CCDictionary::create(), *other = CCDictionary::create();
    d->setObject(CCString::create("1"), "k");
    other->setObject(CCString::create("2"), "k");
    // Both dictionaries have an entry under "k", so a removal that went by the key alone would
    // take the wrong one. The element has to belong to this dictionary.
    d->removeObjectForElememt(other->firstElement());
    d->removeObjectForElememt(nullptr);
    EXPECT_EQ(1u, d->count());
    EXPECT_EQ(1u, other->count());
    d->removeObjectForElememt(d->firstElement());
    EXPECT_EQ(0u, d->count());
    EXPECT_STREQ("2", other->valueForKey("k")->getCString());
}

TEST_F(DictionaryTest, ForeachAllowsRemovingTheCurrentElement)
{
    CCDictionary *d = CCDictionary::create();
    for (const char *key : {"a", "b", "c", "d"}) {
        d->setObject(CCString::create(key), key);
    }
    std::vector<std::string> seen;
    // Removing "b" and then its neighbour "c" shows that the walk can go on from an element that
    // no longer exists, even twice in a row.
    CCDICT_FOREACH(d, element)
    {
        // The key is copied before the removal, and the body does not use the element afterwards.
        seen.push_back(element->getStrKey());
        if (element->getStrKey() == "b" || element->getStrKey() == "c") {
            d->removeObjectForElememt(element);
        }
    }
    EXPECT_EQ((Keys{"a", "b", "c", "d"}), seen);
    EXPECT_EQ((Keys{"a", "d"}), walk(d));
    EXPECT_TRUE(walk(nullptr).empty());
}

TEST_F(DictionaryTest, LongAndBinaryKeysAreKeptWhole)
{
    // The keys differ in index 0 alone. The last 256 of 300 characters are indexes 44 to 299, so
    // keys cut down to that tail would collide and the count would be 1.
    std::string longKey(300, 'k');
    longKey[0] = 'A';
    // the same last 256 characters, another start
    std::string sameTail = longKey;
    sameTail[0] = 'B';

    CCDictionary *d = CCDictionary::create();
    CCString *first = CCString::create("first"), *second = CCString::create("second");
    d->setObject(first, longKey);
    d->setObject(second, sameTail);
    EXPECT_EQ(2u, d->count());
    EXPECT_EQ(first, d->objectForKey(longKey));
    EXPECT_EQ(second, d->objectForKey(sameTail));
    EXPECT_EQ((Keys{longKey, sameTail}), stringKeys(d->allKeys()));

    d->removeObjectForKey(longKey);
    EXPECT_EQ(nullptr, d->objectForKey(longKey));
    EXPECT_EQ(1u, d->count());

    // keys are compared by length and bytes, zero bytes included
    std::string zeroB("a\0b", 3), zeroC("a\0c", 3);
    // The value was removed along with its long key, but it is autoreleased and the pool still
    // keeps it alive. The keys were built with an explicit length of 3, because a plain literal
    // would end at the zero byte.
    d->setObject(first, zeroB);
    d->setObject(CCString::create("c"), zeroC);
    EXPECT_EQ(first, d->objectForKey(zeroB));
    EXPECT_EQ(nullptr, d->objectForKey("a"));
    // The long key that is left, zeroB and zeroC. Keys cut at the zero byte would both be "a",
    // which would give 2.
    EXPECT_EQ(3u, d->count());
}

TEST_F(DictionaryTest, CreateWithDictionaryIsADeepCopyInTheSameOrder)
{
    CCDictionary *inner = CCDictionary::create();
    inner->setObject(CCString::create("deep"), "d");
    CCInteger *box = CCInteger::create(9);

    CCDictionary *d = CCDictionary::create();
    d->setObject(CCString::create("B"), "b");
    d->setObject(CCString::create("A"), "a");
    d->setObject(inner, "inner");
    d->setObject(box, "box");

    CCDictionary *copy = CCDictionary::createWithDictionary(d);
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(d, copy);
    EXPECT_EQ(1u, copy->retainCount()); // autoreleased: the pool holds the only reference
    EXPECT_EQ((Keys{"b", "a", "inner", "box"}), stringKeys(copy->allKeys()));
    // Copied strings are different objects with equal text, and a count of 1 shows that the copy
    // is their sole owner, with no reference leaked on the way.
    for (const char *key : {"a", "b"}) {
        EXPECT_NE(d->objectForKey(key), copy->objectForKey(key)) << key;
        EXPECT_TRUE(d->objectForKey(key)->isEqual(copy->objectForKey(key))) << key;
        EXPECT_EQ(1u, copy->objectForKey(key)->retainCount()) << key;
    }
    // The copy goes down into nested dictionaries: both the inner dictionary and the string inside
    // it are new objects.
    CCDictionary *innerCopy = dynamic_cast<CCDictionary *>(copy->objectForKey("inner"));
    ASSERT_NE(nullptr, innerCopy);
    EXPECT_NE(inner, innerCopy);
    EXPECT_STREQ("deep", innerCopy->valueForKey("d")->getCString());
    EXPECT_NE(inner->objectForKey("d"), innerCopy->objectForKey("d"));
    // boxes cannot copy themselves: shared rather than dropped
    EXPECT_EQ(box, copy->objectForKey("box"));

    CCDictionary *numbers = CCDictionary::create();
    numbers->setObject(CCString::create("x"), 4);
    numbers->setObject(CCString::create("y"), -2);
    CCDictionary *numbersCopy = CCDictionary::createWithDictionary(numbers);
    EXPECT_EQ(CCDictionary::kKeyKindInteger, numbersCopy->getKeyKind());
    EXPECT_STREQ("x", numbersCopy->valueForKey(4)->getCString());
    // The second element in insertion order carries the second key, so order and negative keys
    // survive the copy.
    EXPECT_EQ(-2, numbersCopy->firstElement()->getNext()->getIntKey());

    // Copying an empty dictionary gives an empty one, while copying null gives null.
    CCDictionary *emptyCopy = CCDictionary::createWithDictionary(CCDictionary::create());
    EXPECT_EQ(0u, emptyCopy->count());
    EXPECT_EQ(nullptr, CCDictionary::createWithDictionary(nullptr));
}
