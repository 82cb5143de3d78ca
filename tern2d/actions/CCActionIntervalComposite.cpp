// The interval actions built out of other actions: one after the other (CCSequence), together
// (CCSpawn), again (CCRepeat, CCRepeatForever), backwards (CCReverseTime) or on another node
// (CCTargetedAction).
#include "actions/CCActionInterval.h"

#include <cmath>
#include <cstdarg>

#include "actions/ActionFactory.h"
#include "actions/CCActionInstant.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {

namespace {

// The left fold shared by the list factories of sequence and spawn. A single action is paired with an
// ExtraAction.
template <class T> T *foldActions(CCFiniteTimeAction *const *actions, unsigned int count)
{
    // foldArray has already turned an empty list away, so this null answer only covers a direct
    // call with a count of 0.
    if (count == 0)
        return nullptr;
    if (count == 1)
        return T::createWithTwoActions(actions[0], ExtraAction::create());
    // The pairs nest to the left: for A, B, C and D the result is ((A, B), C), D, so the outermost
    // object holds D and everything before it sits in its first child.
    T *result = T::createWithTwoActions(actions[0], actions[1]);
    // The test of result ends the fold as soon as a pair cannot be built, so a failure comes back
    // as null.
    for (unsigned int i = 2; i < count && result; ++i)
        result = T::createWithTwoActions(result, actions[i]);
    return result;
}

// Folds a variadic list while reading it, without storing it. The list must end with a null
// pointer, because that is the only thing that stops the loop. The caller keeps charge of va_start
// and va_end, so this function may return from any point.
template <class T> T *foldList(const char *name, CCFiniteTimeAction *first, va_list args)
{
    if (!first) {
        CCLog("%s::create: no first action, refused", name);
        return nullptr;
    }
    CCFiniteTimeAction *prev = first;
    bool single = true;
    // A pair that could not be made leaves prev null. The next createWithTwoActions refuses that
    // null in turn, so the failure is carried to the end of the list and returned.
    while (CCFiniteTimeAction *next = va_arg(args, CCFiniteTimeAction *)) {
        prev = T::createWithTwoActions(prev, next);
        single = false;
    }
    if (single)
        return T::createWithTwoActions(first, ExtraAction::create());
    // The cast holds because the loop ran at least once here, so prev is a pair made by
    // T::createWithTwoActions and no longer the caller's first action.
    return static_cast<T *>(prev);
}

// Checks every element before anything is built, so a list with one wrong element yields null and
// no half-made chain. The logged index counts from 0.
template <class T> T *foldArray(const char *name, CCArray *array)
{
    if (!array || array->count() == 0) {
        CCLog("%s::create: no actions, refused", name);
        return nullptr;
    }
    unsigned int count = array->count();
    // The temporary array only borrows the pointers; the CCArray keeps its elements. It has to be
    // deleted on both ways out below, the refused element and the finished fold.
    CCFiniteTimeAction **actions = new CCFiniteTimeAction *[count];
    for (unsigned int i = 0; i < count; ++i) {
        actions[i] = dynamic_cast<CCFiniteTimeAction *>(array->objectAtIndex(i));
        if (!actions[i]) {
            CCLog("%s::create: element %u is not a finite-time action, refused", name, i);
            delete[] actions;
            return nullptr;
        }
    }
    T *result = foldActions<T>(actions, count);
    delete[] actions;
    return result;
}

} // namespace

// ---- CCSequence

CCSequence::CCSequence() : m_split(0.0f), m_last(-1) { m_pActions[0] = m_pActions[1] = nullptr; }

CCSequence::~CCSequence()
{
    CC_SAFE_RELEASE(m_pActions[0]);
    CC_SAFE_RELEASE(m_pActions[1]);
}

