/*
 * Plays the movements of one armature by running a clock, inherited from CCProcessBase, beside a
 * list of bone tweens started with the same durations. play resolves the movement, starts the
 * clock and the tweens, and poses the armature at once. Each update advances the clock, then the
 * tweens, and finally delivers the events queued meanwhile; updateHandler turns the end of a phase
 * into the next phase and an event. Handlers run from deliverEvents, not from where an event is
 * raised, and they may play, jump or remove the armature. The list functions reduce their input to
 * names, which updateMovementList plays one after another.
 */
#include "Studio/Armature/animation/CCArmatureAnimation.h"

#include <cmath>

#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/animation/CCTween.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace extension {

namespace {

// As an easing argument this means that the movement's own easing is used; play makes the swap.
constexpr int kNoTween = 10000;

// Keeps the armature alive while the player runs its handlers, which may remove it from the scene. When
// the hold is the last reference the armature goes with the frame's autorelease pool, not under the
// caller's feet.
class ArmatureHold
{
public:
    explicit ArmatureHold(CCArmature *armature) : armature_(armature)
    {
        if (armature_) {
            armature_->retain();
        }
    }
    ~ArmatureHold()
    {
        if (!armature_) {
            return;
        }
        // A count of one means that the other owners let go while the hold was active. Releasing
        // would destroy the armature, and with it the player whose method is still running, so the
        // reference goes to the pool.
        if (armature_->isSingleReference()) {
            armature_->autorelease();
        } else {
            armature_->release();
        }
    }
    // A copy would give back a reference it had not taken.
    ArmatureHold(const ArmatureHold &) = delete;
    ArmatureHold &operator=(const ArmatureHold &) = delete;

private:
    CCArmature *armature_;
};

} // namespace

CCArmatureAnimation *CCArmatureAnimation::create(CCArmature *armature)
{
    CCArmatureAnimation *animation = new CCArmatureAnimation();
    if (animation->init(armature)) {
        animation->autorelease();
        return animation;
    }
    delete animation;
    return nullptr;
}

// The tween list exists from construction, so that a player made without init (from a script's new) plays,
// steps and stops over no tweens instead of reaching a missing list.
CCArmatureAnimation::CCArmatureAnimation() : m_pTweenList(new CCArray())
{
    m_pTweenList->init();
}

CCArmatureAnimation::~CCArmatureAnimation()
{
    // Undelivered frame events still hold references to their bones, which have to be given back.
    clearEventQueues();
    CC_SAFE_RELEASE(m_pTweenList);
    CC_SAFE_RELEASE(m_pAnimationData);
    CC_SAFE_RELEASE(m_pUserObject);
    CC_SAFE_RELEASE(m_pScriptObjectDict);
}

bool CCArmatureAnimation::init(CCArmature *armature)
{
    // Kept without a retain: the armature owns its player, and a reference back would keep both
    // alive for good.
    m_pArmature = armature;
    CC_SAFE_RELEASE(m_pTweenList);
    m_pTweenList = new CCArray();
    m_pTweenList->init();
    return true;
}

// ---- Speed --------------------------------------------------------------------------------------------------

void CCArmatureAnimation::setAnimationScale(float animationScale)
{
    setSpeedScale(animationScale);
}

float CCArmatureAnimation::getAnimationScale() const
{
    return getSpeedScale();
}

void CCArmatureAnimation::setSpeedScale(float speedScale)
{
    if (speedScale == m_fSpeedScale) {
        return;
    }
    m_fSpeedScale = speedScale;
    // The two scales multiply, so speed 2 on a movement scaled 0.5 runs at 1. Without a movement
    // the speed stands alone until play combines them.
    m_fProcessScale = m_pMovementData ? speedScale * m_pMovementData->scale : speedScale;
    if (!m_pArmature || !m_pArmature->getBoneDic()) {
        return;
    }
    CCDICT_FOREACH(m_pArmature->getBoneDic(), element)
    {
        CCBone *bone = static_cast<CCBone *>(element->getObject());
        bone->getTween()->setProcessScale(m_fProcessScale);
        if (bone->getChildArmature()) {
            // Overrides the nested player's process scale directly. Its own speed setting is
            // untouched and takes effect again when it next plays or is given a different speed.
            bone->getChildArmature()->getAnimation()->setProcessScale(m_fProcessScale);
        }
    }
}

