#include "actions/CCActionManager.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <uthash.h>
#include <vector>

#include "actions/CCAction.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCSet.h"
#include "platform/CCCommon.h"
#include "support/data_support/ccCArray.h"

namespace tern2d {

// One per target that has actions (or lost its last one during its own turn in the pass). What the pass reads
// for every target (the list's count and slots pointer, the fields below them, and the handle's next pointer)
// lies in the first 56 bytes, and the first few actions' slots sit inline after the key, so an element aligned
// to a cache line keeps a target with up to kInlineActions actions in two lines, with no separate blocks for
// its list.
constexpr unsigned int kInlineActions = 4;

struct _hashElement
{
    ccArray actions;            // retained actions, in the order they were added; slots inline until outgrown
    unsigned int actionIndex; // index being stepped; may wrap below 0 for one round (see removeActionAtIndex)
    bool paused;
    // The action being stepped while it is still in the list, else null. Removing it during its step retains
    // it and clears this, which tells the pass to drop that reference once the step returns.
    CCAction *currentAction;
    UT_hash_handle hh;
    CCObject *target; // retained while the element exists; the hash key
    CCObject *inlineActions[kInlineActions];
};
static_assert(offsetof(_hashElement, hh) + offsetof(UT_hash_handle, next) + sizeof(void *) <= 64,
              "the fields the pass reads fit the element's first cache line");

namespace {

_hashElement *findElement(_hashElement *table, CCObject *target)
{
    _hashElement *element = nullptr;
    if (target)
        HASH_FIND_PTR(table, &target, element);
    return element;
}

// Zeroed, on a cache line of its own; released with free like any other block.
_hashElement *newHashElement()
{
    constexpr size_t kLine = 64;
    constexpr size_t kSize = (sizeof(_hashElement) + kLine - 1) / kLine * kLine;
    void *block = std::aligned_alloc(kLine, kSize);
    if (!block)
        throw std::bad_alloc();
    auto *element = static_cast<_hashElement *>(std::memset(block, 0, kSize));
    element->actions.capacity = kInlineActions;
    element->actions.items = element->inlineActions;
    return element;
}

bool listContains(_hashElement *element, CCAction *action)
{
    return element && ccArrayContainsObject(&element->actions, action);
}

} // namespace

CCActionManager::CCActionManager() : m_pTargets(nullptr), m_pCurrentTarget(nullptr), m_bCurrentTargetSalvaged(false) {}

CCActionManager::~CCActionManager() { removeAllActions(); }

void CCActionManager::deleteHashElement(_hashElement *element)
{
    // Unlinked before anything is released, so that code run by a dying action's destructor cannot reach
    // this element any more.
    HASH_DEL(m_pTargets, element);
    ccArrayRemoveAllObjects(&element->actions);
    if (element->actions.items != element->inlineActions)
        free(element->actions.items);
    element->target->release();
    free(element);
}

void CCActionManager::actionAllocWithHashElement(_hashElement *element)
{
    ccArray &list = element->actions;
    if (list.count < list.capacity)
        return;
    if (list.items != element->inlineActions) {
        ccArrayDoubleCapacity(&list);
        return;
    }
    // The inline slots are full: the list moves to the heap, where the array's own growth takes over.
    auto *items = static_cast<CCObject **>(malloc(2 * list.capacity * sizeof(CCObject *)));
    if (!items)
        throw std::bad_alloc();
    std::memcpy(items, list.items, list.count * sizeof(CCObject *));
    list.items = items;
    list.capacity *= 2;
}

void CCActionManager::removeActionAtIndex(unsigned int index, _hashElement *element)
{
    CCAction *action = static_cast<CCAction *>(element->actions.items[index]);
    if (action == element->currentAction) {
        action->retain();
        element->currentAction = nullptr;
    }

    ccArrayRemoveObjectAtIndex(&element->actions, index, true);

    // Unsigned on purpose: removing index 0 while stepping it wraps to the largest value, and the pass's
    // increment brings it back to 0, so the action that moved into the slot is stepped next.
    if (element->actionIndex >= index)
        element->actionIndex--;

    if (element->actions.count == 0) {
        if (m_pCurrentTarget == element)
            m_bCurrentTargetSalvaged = true;
        else
            deleteHashElement(element);
    }
}

void CCActionManager::addAction(CCAction *action, CCNode *target, bool paused)
{
    if (!action || !target) {
        CCLog("CCActionManager::addAction: %s is null, ignored", action ? "target" : "action");
        return;
    }
    CCObject *targetObject = target;
    _hashElement *element = findElement(m_pTargets, targetObject);

    // An action object runs on one node at a time; adding it again would step it twice per frame, or
    // leave it in a list that its original target no longer leads to.
    CCObject *runningOn = action->getOriginalTarget();
    if (listContains(element, action) ||
        (runningOn && runningOn != targetObject && listContains(findElement(m_pTargets, runningOn), action))) {
        CCLog("CCActionManager::addAction: the action is already running, ignored");
        return;
    }

    if (!element) {
        element = newHashElement();
        element->paused = paused;
        targetObject->retain();
        element->target = targetObject;
        HASH_ADD_PTR(m_pTargets, target, element);
    }

    actionAllocWithHashElement(element);
    ccArrayAppendObject(&element->actions, action);
    action->startWithTarget(target);
}

void CCActionManager::removeAllActions()
{
    // Targets are gathered first and kept alive, because removing one target's actions can release
    // objects whose destructors change the table.
    std::vector<CCObject *> targets;
    for (_hashElement *element = m_pTargets; element; element = static_cast<_hashElement *>(element->hh.next)) {
        element->target->retain();
        targets.push_back(element->target);
    }
    for (CCObject *target : targets) {
        removeAllActionsFromTarget(target);
        target->release();
    }
}

void CCActionManager::removeAllActionsFromTarget(CCObject *target)
{
    _hashElement *element = findElement(m_pTargets, target);
    if (!element)
        return;

    if (element->currentAction && ccArrayContainsObject(&element->actions, element->currentAction)) {
        element->currentAction->retain();
        element->currentAction = nullptr;
    }

    ccArrayRemoveAllObjects(&element->actions);
    if (m_pCurrentTarget == element)
        m_bCurrentTargetSalvaged = true;
    else
        deleteHashElement(element);
}

void CCActionManager::removeAction(CCAction *action)
{
    if (!action)
        return;
    CCObject *target = action->getOriginalTarget();
    _hashElement *element = findElement(m_pTargets, target);
    if (!element)
        return;
    unsigned int index = ccArrayGetIndexOfObject(&element->actions, action);
    if (index != CC_INVALID_INDEX)
        removeActionAtIndex(index, element);
}

void CCActionManager::removeActionByTag(unsigned int tag, CCObject *target)
{
    _hashElement *element = findElement(m_pTargets, target);
    if (!element)
        return;
    unsigned int limit = element->actions.count;
    for (unsigned int i = 0; i < limit; ++i) {
        CCAction *action = static_cast<CCAction *>(element->actions.items[i]);
        CCObject *original = action->getOriginalTarget();
        if (action->getTag() == static_cast<int>(tag) && original == target) {
            removeActionAtIndex(i, element);
            break;
        }
    }
}

CCAction *CCActionManager::getActionByTag(unsigned int tag, CCObject *target)
{
    _hashElement *element = findElement(m_pTargets, target);
    if (!element)
        return nullptr;
    unsigned int limit = element->actions.count;
    for (unsigned int i = 0; i < limit; ++i) {
        CCAction *action = static_cast<CCAction *>(element->actions.items[i]);
        if (action->getTag() == static_cast<int>(tag))
            return action;
    }
    return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject *target)
{
    _hashElement *element = findElement(m_pTargets, target);
    return element ? element->actions.count : 0;
}

void CCActionManager::pauseTarget(CCObject *target)
{
    if (_hashElement *element = findElement(m_pTargets, target))
        element->paused = true;
}

void CCActionManager::resumeTarget(CCObject *target)
{
    if (_hashElement *element = findElement(m_pTargets, target))
        element->paused = false;
}

CCSet *CCActionManager::pauseAllRunningActions()
{
    CCSet *paused = new CCSet();
    for (_hashElement *element = m_pTargets; element; element = static_cast<_hashElement *>(element->hh.next)) {
        if (!element->paused) {
            element->paused = true;
            paused->addObject(element->target);
        }
    }
    paused->autorelease();
    return paused;
}

void CCActionManager::resumeTargets(CCSet *targetsToResume)
{
    if (!targetsToResume)
        return;
    for (CCSetIterator it = targetsToResume->begin(); it != targetsToResume->end(); ++it)
        resumeTarget(*it);
}

namespace {

// Starts loading what the pass reads of a later target, so that its misses overlap with the work on the
// targets before it instead of following it one by one. Called while the element is linked (alive); a
// prefetch never faults, even if what it names is freed before the pass gets there. Always inlined: a
// function made only of prefetches counts as pure, and a call to it whose result is unused gets dropped.
__attribute__((always_inline)) inline void prefetchLines(const void *address, size_t bytes)
{
    for (size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(static_cast<const char *>(address) + offset);
}

__attribute__((always_inline)) inline void prefetchTargetOf(const _hashElement *element)
{
    // The node's fields that actions change sit in its first two lines; an action's fields in its first two.
    // The first slot is read whatever the count, without a branch: a list always has room for four, and an
    // empty slot (null or an action gone since) only costs a wasted hint.
    prefetchLines(element->target, 128);
    CCObject *const *items = element->actions.items;
    const unsigned int count = element->actions.count;
    prefetchLines(items[0], 128);
    if (count > 1) {
        prefetchLines(items[1], 128);
        if (count > 2) {
            prefetchLines(items[2], 128);
            prefetchLines(items[3], 128);
        }
    }
}

} // namespace

void CCActionManager::finishAction(_hashElement *element, CCAction *action)
{
    action->stop();
    if (element->currentAction != action) {
        // Its stop removed it already.
        action->release();
        return;
    }
    element->currentAction = nullptr;
    // The element's own list, not the one its original target leads to: an action that restarted itself
    // elsewhere must still leave this list.
    unsigned int index = ccArrayGetIndexOfObject(&element->actions, action);
    if (index != CC_INVALID_INDEX)
        removeActionAtIndex(index, element);
}

void CCActionManager::update(float dt)
{
    // Two targets ahead the element itself is fetched, one ahead what it leads to.
    if (m_pTargets) {
        prefetchLines(m_pTargets, sizeof(_hashElement));
        if (m_pTargets->hh.next)
            prefetchLines(m_pTargets->hh.next, sizeof(_hashElement));
        prefetchTargetOf(m_pTargets);
    }
    for (_hashElement *element = m_pTargets; element;) {
        if (auto *following = static_cast<_hashElement *>(element->hh.next)) {
            prefetchTargetOf(following);
            prefetchLines(following->hh.next, sizeof(_hashElement));
        }
        m_pCurrentTarget = element;
        m_bCurrentTargetSalvaged = false;

        if (!element->paused) {
            // The count is re-read every round, so actions added during the pass are reached in it.
            for (element->actionIndex = 0; element->actionIndex < element->actions.count; element->actionIndex++) {
                CCAction *action = static_cast<CCAction *>(element->actions.items[element->actionIndex]);
                element->currentAction = action;
                bool done;
                if (action->keepsIntervalClock()) {
                    auto *interval = static_cast<CCActionInterval *>(action);
                    interval->stepClock(dt);
                    done = element->currentAction == action && interval->clockDone();
                } else {
                    action->step(dt);
                    done = element->currentAction == action && action->isDone();
                }
                if (element->currentAction != action)
                    // Removed during its own step: drop the reference that kept it alive.
                    action->release();
                else if (done)
                    finishAction(element, action);
            }
            // Only now: nothing runs between one action's turn and the next that could remove the previous one.
            element->currentAction = nullptr;
        }

        // Read after the actions ran, so a deletion of the next element during the pass is seen.
        _hashElement *next = static_cast<_hashElement *>(element->hh.next);
        if (m_bCurrentTargetSalvaged && element->actions.count == 0)
            deleteHashElement(element);
        element = next;
    }
    m_pCurrentTarget = nullptr;
}

} // namespace tern2d
