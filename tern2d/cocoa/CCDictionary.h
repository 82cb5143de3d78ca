// Keyed container of retained objects, walked in insertion order: property lists, components by name, scripts.
#pragma once

#include <string>
#include <unordered_map>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCArray;
class CCString;

// One entry: a string key or an integer key, and the value the dictionary holds a reference on.
class CCDictElement
{
public:
    // The whole string key (never cut short); empty for an integer key.
    const std::string &getStrKey() const { return keyText; }
    // 0 for a string key.
    long getIntKey() const { return keyNumber; }
    CCObject *getObject() const { return object; }
    // The element inserted after this one, or null.
    CCDictElement *getNext() const { return next; }

private:
    CCDictElement(const std::string &key, CCObject *object);
    CCDictElement(long key, CCObject *object);

    std::string keyText;
    long keyNumber;
    CCObject *object;
    // Insertion-order links.
    CCDictElement *prev;
    CCDictElement *next;

    friend class CCDictionary;
};

// Walks the elements of a dictionary in insertion order; the current element may be removed in the body.
#define CCDICT_FOREACH(__dict__, __el__)                                                              \
    for (::tern2d::CCDictElement *__el__ = ::tern2d::firstElementOf(__dict__),                       \
                                 *__el__##_next = __el__ ? __el__->getNext() : nullptr;               \
         __el__; __el__ = __el__##_next, __el__##_next = __el__ ? __el__->getNext() : nullptr)

// Keys are either all strings or all integers: the first setObject() fixes the kind for the life of the
// dictionary, and keys of the other kind are refused (logged) rather than mixed in. Null values are
// refused too. Main thread only.
class CCDictionary : public CCObject
{
public:
    enum KeyKind
    {
        kKeyKindNone = 0,
        kKeyKindString,
        kKeyKindInteger,
    };

    CCDictionary();
    virtual ~CCDictionary();

    // Factories return autoreleased dictionaries.
    static CCDictionary *create();
    // A deep copy of `other` (see copyWithZone); null for null.
    static CCDictionary *createWithDictionary(CCDictionary *other);
    // The property list at `path` (see CCFileUtils); null when the file cannot be read.
    static CCDictionary *createWithContentsOfFile(const char *path);
    // The same, owned by the caller (reference count 1, not autoreleased): for worker threads.
    static CCDictionary *createWithContentsOfFileThreadSafe(const char *path);

    unsigned int count() const;
    KeyKind getKeyKind() const { return keyKind; }

    // Stores `object` (retained) under `key`. A key already present takes the new value and moves to the
    // end of the insertion order, unless the value is the same object (then nothing changes).
    void setObject(CCObject *object, const std::string &key);
    void setObject(CCObject *object, long key);

    // The value, or null.
    CCObject *objectForKey(const std::string &key);
    CCObject *objectForKey(long key);

    // The value when it is a CCString, otherwise a new autoreleased empty string (never null).
    const CCString *valueForKey(const std::string &key);
    const CCString *valueForKey(long key);

    void removeObjectForKey(const std::string &key);
    void removeObjectForKey(long key);
    // Removes each key named by a CCString entry of `keys`; other entries are skipped.
    void removeObjectsForKeys(CCArray *keys);
    // Nothing for null or for an element of another dictionary.
    void removeObjectForElememt(CCDictElement *element);
    // Releases the values from the first inserted to the last. The key kind stays fixed.
    void removeAllObjects();

    // Null when empty; otherwise a new key object (CCString or CCInteger) per element, in insertion order.
    CCArray *allKeys();
    // Null when empty; otherwise the keys whose value is `object` itself, in insertion order (maybe none).
    CCArray *allKeysForObject(CCObject *object);

    // The first element in insertion order, or null; walk on with CCDictElement::getNext().
    CCDictElement *firstElement() const { return first; }

    // A new dictionary (reference count 1) with a copy() of each value under the same keys, in the same
    // order; values that cannot copy themselves are shared. The zone is ignored.
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void acceptVisitor(CCDataVisitor &visitor);

private:
    // Appends a new element without looking for an existing one.
    void setObjectUnSafe(CCObject *object, const std::string &key);
    void setObjectUnSafe(CCObject *object, long key);
    void append(CCDictElement *element);
    void unlink(CCDictElement *element);
    bool acceptsKind(KeyKind kind, const char *operation);
    CCObject *keyObject(const CCDictElement *element) const;

    std::unordered_map<std::string, CCDictElement *> byText;
    std::unordered_map<long, CCDictElement *> byNumber;
    // Insertion order.
    CCDictElement *first;
    CCDictElement *last;
    KeyKind keyKind;
};

// Where CCDICT_FOREACH starts: the first element, none for a null dictionary. A function, so the
// dictionary expression is evaluated once, and a dictionary given as `&reference` is not compared with null.
inline CCDictElement *firstElementOf(const CCDictionary *dictionary)
{
    return dictionary ? dictionary->firstElement() : nullptr;
}

} // namespace tern2d