// Tests the arguments before allocating, so that the refusal is logged. initWithTwoActions repeats
// the test without a log for callers that reach it directly.
CCSequence *CCSequence::createWithTwoActions(CCFiniteTimeAction *one, CCFiniteTimeAction *two)
{
    if (!one || !two) {
        CCLog("CCSequence::createWithTwoActions: missing action, refused");
        return nullptr;
    }
    CCSequence *ret = new CCSequence();
    return autoreleasedOrNull(ret, ret->initWithTwoActions(one, two));
}

CCSequence *CCSequence::create(CCFiniteTimeAction *first, ...)
{
    va_list args;
    va_start(args, first);
    CCSequence *ret = foldList<CCSequence>("CCSequence", first, args);
    va_end(args);
    return ret;
}

CCSequence *CCSequence::create(CCArray *actions) { return foldArray<CCSequence>("CCSequence", actions); }

// The duration is the sum of the two, so actions of 1 s and 3 s make a sequence of 4 s. The
// durations are read only here: a child whose duration is changed afterwards is not noticed by the
// total.
bool CCSequence::initWithTwoActions(CCFiniteTimeAction *one, CCFiniteTimeAction *two)
{
    if (!one || !two)
        return false;
    CCActionInterval::initWithDuration(one->getDuration() + two->getDuration());
    replaceRetained(m_pActions[0], one);
    replaceRetained(m_pActions[1], two);
    return true;
}

// The children are copied as well, because each holds running state such as its start values. A
// copy that shared them with the original would disturb it when both run.
CCObject *CCSequence::copyWithZone(CCZone *zone)
{
    CCSequence *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithTwoActions(autoreleasedCopy(m_pActions[0]), autoreleasedCopy(m_pActions[1]));
    return copy;
}

// Only the share of the first action is worked out here: 1 s out of 4 s gives a split of 0.25.
// Neither child is started yet; switchTo does that when its turn comes, and m_last at -1 records
// that none has run.
void CCSequence::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    m_split = m_pActions[0]->getDuration() / m_fDuration;
    m_last = -1;
}

// Only the child that took the last update is running, since switchTo stops the other one as it
// changes over. With m_last at -1 no child was started and there is none to stop.
void CCSequence::stop()
{
    if (m_last != -1)
        m_pActions[m_last]->stop();
    CCActionInterval::stop();
}

void CCSequence::update(float t)
{
    int found;
    float local;
    if (t < m_split) {
        found = 0;
        // A split of 0 gets here only with a negative t, and the test keeps it from being a
        // divisor.
        local = (m_split != 0.0f) ? t / m_split : 1.0f;
    } else {
        found = 1;
        // A split of 1 means the second action takes no share of the time. It is handed its end
        // state at once, as the division would be by 0.
        local = (m_split == 1.0f) ? 1.0f : (t - m_split) / (1.0f - m_split);
    }
    // Most frames stay inside the action that took the previous update.
    if (found == m_last) {
        // Inner actions are driven through update, so an instant action reports done here and runs once.
        CCFiniteTimeAction *action = m_pActions[found];
        if (!actionDone(action))
            action->update(local);
        return;
    }
    switchTo(found, local);
}

// Closes the child being left before it opens the next one. A frame rarely lands on the split
// itself, so the first action is pushed to exactly 1 here, otherwise it would stop slightly short
// of its end.
void CCSequence::switchTo(int found, float local)
{
    if (found == 1) {
        if (m_last == -1) {
            // Time jumped past the first action (or its share is 0): run it whole.
            m_pActions[0]->startWithTarget(m_pTarget);
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        } else if (m_last == 0) {
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        }
    } else if (m_last == 1) {
        // Time went backwards (under a reverse-time): rewind the second action.
        m_pActions[1]->update(0.0f);
        m_pActions[1]->stop();
    }

    // This start must come after the other child has been brought to its end. A relative action
    // such as CCMoveBy reads the node's position when it starts, and has to see where the previous
    // action left it.
    m_pActions[found]->startWithTarget(m_pTarget);
    m_pActions[found]->update(local);
    m_last = found;
}

