/*
 * Carries out one-off changes to a node or calls back into code, each inside update(). Stepping an
 * action calls update(1), while composites call update() directly; both routes reach the same
 * override, which ignores the time value, so each call repeats the whole effect. The target is
 * read at that moment from m_pTarget, so an action must be started before it can affect a node.
 * Copies are built in layers: the base fields first, then each class's own. Call-back actions also
 * hold a reference to their receiver and a script handler id, which have to stay balanced across
 * creation, copying and destruction.
 */
#include "actions/CCActionInstant.h"

#include <typeinfo>

#include "actions/ActionFactory.h"
#include "base_nodes/CCNode.h"
#include "platform/CCPlatformMacros.h"
#include "script_support/CCScriptSupport.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {

namespace {

// Looked up afresh at each use and possibly null, so callers test the result before using it.
CCScriptEngineProtocol *scriptEngine() { return CCScriptEngineManager::sharedManager()->getScriptEngine(); }

} // namespace

// ---- CCActionInstant

CCObject *CCActionInstant::copyWithZone(CCZone *zone) { return copyWithBase<CCFiniteTimeAction>(this, zone); }

// True even before the first step, so a caller must step the action first and ask afterwards.
bool CCActionInstant::isDone() { return true; }

void CCActionInstant::step(float dt)
{
    (void)dt;
    update(1.0f);
}

void CCActionInstant::update(float time) { (void)time; }

// Copying goes through the virtual copyWithZone, so a subclass without its own reverse gets its
// own kind back: a reversed toggle toggles again, and a reversed place sets the same position.
CCFiniteTimeAction *CCActionInstant::reverse()
{
    CCObject *copy = this->copy();
    copy->autorelease();
    return static_cast<CCFiniteTimeAction *>(copy);
}

// ---- CCShow

CCShow *CCShow::create() { return autoreleased(new CCShow()); }

CCObject *CCShow::copyWithZone(CCZone *zone) { return copyWithBase<CCActionInstant>(this, zone); }

void CCShow::update(float time)
{
    (void)time;
    if (m_pTarget)
        m_pTarget->setVisible(true);
}

CCFiniteTimeAction *CCShow::reverse() { return CCHide::create(); }

// ---- CCHide

CCHide *CCHide::create() { return autoreleased(new CCHide()); }

CCObject *CCHide::copyWithZone(CCZone *zone) { return copyWithBase<CCActionInstant>(this, zone); }

void CCHide::update(float time)
{
    (void)time;
    if (m_pTarget)
        m_pTarget->setVisible(false);
}

CCFiniteTimeAction *CCHide::reverse() { return CCShow::create(); }

// ---- CCToggleVisibility

CCToggleVisibility *CCToggleVisibility::create() { return autoreleased(new CCToggleVisibility()); }

CCObject *CCToggleVisibility::copyWithZone(CCZone *zone) { return copyWithBase<CCActionInstant>(this, zone); }

void CCToggleVisibility::update(float time)
{
    (void)time;
    // Depends on the state found at run time: a visible node is hidden, and a second update shows
    // it again.
    if (m_pTarget)
        m_pTarget->setVisible(!m_pTarget->isVisible());
}

// ---- CCRemoveSelf

CCRemoveSelf *CCRemoveSelf::create(bool isNeedCleanUp)
{
    CCRemoveSelf *ret = new CCRemoveSelf();
    return autoreleasedOrNull(ret, ret->init(isNeedCleanUp));
}

bool CCRemoveSelf::init(bool isNeedCleanUp)
{
    m_bIsNeedCleanUp = isNeedCleanUp;
    return true;
}

CCObject *CCRemoveSelf::copyWithZone(CCZone *zone)
{
    CCRemoveSelf *copy = copyWithBase<CCActionInstant>(this, zone);
    copy->init(m_bIsNeedCleanUp);
    return copy;
}

void CCRemoveSelf::update(float time)
{
    (void)time;
    // The parent may hold the last reference to the node, so nothing here touches the target after
    // this call.
    if (m_pTarget)
        m_pTarget->removeFromParentAndCleanup(m_bIsNeedCleanUp);
}