float CCArmatureAnimation::getSpeedScale() const
{
    return m_fSpeedScale;
}

void CCArmatureAnimation::setAnimationInternal(float)
{
}

// ---- Playing ------------------------------------------------------------------------------------------------

void CCArmatureAnimation::play(const char *animationName, int durationTo, int durationTween, int loop,
                               int tweenEasing)
{
    CCMovementData *movement =
        animationName && m_pAnimationData ? m_pAnimationData->getMovement(animationName) : nullptr;
    // An unknown name changes nothing, and the current movement carries on.
    if (!movement) {
        return;
    }
    // Needed up to the end of play, because the update at the bottom may run handlers.
    ArmatureHold hold(m_pArmature);

    m_pMovementData = movement;
    m_iRawDuration = movement->duration;
    m_strMovementID = animationName;
    m_fProcessScale = m_fSpeedScale * movement->scale;

    // For both durations -1 means the movement's own value, and a tween duration of 0 then means
    // its natural length. Passing -1 for a movement with durationTween 0 and duration 30 ends at
    // 30. A negative loop takes the movement's flag.
    durationTo = durationTo == -1 ? movement->durationTo : durationTo;
    durationTween = durationTween == -1 ? movement->durationTween : durationTween;
    durationTween = durationTween == 0 ? movement->duration : durationTween;
    tweenEasing = tweenEasing == kNoTween ? movement->tweenEasing : tweenEasing;
    loop = loop < 0 ? (movement->loop ? 1 : 0) : loop;

    // A direct play drops out of a running list; updateMovementList raises the flag again after
    // its own calls.
    m_bOnMovementList = false;
    CCProcessBase::play(durationTo, durationTween, loop, tweenEasing);

    // A movement without length has no body to run or repeat: it completes when its blend-in ends,
    // even if looping was asked for. The other two types name the blend-in phase, and
    // updateHandler moves them on to the body.
    if (m_iRawDuration == 0) {
        m_eLoopType = SINGLE_FRAME;
    } else {
        m_eLoopType = loop ? ANIMATION_TO_LOOP_FRONT : ANIMATION_NO_LOOP;
        m_iDurationTween = durationTween;
    }

    // The list is rebuilt for the new movement, so a bone it does not use is no longer stepped by
    // update.
    m_pTweenList->removeAllObjects();
    if (m_pArmature && m_pArmature->getBoneDic()) {
        CCDICT_FOREACH(m_pArmature->getBoneDic(), element)
        {
            CCBone *bone = static_cast<CCBone *>(element->getObject());
            CCMovementBoneData *track = movement->getMovementBoneData(bone->getName().c_str());
            CCTween *tween = bone->getTween();
            // An empty track counts as no track. A bone without one that ignores movement data is
            // left alone, keeping its display, but its tween is not listed and so is not stepped.
            if (track && track->frameList.count() > 0) {
                m_pTweenList->addObject(tween);
                // The track carries the length of the whole movement, whatever its own frames
                // cover.
                track->duration = static_cast<float>(movement->duration);
                tween->play(track, durationTo, durationTween, loop, tweenEasing);
                tween->setProcessScale(m_fProcessScale);
                if (bone->getChildArmature()) {
                    bone->getChildArmature()->getAnimation()->setProcessScale(m_fProcessScale);
                }
            } else if (!bone->getIgnoreMovementBoneData()) {
                // A bone the movement does not use is hidden and still.
                bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
                tween->stop();
            }
        }
        // The first pose shows at once, and what it raised is delivered before play returns.
        m_pArmature->update(0);
    }
}

void CCArmatureAnimation::playByIndex(int animationIndex, int durationTo, int durationTween, int loop,
                                      int tweenEasing)
{
    playWithIndex(animationIndex, durationTo, durationTween, loop, tweenEasing);
}