// Reverses both the children and their order: A then B becomes reversed B then reversed A. One
// child without a reverse makes the whole sequence irreversible, and the answer is null.
CCActionInterval *CCSequence::reverse()
{
    CCFiniteTimeAction *second = m_pActions[1]->reverse();
    CCFiniteTimeAction *first = m_pActions[0]->reverse();
    if (!second || !first)
        return nullptr;
    return createWithTwoActions(second, first);
}

// ---- CCSpawn

CCSpawn::CCSpawn() : m_pOne(nullptr), m_pTwo(nullptr) {}

CCSpawn::~CCSpawn()
{
    CC_SAFE_RELEASE(m_pOne);
    CC_SAFE_RELEASE(m_pTwo);
}

CCSpawn *CCSpawn::createWithTwoActions(CCFiniteTimeAction *one, CCFiniteTimeAction *two)
{
    if (!one || !two) {
        CCLog("CCSpawn::createWithTwoActions: missing action, refused");
        return nullptr;
    }
    CCSpawn *ret = new CCSpawn();
    return autoreleasedOrNull(ret, ret->initWithTwoActions(one, two));
}

CCSpawn *CCSpawn::create(CCFiniteTimeAction *first, ...)
{
    va_list args;
    va_start(args, first);
    CCSpawn *ret = foldList<CCSpawn>("CCSpawn", first, args);
    va_end(args);
    return ret;
}

CCSpawn *CCSpawn::create(CCArray *actions) { return foldArray<CCSpawn>("CCSpawn", actions); }

// The spawn lasts as long as its longer action. With 1 s and 3 s the duration is 3 s and the first
// action becomes a sequence of itself and a 2 s delay, so update can pass the same t to both
// children and each still runs at its own speed.
bool CCSpawn::initWithTwoActions(CCFiniteTimeAction *one, CCFiniteTimeAction *two)
{
    if (!one || !two)
        return false;
    float d1 = one->getDuration();
    float d2 = two->getDuration();
    CCActionInterval::initWithDuration(d1 > d2 ? d1 : d2);

    // The shorter action is padded with a delay so that both end with the spawn.
    if (d1 > d2)
        two = CCSequence::createWithTwoActions(two, CCDelayTime::create(d1 - d2));
    else if (d1 < d2)
        one = CCSequence::createWithTwoActions(one, CCDelayTime::create(d2 - d1));
    // What is kept may be the padded sequence instead of the action passed in, so copying and
    // reversing work on the padded children.
    replaceRetained(m_pOne, one);
    replaceRetained(m_pTwo, two);
    return true;
}

CCObject *CCSpawn::copyWithZone(CCZone *zone)
{
    CCSpawn *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithTwoActions(autoreleasedCopy(m_pOne), autoreleasedCopy(m_pTwo));
    return copy;
}

// Both children start before either is updated, so both read the node as it was when the spawn
// began.
void CCSpawn::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    m_pOne->startWithTarget(target);
    m_pTwo->startWithTarget(target);
}

void CCSpawn::stop()
{
    m_pOne->stop();
    m_pTwo->stop();
    CCActionInterval::stop();
}

// The first child always writes before the second. Where both set the same property to a fixed
// value, the second one wins; stacked moves add up instead.
void CCSpawn::update(float t)
{
    if (m_pOne)
        m_pOne->update(t);
    if (m_pTwo)
        m_pTwo->update(t);
}

// A padded child is a sequence, and its reverse puts the padding first. The shorter action then
// waits and plays at the end, which mirrors the forward run.
CCActionInterval *CCSpawn::reverse()
{
    CCFiniteTimeAction *one = m_pOne->reverse();
    CCFiniteTimeAction *two = m_pTwo->reverse();
    if (!one || !two)
        return nullptr;
    return createWithTwoActions(one, two);
}

// ---- CCRepeat

CCRepeat::CCRepeat()
    : m_uTimes(0), m_uTotal(0), m_fNextDt(0.0f), m_bActionInstant(false), m_pInnerAction(nullptr),
      m_uRequested(0)
{
}

