/*
 * Keeps an array in ascending id order, finding each position with one linear scan. Insertion,
 * removal and lookup all go through indexOfSortedObject. Its answer may be a place where the id is
 * missing, so removal and lookup compare the ids again before they use the element.
 */
#include "GUI/CCScrollView/CCSorting.h"

#include "platform/CCCommon.h"

namespace tern2d {
namespace extension {

CCSortableObject *CCArrayForObjectSorting::sortableAt(unsigned int index)
{
    return dynamic_cast<CCSortableObject *>(objectAtIndex(index));
}

unsigned int CCArrayForObjectSorting::indexOfSortedObject(CCSortableObject *object)
{
    if (!object) {
        return CC_INVALID_INDEX;
    }
    const unsigned int id = object->getObjectID();
    unsigned int prev = 0;
    const unsigned int n = count();
    for (unsigned int i = 0; i < n; ++i) {
        CCSortableObject *element = sortableAt(i);
        const unsigned int cur = element ? element->getObjectID() : 0;
        // prev starts at 0, so an id below the first element's matches at position 0. With ids 2,
        // 5, 9, id 5 gives 1, id 6 gives 2 and id 12 falls through to the count, 3.
        if (id == cur || (prev <= id && id < cur)) {
            return i;
        }
        prev = cur;
    }
    return n;
}

void CCArrayForObjectSorting::insertSortedObject(CCSortableObject *object)
{
    CCObject *asObject = dynamic_cast<CCObject *>(object);
    if (!asObject) {
        CCLog("CCArrayForObjectSorting::insertSortedObject: not an engine object; ignored");
        return;
    }
    // With an equal id already present, the new object goes in front of it.
    insertObject(asObject, indexOfSortedObject(object));
}

void CCArrayForObjectSorting::removeSortedObject(CCSortableObject *object)
{
    if (count() == 0 || !object) {
        return;
    }
    const unsigned int index = indexOfSortedObject(object);
    if (index < count()) {
        CCSortableObject *found = sortableAt(index);
        if (found && found->getObjectID() == object->getObjectID()) {
            removeObjectAtIndex(index);
        }
    }
}

CCSortableObject *CCArrayForObjectSorting::objectWithObjectID(unsigned int objectID)
{
    if (count() == 0) {
        return nullptr;
    }
    // A key on the stack is enough, because the search only reads its id.
    CCSortedObject key;
    key.setObjectID(objectID);
    const unsigned int index = indexOfSortedObject(&key);
    if (index < count()) {
        CCSortableObject *found = sortableAt(index);
        if (found && found->getObjectID() == objectID) {
            return found;
        }
    }
    return nullptr;
}

} // namespace extension
} // namespace tern2d
