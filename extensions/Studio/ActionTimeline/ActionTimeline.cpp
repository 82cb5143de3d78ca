/*
 * Keeps a clock in seconds, turns it into a frame number at each step and hands that number to the
 * timelines it holds. They sit in two collections that must agree: a flat list, which playback
 * walks, and a map of arrays by action tag, which binding and cloning walk. startWithTarget points
 * the timelines at nodes, and gotoFrameAndPlay sets the range and starts the clock; step does
 * nothing while the action is stopped. Event key frames come back through emitFrameEvent to one
 * registered callback.
 */
#include "Studio/ActionTimeline/ActionTimeline.h"

#include <climits>
#include <cmath>
#include <vector>

#include "Studio/ActionTimeline/Frame.h"
#include "Studio/ActionTimeline/Timeline.h"
#include "base_nodes/CCNode.h"
#include "platform/CCPlatformMacros.h"

using namespace tern2d;

namespace studio {
namespace timeline {

namespace {

// The frame reached after `seconds` at `interval` seconds a frame, truncated towards zero. Times no int
// frame can hold (a huge speed, or one that is not a number) are clamped rather than converted, which would
// be undefined.
int frameAtTime(double seconds, float interval)
{
    // Dividing in double keeps the precision of the accumulated time. At 1/60 s a frame, 0.04 s is
    // 2.4 frames and gives frame 2, while -0.04 s gives -2, not -3.
    double frames = seconds / static_cast<double>(interval);
    // Tested first, because NaN compares false with both limits below and would fall through to
    // the cast.
    if (std::isnan(frames))
        return 0;
    if (frames >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (frames <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(frames);
}

} // namespace

ActionTimeline *ActionTimeline::create()
{
    ActionTimeline *action = new ActionTimeline();
    if (!action->init()) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

ActionTimeline::ActionTimeline()
    : m_timelineList(nullptr), m_duration(0), m_time(0.0), m_timeSpeed(1.0f), m_frameInternal(1.0f / 60.0f),
      m_playing(false), m_currentFrame(0), m_startFrame(0), m_endFrame(0), m_loop(false),
      m_frameEventCallFunc(nullptr), m_frameEventTarget(nullptr), m_scriptObjectDict(nullptr)
{
}

ActionTimeline::~ActionTimeline()
{
    // Timelines that outlive the action must not reach it through their back pointer.
    if (m_timelineList) {
        for (CCObject *object : *m_timelineList) {
            Timeline *timeline = static_cast<Timeline *>(object);
            if (timeline->getActionTimeline() == this)
                timeline->setActionTimeline(nullptr);
        }
    }
    for (auto &entry : m_timelineMap)
        entry.second->release();
    CC_SAFE_RELEASE(m_timelineList);
    CC_SAFE_RELEASE(m_scriptObjectDict);
}

bool ActionTimeline::init()
{
    // A second init keeps the timelines, which point back at this action.
    if (!m_timelineList) {
        m_timelineList = new CCArray();
        if (!m_timelineList->init())
            return false;
    }
    return true;
}

// ---- Play control -----------------------------------------------------------------------------------------

void ActionTimeline::gotoFrameAndPlay(int startIndex)
{
    gotoFrameAndPlay(startIndex, true);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop)
{
    // The duration is read at the time of the call: a later setDuration does not move the end
    // frame of a range already playing.
    gotoFrameAndPlay(startIndex, m_duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop)
{
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop)
{
    m_currentFrame = currentFrameIndex;
    m_startFrame = startIndex;
    m_endFrame = endIndex;
    m_loop = loop;
    // step derives the frame from the time, so both must move together. Frame 30 at 1/60 s a frame
    // puts the clock at about 0.5 s.
    m_time = static_cast<double>(static_cast<float>(currentFrameIndex) * m_frameInternal);
    // Comes before gotoFrame so that a pause made while the timelines are being positioned is not
    // undone.
    resume();
    gotoFrame(m_currentFrame);
}

void ActionTimeline::gotoFrameAndPause(int startIndex)
{
    m_currentFrame = startIndex;
    // The start frame moves too, so a looping action resumed from here returns to this frame after
    // passing its end.
    m_startFrame = startIndex;
    m_time = static_cast<double>(static_cast<float>(startIndex) * m_frameInternal);
    pause();
    gotoFrame(m_currentFrame);
}

void ActionTimeline::setCurrentFrame(int frameIndex)
{
    // Both ends are allowed. The end frame is 0 until a gotoFrameAndPlay sets it, so at first only
    // frame 0 is accepted.
    if (frameIndex < m_startFrame || frameIndex > m_endFrame)
        return;
    m_currentFrame = frameIndex;
    m_time = static_cast<double>(static_cast<float>(frameIndex) * m_frameInternal);
}

void ActionTimeline::step(float delta)
{
    // A duration of 0 holds the action still even when gotoFrameAndPlay was given an end frame of
    // its own.
    if (!m_playing || m_timelineMap.empty() || m_duration == 0)
        return;

    // A frame handler may stop this action or remove its tree, which can release it.
    retain();
    m_time += static_cast<double>(delta * m_timeSpeed);
    m_currentFrame = frameAtTime(m_time, m_frameInternal);
    stepToFrame(m_currentFrame);

    // The frame stepped to stays as it is: a pass can end one frame past its end frame.
    if (m_time > static_cast<double>(static_cast<float>(m_endFrame) * m_frameInternal)) {
        // With a range of 0 to 60, a clock at 1.02 s has just stepped to frame 61. Looping sets it
        // back to 0 s and drops the 0.02 s overrun; otherwise it rests at 1 s and playing stops.
        m_playing = m_loop;
        const int restart = m_loop ? m_startFrame : m_endFrame;
        m_time = static_cast<double>(static_cast<float>(restart) * m_frameInternal);
    }
    release();
}

template <class Operation> void ActionTimeline::forEachTimeline(Operation operation)
{
    if (!m_timelineList || m_timelineList->count() == 0)
        return;
    retain();
    std::vector<Timeline *> timelines;
    timelines.reserve(m_timelineList->count());
    for (CCObject *object : *m_timelineList) {
        object->retain();
        timelines.push_back(static_cast<Timeline *>(object));
    }
    // Walks the copy, so a timeline removed by a handler during the pass is still visited and one
    // added waits for the next pass.
    for (Timeline *timeline : timelines)
        operation(timeline);
    for (Timeline *timeline : timelines)
        timeline->release();
    // Comes last, since it may delete this action; no member is touched after it.
    release();
}

void ActionTimeline::gotoFrame(int frameIndex)
{
    forEachTimeline([frameIndex](Timeline *timeline) { timeline->gotoFrame(frameIndex); });
}

void ActionTimeline::stepToFrame(int frameIndex)
{
    forEachTimeline([frameIndex](Timeline *timeline) { timeline->stepToFrame(frameIndex); });
}

// ---- Timelines and binding --------------------------------------------------------------------------------

void ActionTimeline::addTimeline(Timeline *timeline)
{
    if (!timeline || !m_timelineList)
        return;
    // The tag is the key here and in removeTimeline, so it must be set before adding and stay
    // unchanged while the timeline is held.
    const int tag = timeline->getActionTag();
    CCArray *&tagged = m_timelineMap[tag];
    if (!tagged) {
        tagged = new CCArray();
        tagged->init();
    }
    if (tagged->containsObject(timeline))
        return;
    m_timelineList->addObject(timeline);
    tagged->addObject(timeline);
    timeline->setActionTimeline(this);
}

void ActionTimeline::removeTimeline(Timeline *timeline)
{
    if (!timeline || !m_timelineList)
        return;
    auto found = m_timelineMap.find(timeline->getActionTag());
    if (found == m_timelineMap.end() || !found->second->containsObject(timeline))
        return;
    // The two removals may drop the last references while the back pointer is still to be cleared.
    // The emptied array stays in the map under its tag.
    timeline->retain();
    found->second->removeObject(timeline);
    m_timelineList->removeObject(timeline);
    if (timeline->getActionTimeline() == this)
        timeline->setActionTimeline(nullptr);
    timeline->release();
}

void ActionTimeline::startWithTarget(CCNode *target)
{
    CCAction::startWithTarget(target);
    foreachNodeDescendant(target);
}

// Depth first, parent before children, with a stack of its own: a tree of any depth binds without
// recursion. Several nodes of one tag bind in turn, leaving the timelines on the last of them.
void ActionTimeline::foreachNodeDescendant(CCNode *parent)
{
    if (!parent)
        return;
    std::vector<CCNode *> pending(1, parent);
    while (!pending.empty()) {
        CCNode *node = pending.back();
        pending.pop_back();

        // Gives null for a node with no user object or one of another type; such a node binds
        // nothing, but its children are still visited.
        TimelineActionData *data = dynamic_cast<TimelineActionData *>(node->getUserObject());
        if (data) {
            auto found = m_timelineMap.find(data->getActionTag());
            if (found != m_timelineMap.end()) {
                for (CCObject *object : *found->second)
                    static_cast<Timeline *>(object)->setNode(node);
            }
        }

        CCArray *children = node->getChildren();
        if (children) {
            // Pushed last to first, so that the first child ends on top of the stack: children 0,
            // 1, 2 go in as 2, 1, 0 and are taken in their own order.
            for (unsigned int i = children->count(); i > 0; --i)
                pending.push_back(static_cast<CCNode *>(children->objectAtIndex(i - 1)));
        }
    }
}

ActionTimeline *ActionTimeline::clone() const
{
    ActionTimeline *action = ActionTimeline::create();
    if (!action)
        return nullptr;
    // Range, loop flag and clock are not copied: the clone needs its own gotoFrameAndPlay before
    // it plays a range.
    action->setDuration(m_duration);
    action->setTimeSpeed(m_timeSpeed);
    for (const auto &entry : m_timelineMap) {
        for (CCObject *object : *entry.second) {
            Timeline *copy = static_cast<Timeline *>(object)->clone();
            if (copy)
                action->addTimeline(copy);
        }
    }
    return action;
}

// ---- Events and script objects ----------------------------------------------------------------------------

void ActionTimeline::setFrameEventCallFunc(CCObject *target, SEL_FrameEventCallFunc callback)
{
    m_frameEventTarget = target;
    m_frameEventCallFunc = callback;
}

void ActionTimeline::clearFrameEventCallFunc()
{
    m_frameEventTarget = nullptr;
    m_frameEventCallFunc = nullptr;
}

void ActionTimeline::emitFrameEvent(Frame *frame)
{
    if (m_frameEventTarget && m_frameEventCallFunc)
        (m_frameEventTarget->*m_frameEventCallFunc)(frame);
}

void ActionTimeline::setScriptObjectDict(CCDictionary *dict)
{
    replaceRetained(m_scriptObjectDict, dict);
}

} // namespace timeline
} // namespace studio