CCRepeat::~CCRepeat() { CC_SAFE_RELEASE(m_pInnerAction); }

CCRepeat *CCRepeat::create(CCFiniteTimeAction *action, unsigned int times)
{
    if (!action) {
        CCLog("CCRepeat::create: no action to repeat, refused");
        return nullptr;
    }
    CCRepeat *ret = new CCRepeat();
    return autoreleasedOrNull(ret, ret->initWithAction(action, times));
}

// Keeps two counts. m_uRequested is the number asked for and m_uTimes the number update works
// through, which is one less for an instant action: 5 requested gives 4.
bool CCRepeat::initWithAction(CCFiniteTimeAction *action, unsigned int times)
{
    if (!action)
        return false;
    CCActionInterval::initWithDuration(action->getDuration() * times);
    m_uRequested = times;
    m_bActionInstant = dynamic_cast<CCActionInstant *>(action) != nullptr;
    // An instant action runs only at round boundaries, one fewer than the rounds; 0 must not wrap.
    m_uTimes = (m_bActionInstant && times > 0) ? times - 1 : times;
    replaceRetained(m_pInnerAction, action);
    m_uTotal = 0;
    return true;
}

// Passes on m_uRequested, not m_uTimes. An instant action's count would otherwise lose one with
// each copy.
CCObject *CCRepeat::copyWithZone(CCZone *zone)
{
    CCRepeat *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithAction(autoreleasedCopy(m_pInnerAction), m_uRequested);
    return copy;
}

// Moves m_fNextDt, the time at which the current round ends, on by one round. For three rounds it
// goes to about 0.333, then 0.667, then exactly 1. m_uTotal must already count the finished rounds
// when this is called, since it decides which round is the last.
void CCRepeat::advanceSplit()
{
    m_fNextDt += m_pInnerAction->getDuration() / m_fDuration;
    // Summed shares land an ulp either side of 1 (ten shares of 0.1 make 1.0000001): below 1 the last
    // round would be run twice, above 1 the repeat would never finish. The last round of a timed action
    // ends exactly at 1. An instant action has no duration and keeps its split at 0.
    if (!m_bActionInstant && m_uTotal + 1 >= m_uTimes)
        m_fNextDt = 1.0f;
}

