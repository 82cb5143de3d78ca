// Owns every running action and steps the actions of each unpaused target once per frame.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {

class CCAction;
class CCNode;
class CCSet;
struct _hashElement;

// The director makes one and registers it with its scheduler as the first update target. Main thread
// only. Every operation may be called from inside an action's step: an action may add actions, remove
// itself, other actions or all actions of a target, and pause or resume targets while it is stepped.
class CCActionManager : public CCObject
{
public:
    CCActionManager();
    // Drops every action and target without stopping the actions.
    virtual ~CCActionManager();

    // Appends the action (retained) to the target's list and starts it on the target at once. A new
    // target entry takes `paused`; an existing entry keeps its own flag. A null action or target, and
    // an action that is already running in a list of this manager, are refused with a log line.
    void addAction(CCAction *action, CCNode *target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(CCObject *target);
    // Finds the list through the action's original target, so a stopped action is still found.
    void removeAction(CCAction *action);
    // Removes the first action of the target with this tag whose original target is the target.
    void removeActionByTag(unsigned int tag, CCObject *target);

    // The first action of the target with this tag, in list order, or null.
    CCAction *getActionByTag(unsigned int tag, CCObject *target);
    // Paused actions count too.
    unsigned int numberOfRunningActionsInTarget(CCObject *target);

    void pauseTarget(CCObject *target);
    void resumeTarget(CCObject *target);
    // Pauses every target that is running and returns those targets (autoreleased), for resumeTargets.
    CCSet *pauseAllRunningActions();
    void resumeTargets(CCSet *targetsToResume);

    // The per-frame pass: steps each action of each unpaused target, then stops and removes the done ones.
    virtual void update(float dt);

protected:
    void removeActionAtIndex(unsigned int index, _hashElement *element);
    void deleteHashElement(_hashElement *element);
    void actionAllocWithHashElement(_hashElement *element);

    _hashElement *m_pTargets;
    _hashElement *m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;

private:
    // Stops an action found done after its step and takes it out of the element's list; kept out of the pass.
    __attribute__((noinline)) void finishAction(_hashElement *element, CCAction *action);

    CCActionManager(const CCActionManager &) = delete;
    CCActionManager &operator=(const CCActionManager &) = delete;
};

} // namespace tern2d
