// What the actions' create factories and copyWithZone bodies share. Included by the action sources only.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {

// A new object handed to the autorelease pool, for factories without an initialiser.
template <class T> T *autoreleased(T *object)
{
    object->autorelease();
    return object;
}

// The end of a create factory: the new object autoreleased when its initialiser succeeded, otherwise
// released and null. Use as `T *ret = new T(); return autoreleasedOrNull(ret, ret->init...(...));`.
template <class T> T *autoreleasedOrNull(T *object, bool initialised)
{
    if (!initialised) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The start of a copyWithZone at the level of `self`'s class: the object a subclass placed in the zone
// (or a new one of this class), already filled by the levels from Base up. The caller fills its own level.
template <class Base, class T> T *copyWithBase(T *self, CCZone *zone)
{
    CCZone ownZone;
    T *copy = copyObjectFor<T>(zone, ownZone);
    self->Base::copyWithZone(zone);
    return copy;
}

} // namespace tern2d
