// Set of distinct retained objects, walked by ascending address (the touches of one event, paused targets).
#pragma once

#include <set>

#include "cocoa/CCObject.h"

namespace tern2d {

typedef std::set<CCObject *>::iterator CCSetIterator;

// Holds one reference per member; null is never a member (adding null is refused). Main thread only.
class CCSet : public CCObject
{
public:
    CCSet();
    // The same members, each retained once more.
    CCSet(const CCSet &other);
    CCSet &operator=(const CCSet &other) = delete;
    virtual ~CCSet();

    // A new set with the same members, owned by the caller (not autoreleased). CCObject::copy() of a set
    // is null, as sets do not take part in the copy protocol.
    CCSet *copy();
    CCSet *mutableCopy();

    int count();
    void addObject(CCObject *object);
    void removeObject(CCObject *object);
    // Releases every member once, in ascending address order.
    void removeAllObjects();
    bool containsObject(CCObject *object);

    CCSetIterator begin();
    CCSetIterator end();
    // The member with the lowest address, or null when the set is empty.
    CCObject *anyObject();

    virtual void acceptVisitor(CCDataVisitor &visitor);

private:
    std::set<CCObject *> *members;
};

} // namespace tern2d