void CCRepeat::startWithTarget(CCNode *target)
{
    // Both values have to be reset before advanceSplit, which adds to m_fNextDt and reads
    // m_uTotal. Without this a second run would continue from the end of the first.
    m_uTotal = 0;
    m_fNextDt = 0.0f;
    advanceSplit();
    CCActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void CCRepeat::stop()
{
    m_pInnerAction->stop();
    CCActionInterval::stop();
}

void CCRepeat::update(float t)
{
    // No rounds: the inner action is left alone.
    if (m_uTimes == 0)
        return;

    const float share = m_pInnerAction->getDuration() / m_fDuration;
    if (t < m_fNextDt) {
        // Scales t to rounds and keeps the fraction: with three rounds, t = 0.5 gives 1.5, so the
        // inner action is halfway through its second round.
        m_pInnerAction->update(fmodf(t * m_uTimes, 1.0f));
        return;
    }

    // Rounds that ended since the previous update. The round that ends the repeat is not restarted, so a
    // time beyond 1 (from an overshooting ease) cannot run a relative action once more.
    bool finishedInLoop = false;
    // One long frame may end several rounds. With three rounds and a jump from t = 0.2 to 0.8, the
    // loop finishes the rounds ending at 0.333 and 0.667 and leaves m_uTotal at 2. Each round is
    // taken to 1 before the next starts, so a relative action loses no distance.
    while (t > m_fNextDt && m_uTotal < m_uTimes) {
        m_pInnerAction->update(1.0f);
        m_uTotal++;
        m_pInnerAction->stop();
        if (m_uTotal < m_uTimes) {
            m_pInnerAction->startWithTarget(m_pTarget);
            advanceSplit();
        } else {
            finishedInLoop = true;
        }
    }

    // A t of exactly 1 is not greater than the last split of 1, so the loop above leaves the last
    // round open. It is counted here.
    if (t >= 1.0f && m_uTotal < m_uTimes)
        m_uTotal++;

    // An instant action has done its work at the round boundaries.
    if (m_bActionInstant)
        return;

    // All rounds are over. If the loop closed the last one, the inner action has already been
    // brought to 1 and stopped, and doing it again is avoided.
    if (m_uTotal == m_uTimes) {
        if (!finishedInLoop) {
            m_pInnerAction->update(1.0f);
            m_pInnerAction->stop();
        }
    } else {
        // Time within the current round, measured from its start at m_fNextDt - share. In the
        // example of three rounds and t = 0.8 this is (0.8 - 0.667) / 0.333, or 0.4.
        m_pInnerAction->update((t - (m_fNextDt - share)) / share);
    }
}

// Goes by the rounds counted in update, not by elapsed time. A repeat of 0 rounds is done from the
// start.
bool CCRepeat::isDone() { return m_uTotal == m_uTimes; }

CCActionInterval *CCRepeat::reverse()
{
    CCFiniteTimeAction *inner = m_pInnerAction->reverse();
    return inner ? CCRepeat::create(inner, m_uRequested) : nullptr;
}

// ---- CCRepeatForever

CCRepeatForever::CCRepeatForever() : m_pInnerAction(nullptr) {}

CCRepeatForever::~CCRepeatForever() { CC_SAFE_RELEASE(m_pInnerAction); }

// Takes only interval actions, because step needs the inner action's elapsed time and duration to
// find out how far a round ran over.
CCRepeatForever *CCRepeatForever::create(CCActionInterval *action)
{
    if (!action) {
        CCLog("CCRepeatForever::create: no action to repeat, refused");
        return nullptr;
    }
    CCRepeatForever *ret = new CCRepeatForever();
    return autoreleasedOrNull(ret, ret->initWithAction(action));
}

bool CCRepeatForever::initWithAction(CCActionInterval *action)
{
    if (!action)
        return false;
    replaceRetained(m_pInnerAction, action);
    return true;
}

CCObject *CCRepeatForever::copyWithZone(CCZone *zone)
{
    CCRepeatForever *copy = copyWithBase<CCActionInterval>(this, zone);
    // Its own duration stays 0, as when created (the base copy applied the zero guard).
    copy->setDuration(m_fDuration);
    copy->initWithAction(autoreleasedCopy(m_pInnerAction));
    return copy;
}

void CCRepeatForever::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

// Overrides step instead of update, since an endless action has no whole of which t could be a
// fraction. The inner action is stepped with real time and keeps its own clock. At most one
// restart happens per call.
void CCRepeatForever::step(float dt)
{
    stepAction(m_pInnerAction, dt);
    if (actionDone(m_pInnerAction)) {
        // The time by which the round ran over is carried into the next one. A 1 s action that has
        // reached 1.02 s begins its next round with 0.02 s, so the rhythm does not drift with the
        // frame rate.
        float overshoot = m_pInnerAction->getElapsed() - m_pInnerAction->getDuration();
        // Restarting makes the inner action read the node again, so a relative action goes on from
        // where the last round left it.
        m_pInnerAction->startWithTarget(m_pTarget);
        // The first step of a round drops its time, so the overshoot goes into a second step.
        m_pInnerAction->step(0.0f);
        m_pInnerAction->step(overshoot);
    }
}

// Never ends by itself; it runs until something outside stops it.
bool CCRepeatForever::isDone() { return false; }

CCActionInterval *CCRepeatForever::reverse()
{
    CCActionInterval *inner = m_pInnerAction->reverse();
    return inner ? CCRepeatForever::create(inner) : nullptr;
}

// ---- CCReverseTime

CCReverseTime::CCReverseTime() : m_pOther(nullptr) {}

CCReverseTime::~CCReverseTime() { CC_SAFE_RELEASE(m_pOther); }

CCReverseTime *CCReverseTime::create(CCFiniteTimeAction *action)
{
    if (!action) {
        CCLog("CCReverseTime::create: no action to reverse, refused");
        return nullptr;
    }
    CCReverseTime *ret = new CCReverseTime();
    return autoreleasedOrNull(ret, ret->initWithAction(action));
}

bool CCReverseTime::initWithAction(CCFiniteTimeAction *action)
{
    if (!action)
        return false;
    CCActionInterval::initWithDuration(action->getDuration());
    replaceRetained(m_pOther, action);
    return true;
}

CCObject *CCReverseTime::copyWithZone(CCZone *zone)
{
    CCReverseTime *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithAction(autoreleasedCopy(m_pOther));
    return copy;
}

void CCReverseTime::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    m_pOther->startWithTarget(target);
}

