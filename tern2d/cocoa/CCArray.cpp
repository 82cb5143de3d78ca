/*
 * Wraps the ccArray functions in a reference-counted object, adding null and range checks where a
 * call needs them. The methods share one storage block, which the constructor allocates and
 * initWithCapacity replaces. Most factories build an array, fill it and then autorelease it, while
 * the file loader and copyWithZone also serve callers that want to own the result.
 */
#include "cocoa/CCArray.h"

#include <cstdarg>
#include <cstdlib>

#include "cocoa/CCDataVisitor.h"
#include "platform/CCFileUtils.h"

namespace tern2d {

// Storage exists from here on, so an array works without any init call; create() relies on that.
CCArray::CCArray()
    : storage(ccArrayNew(1))
{
}

CCArray::~CCArray()
{
    ccArrayFree(storage);
}

CCArray *CCArray::create()
{
    CCArray *array = new CCArray();
    array->autorelease();
    return array;
}

CCArray *CCArray::create(CCObject *object, ...)
{
    if (!object) {
        return nullptr;
    }
    CCArray *array = create();
    // The named argument is added by hand because va_start begins with the argument after it.
    array->addObject(object);
    va_list args;
    va_start(args, object);
    // Only a null pointer ends the loop. A caller that leaves it out makes va_arg read beyond the
    // arguments passed.
    for (CCObject *next = va_arg(args, CCObject *); next; next = va_arg(args, CCObject *)) {
        array->addObject(next);
    }
    va_end(args);
    return array;
}

CCArray *CCArray::createWithObject(CCObject *object)
{
    CCArray *array = new CCArray();
    array->initWithObject(object);
    array->autorelease();
    return array;
}

CCArray *CCArray::createWithCapacity(unsigned int capacity)
{
    CCArray *array = new CCArray();
    array->initWithCapacity(capacity);
    array->autorelease();
    return array;
}

CCArray *CCArray::createWithArray(CCArray *other)
{
    if (!other) {
        return nullptr;
    }
    // The copy comes with a reference owned by this function, which autorelease() hands to the
    // pool. The cast back holds because copyWithZone builds a CCArray.
    CCObject *copy = other->copy();
    copy->autorelease();
    return static_cast<CCArray *>(copy);
}

CCArray *CCArray::createWithContentsOfFileThreadSafe(const char *path)
{
    // A null path skips the file lookup and ends in the same empty array as a failed load. The
    // result is therefore never null, and createWithContentsOfFile can autorelease it unchecked.
    CCArray *array = path ? CCFileUtils::sharedFileUtils()->createCCArrayWithContentsOfFile(path) : nullptr;
    return array ? array : new CCArray();
}

CCArray *CCArray::createWithContentsOfFile(const char *path)
{
    CCArray *array = createWithContentsOfFileThreadSafe(path);
    array->autorelease();
    return array;
}

bool CCArray::init()
{
    return initWithCapacity(1);
}

bool CCArray::initWithObject(CCObject *object)
{
    initWithCapacity(1);
    // A null object is refused here, which leaves the array empty while the method still returns
    // true.
    addObject(object);
    return true;
}

bool CCArray::initWithCapacity(unsigned int capacity)
{
    // Install the new storage before releasing the old entries, so that a destructor running during
    // those releases finds a valid (empty) array.
    ccArray *old = storage;
    storage = ccArrayNew(capacity);
    ccArrayFree(old);
    return true;
}

unsigned int CCArray::count() const
{
    return storage->count;
}

unsigned int CCArray::capacity() const
{
    return storage->capacity;
}

unsigned int CCArray::indexOfObject(CCObject *object) const
{
    return ccArrayGetIndexOfObject(storage, object);
}

CCObject *CCArray::objectAtIndex(unsigned int index)
{
    // The index is unsigned, so a negative number passed by mistake turns into a huge one and also
    // yields null.
    return index < storage->count ? storage->items[index] : nullptr;
}

CCObject *CCArray::lastObject()
{
    return storage->count > 0 ? storage->items[storage->count - 1] : nullptr;
}

CCObject *CCArray::randomObject()
{
    if (storage->count == 0) {
        return nullptr;
    }
    // The factor is 1 / 2^31, which maps draws onto 0 to 1 where RAND_MAX is 2147483647. With 5
    // entries a draw of 1610612736 becomes 0.75, then 3.75, and picks index 3.
    float r = static_cast<float>(rand()) * (1.0f / 2147483648.0f);
    // The largest draws round up to 1.0, which would index past the end.
    if (r == 1.0f) {
        r = 0.0f;
    }
    unsigned int index = static_cast<unsigned int>(static_cast<float>(storage->count) * r);
    if (index >= storage->count) {
        index = storage->count - 1;
    }
    return storage->items[index];
}

bool CCArray::containsObject(CCObject *object) const
{
    return ccArrayContainsObject(storage, object);
}

bool CCArray::isEqualToArray(CCArray *other)
{
    // Arrays of different lengths are unequal; comparing entry by entry would read past the shorter one.
    if (!other || other->count() != count()) {
        return false;
    }
    for (unsigned int i = 0; i < storage->count; ++i) {
        if (!storage->items[i]->isEqual(other->storage->items[i])) {
            return false;
        }
    }
    return true;
}

void CCArray::addObject(CCObject *object)
{
    ccArrayAppendObjectWithResize(storage, object);
}

void CCArray::addObjectsFromArray(CCArray *other)
{
    if (other) {
        ccArrayAppendArrayWithResize(storage, other->storage);
    }
}

void CCArray::insertObject(CCObject *object, unsigned int index)
{
    ccArrayInsertObjectAtIndex(storage, object, index);
}

void CCArray::removeLastObject(bool releaseObject)
{
    // On an empty array count - 1 would wrap round to the largest unsigned value, so the test must
    // come first.
    if (storage->count > 0) {
        ccArrayRemoveObjectAtIndex(storage, storage->count - 1, releaseObject);
    }
}

void CCArray::removeObject(CCObject *object, bool releaseObject)
{
    ccArrayRemoveObject(storage, object, releaseObject);
}

void CCArray::removeObjectAtIndex(unsigned int index, bool releaseObject)
{
    ccArrayRemoveObjectAtIndex(storage, index, releaseObject);
}

void CCArray::removeObjectsInArray(CCArray *other)
{
    if (other) {
        ccArrayRemoveArray(storage, other->storage);
    }
}

void CCArray::removeAllObjects()
{
    ccArrayRemoveAllObjects(storage);
}

void CCArray::fastRemoveObject(CCObject *object)
{
    ccArrayFastRemoveObject(storage, object);
}

void CCArray::fastRemoveObjectAtIndex(unsigned int index)
{
    ccArrayFastRemoveObjectAtIndex(storage, index);
}

void CCArray::exchangeObject(CCObject *object1, CCObject *object2)
{
    // Both positions are looked up before anything moves, so if either object is absent the array
    // keeps its order.
    unsigned int index1 = ccArrayGetIndexOfObject(storage, object1);
    if (index1 == CC_INVALID_INDEX) {
        return;
    }
    unsigned int index2 = ccArrayGetIndexOfObject(storage, object2);
    if (index2 == CC_INVALID_INDEX) {
        return;
    }
    ccArraySwapObjectsAtIndexes(storage, index1, index2);
}

void CCArray::exchangeObjectAtIndex(unsigned int index1, unsigned int index2)
{
    ccArraySwapObjectsAtIndexes(storage, index1, index2);
}

void CCArray::replaceObjectAtIndex(unsigned int index, CCObject *object, bool releaseObject)
{
    // Both tests must precede the two steps below. A refused null insert would leave the removal
    // to drop the following entry, and an index equal to count would pass as an append.
    if (!object || index >= storage->count) {
        return;
    }
    // Inserting first pushes the old entry to index + 1, where it is then removed: X at 1 in A, B,
    // C gives A, X, B, C and then A, X, C. The new object is retained before the old one is
    // released, so replacing an entry with itself does not destroy it.
    ccArrayInsertObjectAtIndex(storage, object, index);
    ccArrayRemoveObjectAtIndex(storage, index + 1, releaseObject);
}

void CCArray::reverseObjects()
{
    unsigned int n = storage->count;
    if (n > 1) {
        // Stopping at half avoids swapping each pair back again. With 5 entries the swaps are 0
        // with 4 and 1 with 3, and the middle one stays.
        for (unsigned int i = 0; i < n / 2; ++i) {
            ccArraySwapObjectsAtIndexes(storage, i, n - 1 - i);
        }
    }
}

void CCArray::reduceMemoryFootprint()
{
    ccArrayShrink(storage);
}

CCObject *CCArray::copyWithZone(CCZone *)
{
    CCArray *array = new CCArray();
    // Room for all entries is reserved at once, so the appends below need not grow the storage; an
    // empty source still asks for 1.
    array->initWithCapacity(storage->count > 0 ? storage->count : 1);
    for (unsigned int i = 0; i < storage->count; ++i) {
        CCObject *entry = storage->items[i];
        CCObject *copy = entry->copy();
        if (copy) {
            array->addObject(copy);
            // The new array has retained the copy for itself, so the reference that came from
            // copy() is given up; otherwise each copied entry would leak.
            copy->release();
        } else {
            // An entry that cannot copy itself (a boxed number, a set) is shared rather than lost.
            array->addObject(entry);
        }
    }
    return array;
}

void CCArray::acceptVisitor(CCDataVisitor &visitor)
{
    // The visitor receives this as a CCArray pointer, so it need not work out the type of the
    // object itself.
    visitor.visit(this);
}

} // namespace tern2d
