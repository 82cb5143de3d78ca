// Growable array of retained objects: children of a node, autorelease pools, observer lists, scripts.
#pragma once

#include "cocoa/CCObject.h"
#include "support/data_support/ccCArray.h"

namespace tern2d {

// Walks by index. Null is never stored: adding or inserting null is refused and leaves the array as it was.
// Main thread only.
class CCArray : public CCObject
{
public:
    CCArray();
    virtual ~CCArray();

    // Factories return autoreleased arrays.
    static CCArray *create();
    // A null-terminated list of objects; null when the first one is null.
    static CCArray *create(CCObject *object, ...);
    static CCArray *createWithObject(CCObject *object);
    static CCArray *createWithCapacity(unsigned int capacity);
    // A deep copy of `other` (see copyWithZone).
    static CCArray *createWithArray(CCArray *other);
    // The array at the root of a property list; an empty array when the file is missing or its root is
    // not an array.
    static CCArray *createWithContentsOfFile(const char *path);
    // The same, not autoreleased: the caller owns it, so a worker thread can use it.
    static CCArray *createWithContentsOfFileThreadSafe(const char *path);

    // Each initialiser drops the previous entries (released) and starts afresh.
    bool init();
    bool initWithObject(CCObject *object);
    bool initWithCapacity(unsigned int capacity);

    unsigned int count() const;
    unsigned int capacity() const;
    // CC_INVALID_INDEX when absent.
    unsigned int indexOfObject(CCObject *object) const;
    // Null when the index is out of range.
    CCObject *objectAtIndex(unsigned int index);
    CCObject *lastObject();
    CCObject *randomObject();
    bool containsObject(CCObject *object) const;
    // Same count and isEqual() entry by entry.
    bool isEqualToArray(CCArray *other);

    void addObject(CCObject *object);
    void addObjectsFromArray(CCArray *other);
    // index <= count; otherwise nothing happens.
    void insertObject(CCObject *object, unsigned int index);

    // Removals with releaseObject false hand the array's reference to the caller.
    void removeLastObject(bool releaseObject = true);
    void removeObject(CCObject *object, bool releaseObject = true);
    void removeObjectAtIndex(unsigned int index, bool releaseObject = true);
    void removeObjectsInArray(CCArray *other);
    void removeAllObjects();
    void fastRemoveObject(CCObject *object);
    void fastRemoveObjectAtIndex(unsigned int index);

    void exchangeObject(CCObject *object1, CCObject *object2);
    void exchangeObjectAtIndex(unsigned int index1, unsigned int index2);
    void replaceObjectAtIndex(unsigned int index, CCObject *object, bool releaseObject = true);
    void reverseObjects();
    void reduceMemoryFootprint();

    // Range-for over the entries; do not add or remove entries while walking.
    CCObject **begin() { return storage->items; }
    CCObject **end() { return storage->items + storage->count; }

    // A new array (reference count 1) holding a copy() of each entry; the zone is ignored.
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void acceptVisitor(CCDataVisitor &visitor);

    // Never null after construction; engine hot paths work on it directly.
    ccArray *storage;
};

} // namespace tern2d