void CCReverseTime::stop()
{
    m_pOther->stop();
    CCActionInterval::stop();
}

// Plays the wrapped action from its end: t = 0.25 asks it for 0.75. The first update therefore
// takes the node near the end state at once. A wrapped sequence sees its time fall, which is the
// case switchTo handles by rewinding the second action.
void CCReverseTime::update(float t)
{
    if (m_pOther)
        m_pOther->update(1.0f - t);
}

CCActionInterval *CCReverseTime::reverse()
{
    // The wrapped action may be any finite-time action, but the interface answers an interval one: a
    // wrapped instant action has no reverse here (null).
    CCObject *copy = m_pOther->copy();
    // Handing the copy to the autorelease pool before the cast matters when the cast gives null:
    // the pool still releases the copy, which nobody else could reach.
    copy->autorelease();
    return dynamic_cast<CCActionInterval *>(copy);
}

// ---- CCTargetedAction

CCTargetedAction::CCTargetedAction() : m_pForcedTarget(nullptr), m_pAction(nullptr) {}

CCTargetedAction::~CCTargetedAction()
{
    CC_SAFE_RELEASE(m_pForcedTarget);
    CC_SAFE_RELEASE(m_pAction);
}

// Only a missing action is refused. A null target is accepted here, and setForcedTarget can supply
// the node before the action is started.
CCTargetedAction *CCTargetedAction::create(CCNode *target, CCFiniteTimeAction *action)
{
    if (!action) {
        CCLog("CCTargetedAction::create: no action, refused");
        return nullptr;
    }
    CCTargetedAction *ret = new CCTargetedAction();
    return autoreleasedOrNull(ret, ret->initWithTarget(target, action));
}

bool CCTargetedAction::initWithTarget(CCNode *target, CCFiniteTimeAction *action)
{
    if (!action)
        return false;
    CCActionInterval::initWithDuration(action->getDuration());
    replaceRetained(m_pForcedTarget, target);
    replaceRetained(m_pAction, action);
    return true;
}

// The action is copied but the forced target is shared: the copy acts on the same node.
CCObject *CCTargetedAction::copyWithZone(CCZone *zone)
{
    CCTargetedAction *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithTarget(m_pForcedTarget, autoreleasedCopy(m_pAction));
    return copy;
}

// The two levels get different nodes. This action records the node it was run on, while the
// wrapped one is started on the forced target, so its updates change that node only.
void CCTargetedAction::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    m_pAction->startWithTarget(m_pForcedTarget);
}

void CCTargetedAction::stop()
{
    m_pAction->stop();
    CCActionInterval::stop();
}

void CCTargetedAction::update(float t) { m_pAction->update(t); }

// The wrapped action is given its node in startWithTarget, so a target set while the action runs
// takes effect from the next start.
void CCTargetedAction::setForcedTarget(CCNode *target)
{
    if (m_pForcedTarget != target)
        replaceRetained(m_pForcedTarget, target);
}

} // namespace tern2d
