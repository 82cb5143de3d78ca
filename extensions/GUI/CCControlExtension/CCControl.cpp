/*
 * Keeps the flags and state of a touch control and delivers its events. Native registrations live
 * in a table with one invocation list per event bit, while script handlers live in a map keyed by
 * the whole mask. A send splits its mask into bits and, for each bit, runs the native list and
 * then the script handler. Each flag setter ends in the virtual needsLayout, which is how a
 * subclass redraws itself. Script ids are shared, counted by their presence in the map, so an
 * entry has to leave the map before its id is given back.
 */
#include "GUI/CCControlExtension/CCControl.h"

#include <vector>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "script_support/CCScriptSupport.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace tern2d {
namespace extension {

namespace {

// Null when no script engine is installed, so callers test the result. It is asked for at each use
// and not kept.
CCScriptEngineProtocol *installedEngine()
{
    return CCScriptEngineManager::sharedManager()->getScriptEngine();
}

} // namespace

CCControl::CCControl()
    : m_bOpacityModifyRGB(false)
    , m_eState(CCControlStateNormal)
    , m_bEnabled(false)
    , m_bSelected(false)
    , m_bHighlighted(false)
    , m_pDispatchTable(nullptr)
{
}

CCControl::~CCControl()
{
    if (m_pDispatchTable) {
        m_pDispatchTable->release();
    }
    // One entry at a time, so an id stored under several masks goes back once, with its last holder.
    while (!m_mapHandleOfControlEvent.empty()) {
        auto first = m_mapHandleOfControlEvent.begin();
        const int handler = first->second;
        // The entry must be gone before the release, because releaseScriptHandler searches the map
        // and would find the id still held. With {1: 7, 32: 7}, erasing key 1 leaves 7 held under
        // 32 and nothing is returned; erasing key 32 then returns 7.
        m_mapHandleOfControlEvent.erase(first);
        releaseScriptHandler(handler);
    }
}

bool CCControl::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    // The setters below are virtual and call needsLayout, so a subclass override runs here before
    // the subclass has built its own parts.
    m_eState = CCControlStateNormal;
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);
    setTouchPriority(1);
    if (m_pDispatchTable) {
        m_pDispatchTable->release();
    }
    // Created with new, so the control owns this reference without a retain. Native registrations
    // made before this point go away with the old table.
    m_pDispatchTable = new CCDictionary();
    // Ids already held (a control initialised twice) go back to the engine.
    while (!m_mapHandleOfControlEvent.empty()) {
        removeHandleOfControlEvent(static_cast<CCControlEvent>(m_mapHandleOfControlEvent.begin()->first));
    }
    return true;
}

void CCControl::onEnter()
{
    CCLayer::onEnter();
}

void CCControl::onExit()
{
    CCLayer::onExit();
}

void CCControl::registerWithTouchDispatcher()
{
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

void CCControl::setOpacityModifyRGB(bool opacityModifyRGB)
{
    m_bOpacityModifyRGB = opacityModifyRGB;
    CCArray *children = getChildren();
    // With no child array there is nothing to pass on. Children added after this call do not
    // receive the flag from here.
    if (!children) {
        return;
    }
    for (CCObject *child : *children) {
        if (auto *rgba = dynamic_cast<CCRGBAProtocol *>(child)) {
            rgba->setOpacityModifyRGB(opacityModifyRGB);
        }
    }
}

bool CCControl::isOpacityModifyRGB()
{
    return m_bOpacityModifyRGB;
}

void CCControl::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
    // The state is a single value and not a combination of the flags: it is overwritten here,
    // while the selected and highlighted flags keep their values.
    m_eState = enabled ? CCControlStateNormal : CCControlStateDisabled;
    needsLayout();
}

bool CCControl::isEnabled()
{
    return m_bEnabled;
}

void CCControl::setSelected(bool selected)
{
    m_bSelected = selected;
    needsLayout();
}

bool CCControl::isSelected()
{
    return m_bSelected;
}