void CCArmatureAnimation::playWithIndex(int animationIndex, int durationTo, int durationTween, int loop,
                                        int tweenEasing)
{
    // Indexes follow the order of movementNames; one outside it is ignored and the current
    // movement goes on.
    if (!m_pAnimationData || animationIndex < 0 ||
        static_cast<size_t>(animationIndex) >= m_pAnimationData->movementNames.size()) {
        return;
    }
    // A copy: playing may run handlers that reload the animation data.
    const std::string name = m_pAnimationData->movementNames[static_cast<size_t>(animationIndex)];
    play(name.c_str(), durationTo, durationTween, loop, tweenEasing);
}

void CCArmatureAnimation::playWithNames(const std::vector<std::string> &movementNames, int durationTo, bool loop)
{
    m_sMovementList.clear();
    m_bMovementListLoop = loop;
    m_iMovementListDurationTo = durationTo;
    // Has to be up before updateMovementList, which returns at once when it is down. An empty list
    // starts nothing and leaves the current movement running.
    m_bOnMovementList = true;
    m_uMovementIndex = 0;
    m_sMovementList = movementNames;
    updateMovementList();
}

void CCArmatureAnimation::playWithIndexes(const std::vector<int> &movementIndexes, int durationTo, bool loop)
{
    // Stays empty when there is no animation data. With four movements, the indexes 0, 7 and 2
    // become the names of the first and the third.
    std::vector<std::string> names;
    if (m_pAnimationData) {
        const std::vector<std::string> &all = m_pAnimationData->movementNames;
        for (int index : movementIndexes) {
            // Indexes the animation data does not have are left out.
            if (index >= 0 && static_cast<size_t>(index) < all.size()) {
                names.push_back(all[static_cast<size_t>(index)]);
            }
        }
    }
    playWithNames(names, durationTo, loop);
}

void CCArmatureAnimation::playWithArray(CCArray *movementNames, int durationTo, bool loop)
{
    // Elements that are not CCString are skipped, and a null array acts as an empty list.
    std::vector<std::string> names;
    if (movementNames) {
        for (CCObject *object : *movementNames) {
            if (CCString *name = dynamic_cast<CCString *>(object)) {
                names.push_back(name->getCString());
            }
        }
    }
    playWithNames(names, durationTo, loop);
}

void CCArmatureAnimation::playWithIndexArray(CCArray *movementIndexes, int durationTo, bool loop)
{
    // Elements that are not CCInteger are skipped here; the range check is left to
    // playWithIndexes.
    std::vector<int> indexes;
    if (movementIndexes) {
        for (CCObject *object : *movementIndexes) {
            if (CCInteger *index = dynamic_cast<CCInteger *>(object)) {
                indexes.push_back(index->getValue());
            }
        }
    }
    playWithIndexes(indexes, durationTo, loop);
}

// Starts the entry at the index and moves the index on. playWithNames calls it for the first
// entry, and updateHandler calls it when a movement completes.
void CCArmatureAnimation::updateMovementList()
{
    if (!m_bOnMovementList) {
        return;
    }
    if (m_bMovementListLoop) {
        if (!m_sMovementList.empty()) {
            if (m_uMovementIndex >= m_sMovementList.size()) {
                m_uMovementIndex = 0;
            }
            // Copied because play may run a handler that replaces the list holding this string.
            const std::string name = m_sMovementList[m_uMovementIndex];
            // Loop is 0 even for a looping list: a looping movement does not complete, so the next
            // entry would not get its turn. The list repeats by wrapping the index, which in a
            // list of three goes 0, 1, 2 and back to 0.
            play(name.c_str(), m_iMovementListDurationTo, -1, 0, kNoTween);
            m_uMovementIndex++;
            if (m_uMovementIndex >= m_sMovementList.size()) {
                m_uMovementIndex = 0;
            }
        }
    } else if (m_uMovementIndex < m_sMovementList.size()) {
        const std::string name = m_sMovementList[m_uMovementIndex];
        play(name.c_str(), m_iMovementListDurationTo, -1, 0, kNoTween);
        m_uMovementIndex++;
    }
    // play() leaves list playback; it goes on.
    m_bOnMovementList = true;
}

