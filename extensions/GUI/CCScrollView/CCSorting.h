// An array of objects kept in ascending order of an id they carry: the table view's cells by index.
#pragma once

#include "cocoa/CCArray.h"
#include "support/data_support/ccCArray.h"

namespace tern2d {
namespace extension {

// Implemented by objects that an id-sorted array can hold.
class CCSortableObject
{
public:
    virtual ~CCSortableObject() {}
    virtual void setObjectID(unsigned int objectID) = 0;
    virtual unsigned int getObjectID() = 0;
};

// A bare id, used as a search key.
class CCSortedObject : public CCObject, public CCSortableObject
{
public:
    CCSortedObject() : m_uObjectID(0) {}

    virtual void setObjectID(unsigned int objectID) override { m_uObjectID = objectID; }
    virtual unsigned int getObjectID() override { return m_uObjectID; }

private:
    unsigned int m_uObjectID;
};

// Every element is a CCObject that is also a CCSortableObject; elements stay in ascending id order as long
// as they are added through insertSortedObject. Main thread only.
class CCArrayForObjectSorting : public CCArray
{
public:
    CCArrayForObjectSorting() {}

    // Inserts at the position indexOfSortedObject gives. An object that is not a CCObject is refused.
    void insertSortedObject(CCSortableObject *object);
    // Removes the element at the object's position when it carries the same id.
    void removeSortedObject(CCSortableObject *object);
    // Where the object's id is or would go: the first element whose id equals it or follows it; the count
    // when every id is smaller; CC_INVALID_INDEX for null.
    unsigned int indexOfSortedObject(CCSortableObject *object);
    // The element carrying the id, or null.
    CCSortableObject *objectWithObjectID(unsigned int objectID);

    // The element at `index` as a sortable object; null out of range.
    CCSortableObject *sortableAt(unsigned int index);
};

} // namespace extension
} // namespace tern2d
