#include "Studio/ActionTimeline/Timeline.h"

#include <cstdint>

#include "Studio/ActionTimeline/Frame.h"
#include "base_nodes/CCNode.h"
#include "platform/CCPlatformMacros.h"

using namespace tern2d;

namespace studio {
namespace timeline {

Timeline *Timeline::create()
{
    Timeline *timeline = new Timeline();
    if (!timeline->init()) {
        delete timeline;
        return nullptr;
    }
    timeline->autorelease();
    return timeline;
}

Timeline::Timeline()
    : m_frames(nullptr), m_currentKeyFrame(nullptr), m_currentKeyFrameIndex(0), m_fromIndex(0), m_toIndex(0),
      m_betweenDuration(0), m_actionTag(0), m_actionTimeline(nullptr), m_node(nullptr)
{
}

Timeline::~Timeline()
{
    // Frames that someone else still holds must not keep pointers into this timeline or its node.
    if (m_frames) {
        for (CCObject *object : *m_frames) {
            Frame *frame = static_cast<Frame *>(object);
            if (frame->getTimeline() == this) {
                frame->setTimeline(nullptr);
                frame->setNode(nullptr);
            }
        }
        m_frames->release();
    }
    CC_SAFE_RELEASE(m_node);
}

bool Timeline::init()
{
    // A second init keeps the frames: dropping the array would leave them pointing at this timeline.
    if (!m_frames) {
        m_frames = new CCArray();
        if (!m_frames->init())
            return false;
    }
    return true;
}

Frame *Timeline::frameAt(unsigned int position) const
{
    return m_frames ? static_cast<Frame *>(m_frames->objectAtIndex(position)) : nullptr;
}

void Timeline::addFrame(Frame *frame)
{
    if (!frame || !m_frames)
        return;
    m_frames->addObject(frame);
    frame->setTimeline(this);
}

void Timeline::insertFrame(Frame *frame, int index)
{
    if (!frame || !m_frames || index < 0 || static_cast<unsigned int>(index) > m_frames->count())
        return;
    m_frames->insertObject(frame, static_cast<unsigned int>(index));
    frame->setTimeline(this);
}

void Timeline::removeFrame(Frame *frame)
{
    if (!frame || !m_frames || !m_frames->containsObject(frame))
        return;
    if (frame == m_currentKeyFrame)
        m_currentKeyFrame = nullptr;
    frame->setTimeline(nullptr);
    // The node stays alive only while this timeline binds it.
    frame->setNode(nullptr);
    m_frames->removeObject(frame);
}

void Timeline::setNode(CCNode *node)
{
    replaceRetained(m_node, node);
    if (!m_frames)
        return;
    for (CCObject *object : *m_frames)
        static_cast<Frame *>(object)->setNode(node);
}

Timeline *Timeline::clone() const
{
    Timeline *timeline = Timeline::create();
    if (!timeline)
        return nullptr;
    timeline->setActionTag(m_actionTag);
    if (m_frames) {
        for (CCObject *object : *m_frames)
            timeline->addFrame(static_cast<Frame *>(object)->clone());
    }
    return timeline;
}

void Timeline::gotoFrame(int frameIndex)
{
    if (!m_frames || m_frames->count() == 0)
        return;
    // A frame's event handler may release the action holding this timeline.
    retain();
    binarySearchKeyFrame(frameIndex);
    apply(frameIndex);
    release();
}

void Timeline::stepToFrame(int frameIndex)
{
    if (!m_frames || m_frames->count() == 0)
        return;
    retain();
    updateCurrentKeyFrame(frameIndex);
    apply(frameIndex);
    release();
}

void Timeline::apply(int frameIndex)
{
    if (!m_currentKeyFrame)
        return;
    float percent = 0.0f;
    if (m_betweenDuration != 0) {
        int64_t offset = static_cast<int64_t>(frameIndex) - m_currentKeyFrameIndex;
        percent = static_cast<float>(offset) / static_cast<float>(m_betweenDuration);
    }
    m_currentKeyFrame->apply(percent);
}

void Timeline::enterKeyFrame(Frame *from, Frame *to)
{
    m_currentKeyFrame = from;
    from->retain();
    to->retain();
    from->onEnter(to);
    to->release();
    from->release();
}

// Comparisons of the frame index with key frame indices are unsigned, so a negative index counts as later
// than every key frame.
void Timeline::binarySearchKeyFrame(int frameIndex)
{
    const unsigned int count = m_frames->count();
    const unsigned int target = static_cast<unsigned int>(frameIndex);
    Frame *first = frameAt(0);
    Frame *last = frameAt(count - 1);
    const unsigned int old = static_cast<unsigned int>(m_currentKeyFrameIndex);

    Frame *from = nullptr;
    Frame *to = nullptr;
    bool enterAnew = false;

    if (target < first->getFrameIndex()) {
        from = to = first;
        m_currentKeyFrameIndex = 0;
        m_betweenDuration = static_cast<int>(first->getFrameIndex());
        enterAnew = old >= first->getFrameIndex();
    } else if (target >= last->getFrameIndex()) {
        from = to = last;
        m_currentKeyFrameIndex = static_cast<int>(last->getFrameIndex());
        m_betweenDuration = 0;
    } else {
        int found = -1;
        int low = 0;
        int high = static_cast<int>(count) - 1;
        while (low <= high) {
            const int mid = (low + high) / 2;
            if (mid + 1 >= static_cast<int>(count))
                break;
            Frame *a = frameAt(mid);
            Frame *b = frameAt(mid + 1);
            if (a->getFrameIndex() <= target && target < b->getFrameIndex()) {
                found = mid;
                break;
            }
            if (a->getFrameIndex() > target)
                high = mid - 1;
            else
                low = mid + 1;
        }
        // Frames stored out of order can send the search past the pair it looks for. One exists anyway:
        // the first index is at or before the target and the last after it, so somewhere the indices
        // cross the target.
        for (unsigned int i = 0; found < 0 && i + 1 < count; ++i) {
            if (frameAt(i)->getFrameIndex() <= target && target < frameAt(i + 1)->getFrameIndex())
                found = static_cast<int>(i);
        }
        from = frameAt(static_cast<unsigned int>(found));
        to = frameAt(static_cast<unsigned int>(found) + 1);
        if (found == 0 && old < from->getFrameIndex())
            enterAnew = true;
        m_currentKeyFrameIndex = static_cast<int>(from->getFrameIndex());
        m_betweenDuration = static_cast<int>(to->getFrameIndex() - from->getFrameIndex());
    }

    if (enterAnew || from != m_currentKeyFrame)
        enterKeyFrame(from, to);
}

void Timeline::updateCurrentKeyFrame(int frameIndex)
{
    const int64_t spanStart = m_currentKeyFrameIndex;
    if (spanStart <= frameIndex && frameIndex < spanStart + m_betweenDuration)
        return;

    const unsigned int count = m_frames->count();
    const unsigned int target = static_cast<unsigned int>(frameIndex);
    Frame *first = frameAt(0);
    Frame *last = frameAt(count - 1);
    Frame *from = nullptr;
    Frame *to = nullptr;

    if (target < first->getFrameIndex()) {
        from = to = first;
        m_currentKeyFrameIndex = 0;
        m_betweenDuration = static_cast<int>(first->getFrameIndex());
    } else if (target >= last->getFrameIndex()) {
        from = to = last;
        m_currentKeyFrameIndex = static_cast<int>(last->getFrameIndex());
        m_betweenDuration = 0;
    } else {
        // Walk on from the remembered pair, wrapping at the end. A frame handler may have removed frames
        // since, so the remembered position is brought back into range first. The walk meets the pair
        // that crosses the target within one round, sorted or not.
        if (m_toIndex < 0 || static_cast<unsigned int>(m_toIndex) >= count)
            m_toIndex = 0;
        for (unsigned int walked = 0; walked <= count; ++walked) {
            m_fromIndex = m_toIndex;
            from = frameAt(static_cast<unsigned int>(m_fromIndex));
            m_toIndex = static_cast<unsigned int>(m_fromIndex) + 1 >= count ? 0 : m_fromIndex + 1;
            to = frameAt(static_cast<unsigned int>(m_toIndex));
            if (target == from->getFrameIndex() ||
                (from->getFrameIndex() <= target && target < to->getFrameIndex()))
                break;
        }
        m_currentKeyFrameIndex = static_cast<int>(from->getFrameIndex());
        m_betweenDuration = static_cast<int>(to->getFrameIndex() - from->getFrameIndex());
    }

    enterKeyFrame(from, to);
}

} // namespace timeline
} // namespace studio
