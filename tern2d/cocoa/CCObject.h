// Root of every engine class: intrusive reference count, object ids and the copy protocol.
#pragma once

namespace tern2d {

class CCObject;
class CCDataVisitor;

// The object a copy should fill. A subclass that has already made the copy passes it down, so that each
// base class only copies its own fields.
class CCZone
{
public:
    explicit CCZone(CCObject *copyObject = nullptr) : copyObject(copyObject) {}

    CCObject *copyObject; // not owned
};

class CCCopying
{
public:
    virtual ~CCCopying() {}

    // Classes that support copy() override this; the default cannot copy and answers null.
    virtual CCObject *copyWithZone(CCZone *zone);
};

// Created with one reference owned by the creator; release() of the last reference deletes the object.
// Reference counts are not atomic: an object is used by one thread at a time (see CCAutoreleasePool).
class CCObject : public CCCopying
{
public:
    CCObject();
    // A copied object is a new object: a fresh id, one reference, no pending autoreleases and no script
    // object, whatever the source's bookkeeping was.
    CCObject(const CCObject &other);
    CCObject &operator=(const CCObject &other);
    virtual ~CCObject();

    void retain();
    void release();
    // Hands the creator's reference to the current thread's autorelease pool and returns this object.
    CCObject *autorelease();
    // copyWithZone(null): a new object owned by the caller (not autoreleased), or null when the class
    // cannot be copied.
    CCObject *copy();

    bool isSingleReference() const { return referenceCount == 1; }
    unsigned int retainCount() const { return referenceCount; }
    // Whether a pool still holds a release of this object: the creator's reference has been handed on.
    bool isAutoreleasePending() const { return autoreleaseCount > 0; }

    // Identity by default; value classes compare their contents.
    virtual bool isEqual(const CCObject *object);
    virtual void acceptVisitor(CCDataVisitor &visitor);
    // Called by the scheduler on update targets.
    virtual void update(float dt);

    // Process-wide, starts at 1, never reused; taken atomically because worker threads construct objects too.
    const unsigned int objectId;
    // 0 until the script runtime first hands the object to scripts, which then stores objectId here.
    int scriptObjectId;

protected:
    unsigned int referenceCount;
    // Pending autoreleases of this object in pools.
    unsigned int autoreleaseCount;

    friend class CCAutoreleasePool;
};

// The object a copyWithZone fills: the one a subclass placed in the zone, or a new T, in which case the
// zone is pointed at `ownZone` holding it, so the base levels fill the same object.
template <class T> T *copyObjectFor(CCZone *&zone, CCZone &ownZone)
{
    if (zone && zone->copyObject)
        return static_cast<T *>(zone->copyObject);
    T *copy = new T();
    ownZone.copyObject = copy;
    zone = &ownZone;
    return copy;
}

// Stores `value` in a retained slot: the new value is retained before the old one is released, so
// storing the current value again is safe.
template <class T> void replaceRetained(T *&slot, T *value)
{
    if (value)
        value->retain();
    if (slot)
        slot->release();
    slot = value;
}

// An autoreleased copy of `object`, for handing to an initialiser that retains it; null for null or for
// an object that cannot be copied.
template <class T> T *autoreleasedCopy(T *object)
{
    if (!object)
        return nullptr;
    CCObject *copy = object->copy();
    if (!copy)
        return nullptr;
    copy->autorelease();
    return static_cast<T *>(copy);
}

} // namespace tern2d