void CCArmatureAnimation::gotoAndPlay(int frameIndex)
{
    // Frames run from 0 to duration - 1, so a movement of zero length accepts no jump.
    if (!m_pMovementData || frameIndex < 0 || frameIndex >= m_pMovementData->duration) {
        return;
    }
    ArmatureHold hold(m_pArmature);
    // The old value is put back at the end, not false, since a handler that jumps runs with the
    // flag already raised.
    const bool ignoreFrameEvent = m_bIgnoreFrameEvent;
    m_bIgnoreFrameEvent = true;
    m_bIsPlaying = true;
    // A jump also wakes a paused or completed movement.
    m_bIsComplete = m_bIsPause = false;

    CCProcessBase::gotoFrame(frameIndex);
    // A movement of one frame has no span to divide: its only frame is percent 0.
    const int span = m_pMovementData->duration - 1;
    // With a duration of 31 and the current index at 15 this gives 15 / 30, or 0.5, and the
    // current frame becomes half of m_iNextFrameIndex.
    m_fCurrentPercent = span > 0 ? static_cast<float>(m_iCurFrameIndex) / span : 0.0f;
    m_fCurrentFrame = m_iNextFrameIndex * m_fCurrentPercent;

    for (unsigned int i = 0; i < m_pTweenList->count(); ++i) {
        static_cast<CCTween *>(m_pTweenList->objectAtIndex(i))->gotoAndPlay(frameIndex);
    }
    if (m_pArmature) {
        // Shows the new pose without waiting for the next frame.
        m_pArmature->update(0);
    }
    m_bIgnoreFrameEvent = ignoreFrameEvent;
}

// The jump has already refreshed the pose when the pause takes hold. A frame out of range is not
// jumped to, but playback still pauses.
void CCArmatureAnimation::gotoAndPause(int frameIndex)
{
    gotoAndPlay(frameIndex);
    pause();
}

void CCArmatureAnimation::pause()
{
    // The tweens and the clock are paused together; otherwise one side would run ahead of the
    // other.
    for (CCObject *object : *m_pTweenList) {
        static_cast<CCTween *>(object)->pause();
    }
    CCProcessBase::pause();
}

void CCArmatureAnimation::resume()
{
    for (CCObject *object : *m_pTweenList) {
        static_cast<CCTween *>(object)->resume();
    }
    CCProcessBase::resume();
}

void CCArmatureAnimation::stop()
{
    for (CCObject *object : *m_pTweenList) {
        static_cast<CCTween *>(object)->stop();
    }
    // Unlike pause, this empties the list, so a later resume has no tweens to restart until play
    // fills it.
    m_pTweenList->removeAllObjects();
    CCProcessBase::stop();
}

int CCArmatureAnimation::getMovementCount()
{
    return m_pAnimationData ? m_pAnimationData->getMovementCount() : 0;
}

std::string CCArmatureAnimation::getCurrentMovementID()
{
    // Empty once the movement has completed; one that loops keeps its name for as long as it runs.
    return m_bIsComplete ? std::string() : m_strMovementID;
}

// ---- Per frame ----------------------------------------------------------------------------------------------

void CCArmatureAnimation::update(float dt)
{
    ArmatureHold hold(m_pArmature);
    // The clock goes first: it may complete a movement and start the next from a list, in which
    // case the loop below steps the new tweens.
    CCProcessBase::update(dt);
    // By index: a handler run inside a tween (a child armature's) may change the list.
    for (unsigned int i = 0; i < m_pTweenList->count(); ++i) {
        static_cast<CCTween *>(m_pTweenList->objectAtIndex(i))->update(dt);
    }
    // Left until the clock and the tweens have moved, so a handler that starts another movement
    // does not do so halfway through this step.
    deliverEvents();
}