// Does not put the node back: the reverse is another removal with the same cleanup flag.
CCFiniteTimeAction *CCRemoveSelf::reverse() { return CCRemoveSelf::create(m_bIsNeedCleanUp); }

// ---- CCPlace

CCPlace *CCPlace::create(const CCPoint &pos)
{
    CCPlace *ret = new CCPlace();
    return autoreleasedOrNull(ret, ret->initWithPosition(pos));
}

bool CCPlace::initWithPosition(const CCPoint &pos)
{
    m_tPosition = pos;
    return true;
}

CCObject *CCPlace::copyWithZone(CCZone *zone)
{
    CCPlace *copy = copyWithBase<CCActionInstant>(this, zone);
    copy->initWithPosition(m_tPosition);
    return copy;
}

void CCPlace::update(float time)
{
    (void)time;
    if (m_pTarget)
        m_pTarget->setPosition(m_tPosition);
}

// ---- CCCallFunc

CCCallFunc::CCCallFunc() : m_pSelectorTarget(nullptr), m_nScriptHandler(0), m_pCallFunc(nullptr) {}

CCCallFunc::~CCCallFunc()
{
    // With no engine left, the id is simply dropped.
    if (m_nScriptHandler != 0) {
        if (CCScriptEngineProtocol *engine = scriptEngine())
            engine->removeScriptHandler(m_nScriptHandler);
    }
    CC_SAFE_RELEASE(m_pSelectorTarget);
}

CCCallFunc *CCCallFunc::create(CCObject *selectorTarget, SEL_CallFunc selector)
{
    CCCallFunc *ret = new CCCallFunc();
    ret->initWithTarget(selectorTarget);
    ret->m_pCallFunc = selector;
    ret->autorelease();
    return ret;
}

CCCallFunc *CCCallFunc::create(int handler)
{
    CCCallFunc *ret = new CCCallFunc();
    ret->m_nScriptHandler = handler;
    ret->autorelease();
    return ret;
}

bool CCCallFunc::initWithTarget(CCObject *selectorTarget)
{
    // Retaining before releasing matters when the same object is passed in again: the other order
    // could destroy it if this action held the last reference.
    CC_SAFE_RETAIN(selectorTarget);
    CC_SAFE_RELEASE(m_pSelectorTarget);
    m_pSelectorTarget = selectorTarget;
    return true;
}

CCObject *CCCallFunc::copyWithZone(CCZone *zone)
{
    CCCallFunc *copy = copyWithBase<CCActionInstant>(this, zone);
    // The qualified call stays with this class's version even if the copy belongs to a subclass
    // that overrides it.
    copy->CCCallFunc::initWithTarget(m_pSelectorTarget);
    copy->m_pCallFunc = m_pCallFunc;
    // The copy owns an id of its own for the same script function, so that either can be destroyed
    // alone. Without an engine there is nothing to reallocate from, and sharing the id would release it
    // twice.
    if (m_nScriptHandler > 0) {
        CCScriptEngineProtocol *engine = scriptEngine();
        copy->m_nScriptHandler = engine ? engine->reallocateScriptHandler(m_nScriptHandler) : 0;
    }
    return copy;
}

void CCCallFunc::update(float time)
{
    (void)time;
    execute();
}

// The reverse makes the same call, so a sequence played backwards still fires it.
CCFiniteTimeAction *CCCallFunc::reverse() { return CCActionInstant::reverse(); }

void CCCallFunc::execute()
{
    // The handler id is read after this callback returns, so the action must stay alive while its
    // callback runs.
    if (m_pCallFunc && m_pSelectorTarget)
        (m_pSelectorTarget->*m_pCallFunc)();
    if (m_nScriptHandler != 0) {
        if (CCScriptEngineProtocol *engine = scriptEngine())
            engine->executeCallFuncActionEvent(this, nullptr);
    }
}

// ---- CCCallFuncN

CCCallFuncN::CCCallFuncN() : m_pCallFuncN(nullptr) {}

