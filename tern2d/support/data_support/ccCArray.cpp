/*
 * Implements two growable pointer arrays: ccArray retains the objects it stores, while ccCArray
 * holds raw pointers whose lifetime is the caller's concern. Both keep their entries contiguous in
 * the first count slots and double the slots to grow, so a pointer into items may not survive an
 * insertion. ccArray grows when room is needed, whereas ccCArray grows ahead to keep a slot free.
 * Searches are linear and compare pointers. An insertion that cannot get memory returns without
 * storing, which a caller can tell only from count.
 */
#include "support/data_support/ccCArray.h"

#include <cstdlib>
#include <cstring>

#include "cocoa/CCObject.h"

namespace tern2d {

// ---- _ccArray: retained objects ----

ccArray *ccArrayNew(unsigned int capacity)
{
    // Growth works by doubling, and a capacity of 0 would stay 0 however often it is doubled.
    if (capacity == 0) {
        capacity = 1;
    }
    ccArray *array = static_cast<ccArray *>(malloc(sizeof(ccArray)));
    if (!array) {
        return nullptr;
    }
    array->count = 0;
    array->capacity = capacity;
    array->items = static_cast<CCObject **>(calloc(capacity, sizeof(CCObject *)));
    if (!array->items) {
        free(array);
        return nullptr;
    }
    return array;
}

void ccArrayFree(ccArray *&array)
{
    if (!array) {
        return;
    }
    // Has to come before the slots are freed, because the entries are read from them to be
    // released.
    ccArrayRemoveAllObjects(array);
    free(array->items);
    free(array);
    array = nullptr;
}

// On allocation failure the array keeps its old slots and answers false.
static bool resizeSlots(ccArray *array, unsigned int capacity)
{
    // The result goes to a local first: realloc leaves the old block valid on failure, and
    // overwriting items with null would lose it.
    CCObject **items = static_cast<CCObject **>(realloc(array->items, capacity * sizeof(CCObject *)));
    if (!items) {
        return false;
    }
    array->items = items;
    array->capacity = capacity;
    return true;
}

bool ccArrayDoubleCapacity(ccArray *array)
{
    // Doubling anything larger would wrap in 32 bits: 0x80000000 * 2 gives 0.
    if (array->capacity > 0x7FFFFFFFu) {
        return false;
    }
    return resizeSlots(array, array->capacity * 2);
}

bool ccArrayEnsureExtraCapacity(ccArray *array, unsigned int extra)
{
    // With capacity 4, count 3 and extra 6, 9 slots are needed, so the capacity goes 4, 8, 16. If
    // a later doubling fails, the earlier ones stay in effect.
    while (array->capacity < array->count + extra) {
        if (!ccArrayDoubleCapacity(array)) {
            return false;
        }
    }
    return true;
}

void ccArrayShrink(ccArray *array)
{
    // An empty array with one slot is already at its minimum. The result of the resize can be
    // ignored, since the old slots still hold every entry.
    if (array->capacity > array->count && !(array->count == 0 && array->capacity == 1)) {
        resizeSlots(array, array->count ? array->count : 1);
    }
}

unsigned int ccArrayGetIndexOfObject(ccArray *array, CCObject *object)
{
    // Finds the first occurrence when an object is stored more than once.
    for (unsigned int i = 0; i < array->count; ++i) {
        if (array->items[i] == object) {
            return i;
        }
    }
    return CC_INVALID_INDEX;
}

bool ccArrayContainsObject(ccArray *array, CCObject *object)
{
    return ccArrayGetIndexOfObject(array, object) != CC_INVALID_INDEX;
}

void ccArrayAppendObject(ccArray *array, CCObject *object)
{
    if (!object) {
        return;
    }
    // Callers make room first; growing here instead of writing past the slots keeps a slip harmless.
    if (array->count == array->capacity && !ccArrayDoubleCapacity(array)) {
        return;
    }
    object->retain();
    array->items[array->count] = object;
    array->count++;
}

void ccArrayAppendObjectWithResize(ccArray *array, CCObject *object)
{
    if (!object || !ccArrayEnsureExtraCapacity(array, 1)) {
        return;
    }
    ccArrayAppendObject(array, object);
}

void ccArrayAppendArray(ccArray *array, ccArray *plus)
{
    if (array == plus) {
        // Appending an array to itself: walk only the entries that were there before.
        unsigned int n = plus->count;
        // Reads through array->items on each pass because an append may move the slots. With 3
        // entries, 0 to 2 are copied to 3 to 5.
        for (unsigned int i = 0; i < n; ++i) {
            ccArrayAppendObject(array, array->items[i]);
        }
        return;
    }
    for (unsigned int i = 0; i < plus->count; ++i) {
        ccArrayAppendObject(array, plus->items[i]);
    }
}

void ccArrayAppendArrayWithResize(ccArray *array, ccArray *plus)
{
    // Room for all of plus is made before the first append, so a failed growth adds nothing
    // instead of a part.
    if (!ccArrayEnsureExtraCapacity(array, plus->count)) {
        return;
    }
    ccArrayAppendArray(array, plus);
}

void ccArrayInsertObjectAtIndex(ccArray *array, CCObject *object, unsigned int index)
{
    // An index equal to count is valid and appends. Growth is tested last, so rejected arguments
    // never cause a reallocation.
    if (!object || index > array->count || !ccArrayEnsureExtraCapacity(array, 1)) {
        return;
    }
    unsigned int remaining = array->count - index;
    // The ranges overlap, hence memmove. With count 4 and index 1, entries 1 to 3 move to 2 to 4.
    if (remaining > 0) {
        memmove(&array->items[index + 1], &array->items[index], sizeof(CCObject *) * remaining);
    }
    object->retain();
    array->items[index] = object;
    array->count++;
}

void ccArraySwapObjectsAtIndexes(ccArray *array, unsigned int index1, unsigned int index2)
{
    if (index1 >= array->count || index2 >= array->count) {
        return;
    }
    // Both objects stay in the array, so their reference counts need no change.
    CCObject *object = array->items[index1];
    array->items[index1] = array->items[index2];
    array->items[index2] = object;
}

void ccArrayRemoveAllObjects(ccArray *array)
{
    // count is read afresh on each pass, so an entry added by code that a release runs is removed
    // too.
    while (array->count > 0) {
        array->count--;
        array->items[array->count]->release();
    }
}

void ccArrayRemoveObjectAtIndex(ccArray *array, unsigned int index, bool releaseObject)
{
    if (index >= array->count) {
        return;
    }
    // Released while still in the array, with the count unchanged.
    if (releaseObject && array->items[index]) {
        array->items[index]->release();
    }
    array->count--;
    unsigned int remaining = array->count - index;
    // Closes the gap: with 5 entries and index 1, entries 2 to 4 move to 1 to 3. The vacated last
    // slot keeps its old pointer, which lies outside count.
    if (remaining > 0) {
        memmove(&array->items[index], &array->items[index + 1], sizeof(CCObject *) * remaining);
    }
}

void ccArrayFastRemoveObjectAtIndex(ccArray *array, unsigned int index)
{
    if (index >= array->count) {
        return;
    }
    array->items[index]->release();
    // With 5 entries and index 1, entry 4 moves into slot 1. When the last entry is the one
    // removed, the assignment copies the slot onto itself.
    unsigned int last = --array->count;
    array->items[index] = array->items[last];
}

void ccArrayFastRemoveObject(ccArray *array, CCObject *object)
{
    unsigned int index = ccArrayGetIndexOfObject(array, object);
    if (index != CC_INVALID_INDEX) {
        ccArrayFastRemoveObjectAtIndex(array, index);
    }
}

void ccArrayRemoveObject(ccArray *array, CCObject *object, bool releaseObject)
{
    unsigned int index = ccArrayGetIndexOfObject(array, object);
    if (index != CC_INVALID_INDEX) {
        ccArrayRemoveObjectAtIndex(array, index, releaseObject);
    }
}

void ccArrayRemoveArray(ccArray *array, ccArray *minus)
{
    if (array == minus) {
        // Every entry of the array is one to remove; walking it while it shrinks would skip half.
        ccArrayRemoveAllObjects(array);
        return;
    }
    // Entries of minus that are not in the array are passed over. Each one costs a search from the
    // start.
    for (unsigned int i = 0; i < minus->count; ++i) {
        ccArrayRemoveObject(array, minus->items[i], true);
    }
}

// ---- _ccCArray: untyped values ----

ccCArray *ccCArrayNew(unsigned int capacity)
{
    if (capacity == 0) {
        capacity = 1;
    }
    ccCArray *array = static_cast<ccCArray *>(malloc(sizeof(ccCArray)));
    if (!array) {
        return nullptr;
    }
    array->count = 0;
    array->capacity = capacity;
    // The slots are not cleared, so those at or beyond count hold no meaningful value.
    array->items = static_cast<void **>(malloc(capacity * sizeof(void *)));
    if (!array->items) {
        free(array);
        return nullptr;
    }
    return array;
}

void ccCArrayFree(ccCArray *array)
{
    if (!array) {
        return;
    }
    // Only the slots and the array itself are freed; whatever the values point to is left alone.
    array->count = 0;
    free(array->items);
    free(array);
}

static bool ccCArrayDoubleCapacity(ccCArray *array)
{
    if (array->capacity > 0x7FFFFFFFu) {
        return false;
    }
    unsigned int capacity = array->capacity * 2;
    void **items = static_cast<void **>(realloc(array->items, capacity * sizeof(void *)));
    if (!items) {
        return false;
    }
    array->items = items;
    array->capacity = capacity;
    return true;
}

void ccCArrayRemoveAllValues(ccCArray *array)
{
    // The slots stay allocated for reuse.
    array->count = 0;
}

bool ccCArrayContainsValue(ccCArray *array, void *value)
{
    for (unsigned int i = 0; i < array->count; ++i) {
        if (array->items[i] == value) {
            return true;
        }
    }
    return false;
}

void ccCArrayInsertValueAtIndex(ccCArray *array, void *value, unsigned int index)
{
    // An index equal to count appends. With capacity 4 and count 3 the array grows to 8 before
    // storing, as the new value would take the last free slot; if that growth fails, nothing is
    // stored.
    if (index > array->count) {
        return;
    }
    // Grow before storing, keeping one spare slot.
    if (array->count + 1 >= array->capacity && !ccCArrayDoubleCapacity(array)) {
        return;
    }
    unsigned int remaining = array->count - index;
    if (remaining > 0) {
        memmove(&array->items[index + 1], &array->items[index], sizeof(void *) * remaining);
    }
    array->count++;
    array->items[index] = value;
}

void ccCArrayAppendValue(ccCArray *array, void *value)
{
    // The spare slot normally guarantees room; it is only missing after a failed growth.
    if (array->count >= array->capacity && !ccCArrayDoubleCapacity(array)) {
        return;
    }
    array->items[array->count] = value;
    array->count++;
    // Restores the free slot after storing: when count reaches 4 of 4, the capacity becomes 8. A
    // failure here loses nothing, because the value is already in and the next append tries again.
    if (array->count >= array->capacity) {
        ccCArrayDoubleCapacity(array);
    }
}

void ccCArrayRemoveValueAtIndex(ccCArray *array, unsigned int index)
{
    if (index >= array->count) {
        return;
    }
    array->count--;
    unsigned int remaining = array->count - index;
    if (remaining > 0) {
        memmove(&array->items[index], &array->items[index + 1], sizeof(void *) * remaining);
    }
}

void ccCArrayRemoveValue(ccCArray *array, void *value)
{
    // Stops after the first match, so further occurrences of the value remain.
    for (unsigned int i = 0; i < array->count; ++i) {
        if (array->items[i] == value) {
            ccCArrayRemoveValueAtIndex(array, i);
            return;
        }
    }
}

} // namespace tern2d
