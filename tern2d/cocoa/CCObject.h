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

} // namespace tern2d