CCCallFuncN *CCCallFuncN::create(CCObject *selectorTarget, SEL_CallFuncN selector)
{
    CCCallFuncN *ret = new CCCallFuncN();
    return autoreleasedOrNull(ret, ret->initWithTarget(selectorTarget, selector));
}

CCCallFuncN *CCCallFuncN::create(int handler)
{
    CCCallFuncN *ret = new CCCallFuncN();
    ret->m_nScriptHandler = handler;
    ret->autorelease();
    return ret;
}

bool CCCallFuncN::initWithTarget(CCObject *selectorTarget, SEL_CallFuncN selector)
{
    CCCallFunc::initWithTarget(selectorTarget);
    m_pCallFuncN = selector;
    return true;
}

CCObject *CCCallFuncN::copyWithZone(CCZone *zone)
{
    CCCallFuncN *copy = copyWithBase<CCCallFunc>(this, zone);
    // The base copy has already set the selector target. Passing it again retains it and then
    // releases it, so the copy still holds one reference, and only the node callback is new.
    copy->initWithTarget(m_pSelectorTarget, m_pCallFuncN);
    return copy;
}

// Reached through CCCallFunc::update. It replaces the base version, so m_pCallFunc is not called
// here. The node is passed on unchecked, so callbacks must accept null when the action has no
// target.
void CCCallFuncN::execute()
{
    if (m_pCallFuncN && m_pSelectorTarget) {
        SEL_CallFuncN callback = m_pCallFuncN;
        CCObject *receiver = m_pSelectorTarget;
        (receiver->*callback)(m_pTarget);
    }
    if (m_nScriptHandler != 0) {
        if (CCScriptEngineProtocol *engine = scriptEngine())
            engine->executeCallFuncActionEvent(this, m_pTarget);
    }
}

uint32_t CCCallFuncN::getClassTypeInfo()
{
    // Hashed once, on the first call. Type names differ between compilers, so the id should not be
    // stored or compared across builds.
    static const uint32_t id = ccTypeNameHash(typeid(CCCallFunc).name());
    return id;
}

// ---- CCFlipX

CCFlipX *CCFlipX::create(bool x)
{
    CCFlipX *ret = new CCFlipX();
    return autoreleasedOrNull(ret, ret->initWithFlipX(x));
}

bool CCFlipX::initWithFlipX(bool x)
{
    m_bFlipX = x;
    return true;
}

CCObject *CCFlipX::copyWithZone(CCZone *zone)
{
    CCFlipX *copy = copyWithBase<CCActionInstant>(this, zone);
    copy->initWithFlipX(m_bFlipX);
    return copy;
}

void CCFlipX::update(float time)
{
    (void)time;
    // The cast gives null for a null target as well as for a node that is not a sprite, so one
    // test covers both.
    if (CCSprite *sprite = dynamic_cast<CCSprite *>(m_pTarget))
        sprite->setFlipX(m_bFlipX);
}

// Sets the opposite value rather than restoring the earlier one: if the sprite was already
// flipped, running create(true) and then its reverse leaves it unflipped.
CCFiniteTimeAction *CCFlipX::reverse() { return CCFlipX::create(!m_bFlipX); }

// ---- CCFlipY

CCFlipY *CCFlipY::create(bool y)
{
    CCFlipY *ret = new CCFlipY();
    return autoreleasedOrNull(ret, ret->initWithFlipY(y));
}

bool CCFlipY::initWithFlipY(bool y)
{
    m_bFlipY = y;
    return true;
}

CCObject *CCFlipY::copyWithZone(CCZone *zone)
{
    CCFlipY *copy = copyWithBase<CCActionInstant>(this, zone);
    copy->initWithFlipY(m_bFlipY);
    return copy;
}

void CCFlipY::update(float time)
{
    (void)time;
    if (CCSprite *sprite = dynamic_cast<CCSprite *>(m_pTarget))
        sprite->setFlipY(m_bFlipY);
}

// As with CCFlipX, the result is a fixed value: the reverse of create(false) sets the flip to
// true, whatever the sprite had before.
CCFiniteTimeAction *CCFlipY::reverse() { return CCFlipY::create(!m_bFlipY); }

} // namespace tern2d
