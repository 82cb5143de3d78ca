// The movement player of an armature: plays the named movements of its animation data by starting one
// tween per bone, keeps the movement's clock, plays lists of movements, and queues movement and key-frame
// events that are delivered after each update, key-frame events first.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Studio/Armature/animation/CCProcessBase.h"
#include "Studio/Armature/datas/CCDatas.h"

namespace tern2d {
namespace extension {

class CCArmature;
class CCBone;

enum MovementEventType
{
    START = 0,
    COMPLETE = 1,
    LOOP_COMPLETE = 2,
};

typedef void (CCObject::*SEL_MovementEventCallFunc)(CCArmature *, MovementEventType, const char *);
typedef void (CCObject::*SEL_FrameEventCallFunc)(CCBone *, const char *, int, int);
#define movementEvent_selector(_SELECTOR) (tern2d::extension::SEL_MovementEventCallFunc)(&_SELECTOR)
#define frameEvent_selector(_SELECTOR) (tern2d::extension::SEL_FrameEventCallFunc)(&_SELECTOR)

struct CCMovementEvent
{
    CCArmature *armature;
    MovementEventType movementType;
    std::string movementID;
};

// The bone is retained while the record waits, so a bone removed meanwhile can still be recognised.
struct CCFrameEvent
{
    CCBone *bone;
    std::string frameEventName;
    int originFrameIndex;
    int currentFrameIndex;
};

class CCArmatureAnimation : public CCProcessBase
{
public:
    static CCArmatureAnimation *create(CCArmature *armature);

    CCArmatureAnimation();
    ~CCArmatureAnimation() override;

    virtual bool init(CCArmature *armature);

    virtual void setAnimationScale(float animationScale);
    virtual float getAnimationScale() const;
    // Also rescales the running tweens and the child armatures' players.
    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() const;
    // The armature frame stays 1/60 s whatever the display rate: this does nothing.
    virtual void setAnimationInternal(float animationInternal);

    // -1, -1, a negative loop and 10000 take the movement's stored blend-in, tween duration, loop and
    // easing. A name the animation data lacks is ignored.
    virtual void play(const char *animationName, int durationTo = -1, int durationTween = -1, int loop = -1,
                      int tweenEasing = 10000);
    using CCProcessBase::play;
    // The movement at that index of the animation data's names; an index out of range is ignored.
    virtual void playByIndex(int animationIndex, int durationTo = -1, int durationTween = -1, int loop = -1,
                             int tweenEasing = 10000);
    virtual void playWithIndex(int animationIndex, int durationTo = -1, int durationTween = -1, int loop = -1,
                               int tweenEasing = 10000);
    // Plays the movements one after another, each once; with `loop` the list starts over at its end.
    virtual void playWithNames(const std::vector<std::string> &movementNames, int durationTo = -1, bool loop = true);
    virtual void playWithIndexes(const std::vector<int> &movementIndexes, int durationTo = -1, bool loop = true);
    // A CCArray of CCString (names) or of CCInteger (indexes); null is an empty list.
    virtual void playWithArray(CCArray *movementNames, int durationTo = -1, bool loop = true);
    virtual void playWithIndexArray(CCArray *movementIndexes, int durationTo = -1, bool loop = true);

    // Jumps to a frame of the current movement without raising key-frame events. A frame outside the
    // movement, or no movement played, is ignored.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    void pause() override;
    void resume() override;
    void stop() override;

    int getMovementCount();
    // "" once the movement completed (or none played).
    std::string getCurrentMovementID();

    void update(float dt) override;

    // The target is not retained; a null target or handler turns the events off.
    void setMovementEventCallFunc(CCObject *target, SEL_MovementEventCallFunc callFunc);
    void setFrameEventCallFunc(CCObject *target, SEL_FrameEventCallFunc callFunc);

    // Queue an event for delivery at the end of the current update.
    void movementEvent(CCArmature *armature, MovementEventType movementType, const char *movementID);
    void frameEvent(CCBone *bone, const char *frameEventName, int originFrameIndex, int currentFrameIndex);

    // Plays the next entry of the movement list.
    void updateMovementList();

    // Retained: a reloaded export cannot free what a living armature plays from.
    virtual void setAnimationData(CCAnimationData *data);
    virtual CCAnimationData *getAnimationData() { return m_pAnimationData; }
    virtual void setUserObject(CCObject *userObject);
    virtual CCObject *getUserObject() { return m_pUserObject; }
    void setScriptObjectDict(CCDictionary *dict);
    CCDictionary *getScriptObjectDict() { return m_pScriptObjectDict; }

    CCArmature *getArmature() { return m_pArmature; }
    CCMovementData *getMovementData() { return m_pMovementData; }
    bool isIgnoreFrameEvent() const { return m_bIgnoreFrameEvent; }
    // The tweens of the bones taking part in the current movement.
    CCArray *getTweenList() { return m_pTweenList; }

protected:
    void updateHandler() override;

private:
    // Delivers the queued events, key frames first; handlers may queue more, delivered in the same pass.
    void deliverEvents();
    void clearEventQueues();

    CCAnimationData *m_pAnimationData = nullptr; // retained
    float m_fSpeedScale = 1.0f;
    CCMovementData *m_pMovementData = nullptr;   // not retained: the animation data holds it
    CCArmature *m_pArmature = nullptr;           // not retained: the armature owns the player
    std::string m_strMovementID;
    CCArray *m_pTweenList = nullptr;             // owned
    bool m_bIgnoreFrameEvent = false;
    std::deque<CCFrameEvent *> m_sFrameEventQueue;
    std::deque<CCMovementEvent *> m_sMovementEventQueue;
    std::vector<std::string> m_sMovementList;
    bool m_bOnMovementList = false;
    bool m_bMovementListLoop = false;
    unsigned int m_uMovementIndex = 0;
    int m_iMovementListDurationTo = -1;
    CCObject *m_pUserObject = nullptr;           // retained
    CCDictionary *m_pScriptObjectDict = nullptr; // retained
    CCObject *m_sMovementEventTarget = nullptr;  // not retained
    SEL_MovementEventCallFunc m_sMovementEventCallFunc = nullptr;
    CCObject *m_sFrameEventTarget = nullptr;     // not retained
    SEL_FrameEventCallFunc m_sFrameEventCallFunc = nullptr;
};

} // namespace extension
} // namespace tern2d
