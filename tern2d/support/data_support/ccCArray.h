// Plain growable arrays for hot paths: _ccArray holds retained objects, _ccCArray holds untyped values.
// Main thread only; nothing here locks.
#pragma once

namespace tern2d {

class CCObject;

// Answered by the index lookups when the object is absent.
const unsigned int CC_INVALID_INDEX = 0xFFFFFFFF;

// Owns one reference per entry; null is never stored. Allocated with malloc, released with ccArrayFree.
typedef struct _ccArray
{
    unsigned int count;    // entries in use
    unsigned int capacity; // slots allocated, never below 1
    CCObject **items;      // `capacity` slots, the first `count` are entries
} ccArray;

ccArray *ccArrayNew(unsigned int capacity);
// Releases the entries (last first), frees the array and sets the caller's pointer to null.
void ccArrayFree(ccArray *&array);
bool ccArrayDoubleCapacity(ccArray *array);
// Doubles until count + extra fits.
bool ccArrayEnsureExtraCapacity(ccArray *array, unsigned int extra);
// Shrinks the slots to count (1 when empty).
void ccArrayShrink(ccArray *array);

unsigned int ccArrayGetIndexOfObject(ccArray *array, CCObject *object);
bool ccArrayContainsObject(ccArray *array, CCObject *object);

void ccArrayAppendObject(ccArray *array, CCObject *object);
void ccArrayAppendObjectWithResize(ccArray *array, CCObject *object);
void ccArrayAppendArray(ccArray *array, ccArray *plus);
void ccArrayAppendArrayWithResize(ccArray *array, ccArray *plus);
void ccArrayInsertObjectAtIndex(ccArray *array, CCObject *object, unsigned int index);
void ccArraySwapObjectsAtIndexes(ccArray *array, unsigned int index1, unsigned int index2);

// Releases from the last entry to the first; each entry is out of the count while it is released.
void ccArrayRemoveAllObjects(ccArray *array);
// Ordered removal. With releaseObject false the array's reference passes to the caller.
void ccArrayRemoveObjectAtIndex(ccArray *array, unsigned int index, bool releaseObject = true);
// Releases the entry and moves the last entry into its slot (order not kept).
void ccArrayFastRemoveObjectAtIndex(ccArray *array, unsigned int index);
void ccArrayFastRemoveObject(ccArray *array, CCObject *object);
void ccArrayRemoveObject(ccArray *array, CCObject *object, bool releaseObject = true);
// Removes one occurrence per entry of `minus`.
void ccArrayRemoveArray(ccArray *array, ccArray *minus);

// Untyped values, not retained. Appends and inserts always leave one free slot.
typedef struct _ccCArray
{
    unsigned int count;
    unsigned int capacity;
    void **items;
} ccCArray;

ccCArray *ccCArrayNew(unsigned int capacity);
void ccCArrayFree(ccCArray *array);
void ccCArrayRemoveAllValues(ccCArray *array);
bool ccCArrayContainsValue(ccCArray *array, void *value);
void ccCArrayInsertValueAtIndex(ccCArray *array, void *value, unsigned int index);
void ccCArrayAppendValue(ccCArray *array, void *value);
void ccCArrayRemoveValueAtIndex(ccCArray *array, unsigned int index);
void ccCArrayRemoveValue(ccCArray *array, void *value);

} // namespace tern2d