void CCArmatureAnimation::updateHandler()
{
    // Nothing to do in the middle of a phase; the cases below deal with one that has run its full
    // length.
    if (m_fCurrentPercent < 1) {
        return;
    }
    switch (m_eLoopType) {
    case ANIMATION_NO_LOOP:
        // The blend-in of a play-once movement ended.
        m_eLoopType = ANIMATION_MAX;
        // The overshoot of the blend-in is carried into the body so that no time is lost. At
        // percent 1.5 of a blend-in of 10 frames, 5 frames are already spent, which is 0.25 of a
        // body of 20.
        m_fCurrentFrame = (m_fCurrentPercent - 1) * m_iNextFrameIndex;
        m_fCurrentPercent = m_fCurrentFrame / m_iDurationTween;
        if (m_fCurrentPercent >= 1) {
            break; // the next update completes it
        }
        m_iNextFrameIndex = m_iDurationTween;
        // Raised at the start of the body, not at the call to play, so a listener hears it after
        // the blend-in.
        movementEvent(m_pArmature, START, m_strMovementID.c_str());
        break;
    case ANIMATION_MAX:
    case SINGLE_FRAME:
        // Drops the overshoot so that the clock rests exactly at the end.
        m_fCurrentPercent = 1;
        m_bIsComplete = true;
        m_bIsPlaying = false;
        movementEvent(m_pArmature, COMPLETE, m_strMovementID.c_str());
        // Comes last because it may start the next movement, whose play sets this state afresh.
        // The completion is queued before it, so it is reported ahead of that movement's start.
        updateMovementList();
        break;
    case ANIMATION_TO_LOOP_FRONT:
        // The blend-in of a looping movement ended.
        m_eLoopType = ANIMATION_LOOP_FRONT;
        // Keeps the part beyond the end: 1.25 becomes 0.25 of the first pass.
        m_fCurrentPercent = fmodf(m_fCurrentPercent, 1);
        // A blend-in of zero frames is tested for because fmodf with a divisor of 0 gives NaN.
        m_fCurrentFrame = m_iNextFrameIndex == 0 ? 0 : fmodf(m_fCurrentFrame, static_cast<float>(m_iNextFrameIndex));
        // At least 1, so that the loop case below does not divide by zero.
        m_iNextFrameIndex = m_iDurationTween > 0 ? m_iDurationTween : 1;
        movementEvent(m_pArmature, START, m_strMovementID.c_str());
        break;
    default:
        // A pass of a looping body ended.
        m_fCurrentFrame = fmodf(m_fCurrentFrame, static_cast<float>(m_iNextFrameIndex));
        movementEvent(m_pArmature, LOOP_COMPLETE, m_strMovementID.c_str());
        break;
    }
}

// ---- Events -------------------------------------------------------------------------------------------------

void CCArmatureAnimation::setMovementEventCallFunc(CCObject *target, SEL_MovementEventCallFunc callFunc)
{
    // The target is not retained. Whoever registers it has to stay alive or clear it with null,
    // which also drops the events still waiting, as deliverEvents checks it again.
    m_sMovementEventTarget = target;
    m_sMovementEventCallFunc = callFunc;
}

void CCArmatureAnimation::setFrameEventCallFunc(CCObject *target, SEL_FrameEventCallFunc callFunc)
{
    m_sFrameEventTarget = target;
    m_sFrameEventCallFunc = callFunc;
}

void CCArmatureAnimation::movementEvent(CCArmature *armature, MovementEventType movementType, const char *movementID)
{
    // Nothing is queued without a listener, so one registered later does not receive earlier
    // events.
    if (!m_sMovementEventTarget || !m_sMovementEventCallFunc) {
        return;
    }
    // The name is stored as a copy because the next play overwrites m_strMovementID.
    m_sMovementEventQueue.push_back(new CCMovementEvent{armature, movementType, movementID ? movementID : ""});
}

void CCArmatureAnimation::frameEvent(CCBone *bone, const char *frameEventName, int originFrameIndex,
                                     int currentFrameIndex)
{
    if (!m_sFrameEventTarget || !m_sFrameEventCallFunc || !bone) {
        return;
    }
    // Keeps the bone alive until its record is delivered or cleared, even if it leaves the
    // armature in between.
    bone->retain();
    m_sFrameEventQueue.push_back(
        new CCFrameEvent{bone, frameEventName ? frameEventName : "", originFrameIndex, currentFrameIndex});
}

