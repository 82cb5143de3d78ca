/*
 * Pairs each membership in a std::set of pointers with one retain: adding and copying take the
 * reference, while removing, clearing and destruction give it back. The destructor frees the
 * heap-allocated std::set only after its members are released.
 */
#include "cocoa/CCSet.h"

#include "cocoa/CCDataVisitor.h"

namespace tern2d {

CCSet::CCSet()
    : members(new std::set<CCObject *>())
{
}

CCSet::CCSet(const CCSet &other)
    : CCObject()
    , members(new std::set<CCObject *>(*other.members))
{
    for (CCObject *member : *members) {
        member->retain();
    }
}

CCSet::~CCSet()
{
    removeAllObjects();
    delete members;
}

CCSet *CCSet::copy()
{
    return new CCSet(*this);
}

CCSet *CCSet::mutableCopy()
{
    return copy();
}

int CCSet::count()
{
    return static_cast<int>(members->size());
}

void CCSet::addObject(CCObject *object)
{
    // insert() reports false for a member already present, so adding an object twice still takes
    // one reference.
    if (object && members->insert(object).second) {
        object->retain();
    }
}

void CCSet::removeObject(CCObject *object)
{
    // Null or a non-member erases nothing and is not released. Erasing comes first because
    // release() may delete the object.
    if (members->erase(object) > 0) {
        object->release();
    }
}

void CCSet::removeAllObjects()
{
    // Empty the set before releasing, so that a member's destructor never sees a half-cleared set.
    std::set<CCObject *> old;
    old.swap(*members);
    for (CCObject *member : old) {
        member->release();
    }
}

bool CCSet::containsObject(CCObject *object)
{
    return members->count(object) > 0;
}

CCSetIterator CCSet::begin()
{
    return members->begin();
}

CCSetIterator CCSet::end()
{
    return members->end();
}

CCObject *CCSet::anyObject()
{
    return members->empty() ? nullptr : *members->begin();
}

void CCSet::acceptVisitor(CCDataVisitor &visitor)
{
    visitor.visit(this);
}

} // namespace tern2d