void CCControl::setHighlighted(bool highlighted)
{
    m_bHighlighted = highlighted;
    needsLayout();
}

bool CCControl::isHighlighted()
{
    return m_bHighlighted;
}

// Empty hook, called by the flag setters on each write, even when the value did not change.
void CCControl::needsLayout()
{
}

// --- Dispatch --------------------------------------------------------------------------------------------

void CCControl::sendActionsForControlEvents(CCControlEvent controlEvents)
{
    // A callback may release the last reference to the control (by removing it from its parent) or change
    // the registrations: the control is kept alive and each bit walks a retained copy of its list.
    retain();
    // For a mask of 33 (TouchDown 1 | TouchUpInside 32) the body runs at i = 0 with bit 1 and at i
    // = 5 with bit 32. Bits from 1 << 9 upward are not reached.
    for (int i = 0; i < kControlEventTotalNumber; ++i) {
        const CCControlEvent bit = 1u << i;
        if (!(controlEvents & bit)) {
            continue;
        }
        std::vector<CCInvocation *> snapshot;
        // The list is fetched when its bit is reached, so a registration changed by a callback for
        // an earlier bit is already seen here. The cast relies on the lists holding nothing but
        // CCInvocation objects.
        for (CCObject *object : *dispatchListforControlEvent(bit)) {
            object->retain();
            snapshot.push_back(static_cast<CCInvocation *>(object));
        }
        for (CCInvocation *invocation : snapshot) {
            invocation->invoke(this);
            invocation->release();
        }

        if (m_eScriptType == kScriptTypeNone) {
            continue;
        }
        // Looked up by the whole mask after this bit's native targets have run, so a handler they
        // add or remove counts at once. A handler stored under 33 runs twice for a send of 33,
        // with bits 1 and 32, and not at all for a send of 1.
        const int handler = getHandleOfControlEvent(controlEvents);
        CCScriptEngineProtocol *engine = installedEngine();
        if (handler == -1 || !engine) {
            continue;
        }
        CCArray *args = CCArray::createWithCapacity(3);
        args->addObject(CCString::create(""));
        args->addObject(this);
        args->addObject(CCInteger::create(static_cast<int>(bit)));
        engine->executeEventWithArgs(handler, args);
    }
    // This may destroy the control, so no member may be touched after it.
    release();
}

// Expects a single event bit. A combined value such as 33 would get a list of its own that no send
// visits, since sends ask for 1 and 32 separately. The table holds the list; the caller only
// borrows it.
CCArray *CCControl::dispatchListforControlEvent(CCControlEvent controlEvent)
{
    if (!m_pDispatchTable) {
        // Not initialised yet: lists made now are kept like any other.
        m_pDispatchTable = new CCDictionary();
    }
    auto *list = static_cast<CCArray *>(m_pDispatchTable->objectForKey(static_cast<long>(controlEvent)));
    if (!list) {
        list = CCArray::createWithCapacity(1);
        m_pDispatchTable->setObject(list, static_cast<long>(controlEvent));
    }
    return list;
}

void CCControl::addTargetWithActionForControlEvents(CCObject *target, SEL_CCControlHandler action,
                                                    CCControlEvent controlEvents)
{
    for (int i = 0; i < kControlEventTotalNumber; ++i) {
        const CCControlEvent bit = 1u << i;
        if (controlEvents & bit) {
            addTargetWithActionForControlEvent(target, action, bit);
        }
    }
}

void CCControl::addTargetWithActionForControlEvent(CCObject *target, SEL_CCControlHandler action,
                                                   CCControlEvent controlEvent)
{
    dispatchListforControlEvent(controlEvent)->addObject(CCInvocation::create(target, action, controlEvent));
}

void CCControl::removeTargetWithActionForControlEvents(CCObject *target, SEL_CCControlHandler action,
                                                       CCControlEvent controlEvents)
{
    for (int i = 0; i < kControlEventTotalNumber; ++i) {
        const CCControlEvent bit = 1u << i;
        if (controlEvents & bit) {
            removeTargetWithActionForControlEvent(target, action, bit);
        }
    }
}

