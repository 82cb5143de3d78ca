// A timeline animation as an engine action: timelines bound by action tag to the nodes of the tree it runs
// on, stepped at 60 frames a second times a speed, looping or stopping at its end frame, reporting event
// key frames to a callback. It never finishes by itself. Main thread only.
#pragma once

#include <map>

#include "actions/CCAction.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "Studio/ActionTimeline/TimelineActionData.h"

namespace studio {
namespace timeline {

class Frame;
class Timeline;

// Receives the event key frames of an action: a member function of the target.
typedef void (tern2d::CCObject::*SEL_FrameEventCallFunc)(Frame *);

class ActionTimeline : public tern2d::CCAction
{
public:
    // A stopped action without timelines, autoreleased; null when initialisation fails.
    static ActionTimeline *create();

    ActionTimeline();
    virtual ~ActionTimeline();

    virtual bool isDone() { return false; }
    // Binds the timelines to the target's tree as it is now, depth first, parent before children.
    virtual void startWithTarget(tern2d::CCNode *target);
    virtual void step(float delta);

    virtual bool init();

    // Plays from startIndex to the duration, looping.
    virtual void gotoFrameAndPlay(int startIndex);
    virtual void gotoFrameAndPlay(int startIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    // Positions every timeline at currentFrameIndex and plays the range [startIndex, endIndex].
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    // Positions every timeline at startIndex and stops; the end frame stays as it was.
    virtual void gotoFrameAndPause(int startIndex);

    virtual void pause() { m_playing = false; }
    virtual void resume() { m_playing = true; }
    virtual bool isPlaying() const { return m_playing; }

    virtual void setTimeSpeed(float speed) { m_timeSpeed = speed; }
    virtual float getTimeSpeed() const { return m_timeSpeed; }
    virtual void setDuration(int duration) { m_duration = duration; }
    virtual int getDuration() const { return m_duration; }
    virtual int getStartFrame() const { return m_startFrame; }
    virtual int getEndFrame() const { return m_endFrame; }
    // Within [start frame, end frame] only; the timelines move at the next step.
    virtual void setCurrentFrame(int frameIndex);
    virtual int getCurrentFrame() const { return m_currentFrame; }

    // A timeline already held under its tag is ignored.
    virtual void addTimeline(Timeline *timeline);
    virtual void removeTimeline(Timeline *timeline);
    // Every timeline, in the order added.
    tern2d::CCArray *getTimelines() const { return m_timelineList; }

    // A new autoreleased, stopped action with the same duration, speed and timeline clones (by ascending
    // tag); no callback and no script objects.
    virtual ActionTimeline *clone() const;
    // There is no reverse of a timeline animation.
    virtual ActionTimeline *reverse() const { return nullptr; }

    // Script-side objects of this action (the script bridge keeps its frame handler here); retained.
    virtual tern2d::CCDictionary *getScriptObjectDict() const { return m_scriptObjectDict; }
    virtual void setScriptObjectDict(tern2d::CCDictionary *dict);

    virtual void gotoFrame(int frameIndex);
    virtual void stepToFrame(int frameIndex);

    // The target is not retained: it must clear the callback before it dies.
    void setFrameEventCallFunc(tern2d::CCObject *target, SEL_FrameEventCallFunc callback);
    void clearFrameEventCallFunc();
    void emitFrameEvent(Frame *frame);

protected:
    void foreachNodeDescendant(tern2d::CCNode *parent);
    // Runs `operation` on every timeline, each kept alive meanwhile, over a copy of the list, so a frame
    // handler may add or remove timelines or release this action.
    template <class Operation> void forEachTimeline(Operation operation);

    std::map<int, tern2d::CCArray *> m_timelineMap; // arrays owned
    tern2d::CCArray *m_timelineList;                 // owned
    int m_duration;
    double m_time;
    float m_timeSpeed;
    float m_frameInternal;
    bool m_playing;
    int m_currentFrame;
    int m_startFrame;
    int m_endFrame;
    // Nothing sets it before the first gotoFrameAndPlay; false, so that resume() without one plays a
    // single pass instead of looping.
    bool m_loop;
    SEL_FrameEventCallFunc m_frameEventCallFunc;
    tern2d::CCObject *m_frameEventTarget; // not retained
    tern2d::CCDictionary *m_scriptObjectDict; // retained
};

} // namespace timeline
} // namespace studio
