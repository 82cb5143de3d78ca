// Actions done in a single step: show, hide or toggle a node, remove it, place it, or call back into
// native code or a script. Main thread only.
#pragma once

#include "actions/CCAction.h"
#include "cocoa/CCGeometry.h"
#include "platform/CCTypeInfo.h"

namespace tern2d {

// Call-back actions' member-function callbacks, called on their retained selector target.
typedef void (CCObject::*SEL_CallFunc)();
typedef void (CCObject::*SEL_CallFuncN)(CCNode *);

} // namespace tern2d

// Turn `&Class::method` of any CCObject subclass into the callback types above.
#define callfunc_selector(_SELECTOR) static_cast<tern2d::SEL_CallFunc>(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) static_cast<tern2d::SEL_CallFuncN>(&_SELECTOR)

namespace tern2d {

// Base of the actions done in a single step: duration 0, one update(1), done at once. The concrete ones
// do nothing when they have no target.
class CCActionInstant : public CCFiniteTimeAction
{
public:
    CCActionInstant() {}
    virtual ~CCActionInstant() {}

    // Fills the zone's copy object, or a new CCActionInstant, with the base fields (the tag).
    virtual CCObject *copyWithZone(CCZone *zone);
    virtual bool isDone();
    virtual void step(float dt);
    virtual void update(float time);
    // An autoreleased copy of this action.
    virtual CCFiniteTimeAction *reverse();
};

class CCShow : public CCActionInstant
{
public:
    static CCShow *create();

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCFiniteTimeAction *reverse();
};

class CCHide : public CCActionInstant
{
public:
    static CCHide *create();

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCFiniteTimeAction *reverse();
};

class CCToggleVisibility : public CCActionInstant
{
public:
    static CCToggleVisibility *create();

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
};

// Removes the node from its parent, with cleanup when asked (which also removes the node's actions,
// this one included; the action manager keeps it alive through its own step).
class CCRemoveSelf : public CCActionInstant
{
public:
    CCRemoveSelf() : m_bIsNeedCleanUp(true) {}

    static CCRemoveSelf *create(bool isNeedCleanUp = true);
    bool init(bool isNeedCleanUp);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCFiniteTimeAction *reverse();

protected:
    bool m_bIsNeedCleanUp;
};

class CCPlace : public CCActionInstant
{
public:
    static CCPlace *create(const CCPoint &pos);
    bool initWithPosition(const CCPoint &pos);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);

protected:
    CCPoint m_tPosition;
};

// Calls a member function of a retained selector target, then the script handler, when they are set.
// The action owns its script handler id: the destructor gives it back to the script engine and a copy
// asks the engine for an id of its own. A handler of 0 means none.
class CCCallFunc : public CCActionInstant
{
public:
    CCCallFunc();
    virtual ~CCCallFunc();

    static CCCallFunc *create(CCObject *selectorTarget, SEL_CallFunc selector);
    // The script form: the action keeps (and will release) the handler id.
    static CCCallFunc *create(int handler);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCFiniteTimeAction *reverse();

    // Retains the new selector target and releases the previous one.
    virtual bool initWithTarget(CCObject *selectorTarget);
    // The native callback, then the script handler.
    virtual void execute();

    int getScriptHandler() const { return m_nScriptHandler; }

protected:
    CCObject *m_pSelectorTarget; // retained, may be null
    int m_nScriptHandler;
    SEL_CallFunc m_pCallFunc;
};

// A call-back that passes the node it runs on to its callback and to the script.
class CCCallFuncN : public CCCallFunc, public TypeInfo
{
public:
    CCCallFuncN();

    static CCCallFuncN *create(CCObject *selectorTarget, SEL_CallFuncN selector);
    static CCCallFuncN *create(int handler);

    using CCCallFunc::initWithTarget;
    virtual bool initWithTarget(CCObject *selectorTarget, SEL_CallFuncN selector);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void execute();
    // The same id for every instance: the hash of the platform's type name of CCCallFunc.
    virtual uint32_t getClassTypeInfo();

protected:
    SEL_CallFuncN m_pCallFuncN;
};

// Flips a sprite horizontally or vertically; a target that is not a sprite is left alone.
class CCFlipX : public CCActionInstant
{
public:
    CCFlipX() : m_bFlipX(false) {}

    static CCFlipX *create(bool x);
    bool initWithFlipX(bool x);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    // The opposite flip.
    virtual CCFiniteTimeAction *reverse();

protected:
    bool m_bFlipX;
};

class CCFlipY : public CCActionInstant
{
public:
    CCFlipY() : m_bFlipY(false) {}

    static CCFlipY *create(bool y);
    bool initWithFlipY(bool y);

    virtual CCObject *copyWithZone(CCZone *zone);
    virtual void update(float time);
    virtual CCFiniteTimeAction *reverse();

protected:
    bool m_bFlipY;
};

} // namespace tern2d