void CCControl::removeTargetWithActionForControlEvent(CCObject *target, SEL_CCControlHandler action,
                                                      CCControlEvent controlEvent)
{
    CCArray *list = dispatchListforControlEvent(controlEvent);
    // With no target and no action everything matches, so the list is emptied without comparing.
    if (!target && !action) {
        list->removeAllObjects();
        return;
    }
    // Matches are collected first so that every invocation of the list is looked at exactly once.
    std::vector<CCObject *> matches;
    for (CCObject *object : *list) {
        auto *invocation = static_cast<CCInvocation *>(object);
        const bool targetMatches = !target || invocation->getTarget() == target;
        const bool actionMatches = !action || invocation->getAction() == action;
        if (targetMatches && actionMatches) {
            matches.push_back(object);
        }
    }
    // The same pair registered twice gives two invocations, and one call removes both.
    for (CCObject *match : matches) {
        list->removeObject(match);
    }
}

// --- Script handlers -------------------------------------------------------------------------------------

void CCControl::addHandleOfControlEvent(int handler, CCControlEvent controlEvents)
{
    const int key = static_cast<int>(controlEvents);
    auto found = m_mapHandleOfControlEvent.find(key);
    if (found == m_mapHandleOfControlEvent.end()) {
        m_mapHandleOfControlEvent[key] = handler;
        return;
    }
    const int replaced = found->second;
    // The new id is stored before the old one is released, so that the search in
    // releaseScriptHandler does not find the old one under this key. Storing the same id again
    // releases nothing, as it is still in use.
    found->second = handler;
    if (replaced != handler) {
        releaseScriptHandler(replaced);
    }
}

void CCControl::removeHandleOfControlEvent(CCControlEvent controlEvents)
{
    auto found = m_mapHandleOfControlEvent.find(static_cast<int>(controlEvents));
    if (found == m_mapHandleOfControlEvent.end()) {
        return;
    }
    const int removed = found->second;
    m_mapHandleOfControlEvent.erase(found);
    releaseScriptHandler(removed);
}

int CCControl::getHandleOfControlEvent(CCControlEvent controlEvents)
{
    auto found = m_mapHandleOfControlEvent.find(static_cast<int>(controlEvents));
    // Uses find because operator[] would insert an entry with id 0 for each mask asked about.
    return found == m_mapHandleOfControlEvent.end() ? -1 : found->second;
}

// Call this only after the map entry has been erased or overwritten. The map itself serves as the
// reference count: any remaining entry with the id keeps it registered.
void CCControl::releaseScriptHandler(int handler)
{
    if (handler <= 0) {
        return; // 0 and negative values are not ids the runtime issued
    }
    for (const auto &entry : m_mapHandleOfControlEvent) {
        if (entry.second == handler) {
            return;
        }
    }
    if (CCScriptEngineProtocol *engine = installedEngine()) {
        engine->removeScriptHandler(handler);
    }
}

// --- Touches ---------------------------------------------------------------------------------------------

CCPoint CCControl::getTouchLocation(CCTouch *touch)
{
    return convertToNodeSpace(touch->getLocation());
}

bool CCControl::isTouchInside(CCTouch *touch)
{
    CCPoint location = touch->getLocation();
    // boundingBox is expressed in the parent's coordinates, so the touch has to be converted to
    // the same space. Without a parent the location is compared as it is.
    if (CCNode *parent = getParent()) {
        location = parent->convertToNodeSpace(location);
    }
    return boundingBox().containsPoint(location);
}

// Walks up to the root and stops at the first invisible node; a control without a parent gets
// true.
bool CCControl::hasVisibleParents()
{
    for (CCNode *ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) {
            return false;
        }
    }
    return true;
}

} // namespace extension
} // namespace tern2d