void CCArmatureAnimation::deliverEvents()
{
    // Each record leaves its queue before its handler runs: a handler that plays or jumps delivers the
    // rest from a nested update, in order.
    while (!m_sFrameEventQueue.empty()) {
        CCFrameEvent *event = m_sFrameEventQueue.front();
        m_sFrameEventQueue.pop_front();
        // A bone that left the armature since its key frame was met has nothing left to report.
        if (m_sFrameEventTarget && m_sFrameEventCallFunc && event->bone->getArmature() == m_pArmature) {
            // Frame events are ignored while the handler runs, so one that plays or jumps does not
            // feed this loop again. The earlier value is restored because deliveries can nest.
            const bool ignoreFrameEvent = m_bIgnoreFrameEvent;
            m_bIgnoreFrameEvent = true;
            (m_sFrameEventTarget->*m_sFrameEventCallFunc)(event->bone, event->frameEventName.c_str(),
                                                           event->originFrameIndex, event->currentFrameIndex);
            m_bIgnoreFrameEvent = ignoreFrameEvent;
        }
        event->bone->release();
        delete event;
    }
    while (!m_sMovementEventQueue.empty()) {
        CCMovementEvent *event = m_sMovementEventQueue.front();
        m_sMovementEventQueue.pop_front();
        // Checked for each record, since the handler just run may have unregistered the listener.
        if (m_sMovementEventTarget && m_sMovementEventCallFunc) {
            (m_sMovementEventTarget->*m_sMovementEventCallFunc)(event->armature, event->movementType,
                                                                 event->movementID.c_str());
        }
        delete event;
        // A movement handler may have raised key-frame events (a jump does not; a play may).
        if (!m_sFrameEventQueue.empty()) {
            // New frame events go ahead of the remaining movement events. The nested call empties
            // both queues, which leaves nothing for this one.
            deliverEvents();
            return;
        }
    }
}

void CCArmatureAnimation::clearEventQueues()
{
    // Drops the records without running handlers, giving back the reference each frame event holds
    // on its bone.
    for (CCFrameEvent *event : m_sFrameEventQueue) {
        event->bone->release();
        delete event;
    }
    m_sFrameEventQueue.clear();
    for (CCMovementEvent *event : m_sMovementEventQueue) {
        delete event;
    }
    m_sMovementEventQueue.clear();
}

// ---- Data ---------------------------------------------------------------------------------------------------

void CCArmatureAnimation::setAnimationData(CCAnimationData *data)
{
    if (data == m_pAnimationData) {
        return;
    }
    // The current movement and the tweens' tracks belong to the data being let go.
    if (m_pMovementData) {
        stop();
        // Until the next play, jumps are refused and a new speed is applied without a movement
        // scale.
        m_pMovementData = nullptr;
    }
    // The new data is retained before the old is released, in case the old holds the last
    // reference to it.
    CC_SAFE_RETAIN(data);
    CC_SAFE_RELEASE(m_pAnimationData);
    m_pAnimationData = data;
}

void CCArmatureAnimation::setUserObject(CCObject *userObject)
{
    if (userObject == m_pUserObject) {
        return;
    }
    // One reference is held until the object is replaced or the player is destroyed; null just
    // lets the old one go.
    CC_SAFE_RETAIN(userObject);
    CC_SAFE_RELEASE(m_pUserObject);
    m_pUserObject = userObject;
}

void CCArmatureAnimation::setScriptObjectDict(CCDictionary *dict)
{
    if (dict == m_pScriptObjectDict) {
        return;
    }
    // Owned in the same way as the user object, with null clearing it.
    CC_SAFE_RETAIN(dict);
    CC_SAFE_RELEASE(m_pScriptObjectDict);
    m_pScriptObjectDict = dict;
}

} // namespace extension
} // namespace tern2d
