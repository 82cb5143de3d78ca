#include "cocoa/CCObject.h"

#include <atomic>
#include <cassert>

#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDataVisitor.h"
#include "script_support/CCScriptSupport.h"

namespace tern2d {

namespace {

std::atomic<unsigned int> s_lastObjectId{0};

unsigned int nextObjectId()
{
    return ++s_lastObjectId;
}

} // namespace

CCObject *CCCopying::copyWithZone(CCZone *)
{
    return nullptr;
}

CCObject::CCObject()
    : objectId(nextObjectId())
    , scriptObjectId(0)
    , referenceCount(1)
    , autoreleaseCount(0)
{
}

CCObject::CCObject(const CCObject &)
    : CCCopying()
    , objectId(nextObjectId())
    , scriptObjectId(0)
    , referenceCount(1)
    , autoreleaseCount(0)
{
}

CCObject &CCObject::operator=(const CCObject &)
{
    // Identity and ownership bookkeeping belong to the object, not to its value.
    return *this;
}

CCObject::~CCObject()
{
    // Released once too often while still pending in the pool: the pool must not release it again.
    if (autoreleaseCount > 0) {
        CCPoolManager::sharedPoolManager()->removeObject(this);
    }

    CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    if (!engine) {
        return;
    }
    if (scriptObjectId != 0) {
        engine->removeScriptObjectByCCObject(this);
    } else if (engine->getScriptType() == kScriptTypeJavascript) {
        // A JavaScript engine tracks objects it was never handed as well.
        engine->removeScriptObjectByCCObject(this);
    }
}

void CCObject::retain()
{
    assert(referenceCount > 0 && "retain of a destroyed object");
    ++referenceCount;
}

void CCObject::release()
{
    assert(referenceCount > 0 && "release of a destroyed object");
    --referenceCount;
    if (referenceCount == 0) {
        delete this;
    }
}

CCObject *CCObject::autorelease()
{
    CCPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

CCObject *CCObject::copy()
{
    return copyWithZone(nullptr);
}

bool CCObject::isEqual(const CCObject *object)
{
    return this == object;
}

void CCObject::acceptVisitor(CCDataVisitor &visitor)
{
    visitor.visitObject(this);
}

void CCObject::update(float)
{
}

} // namespace tern2d
