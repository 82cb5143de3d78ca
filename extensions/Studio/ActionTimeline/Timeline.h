// One track of a timeline animation: the key frames of one property for the nodes of one action tag.
// Main thread only.
#pragma once

#include "cocoa/CCArray.h"
#include "cocoa/CCObject.h"

namespace tern2d {
class CCNode;
}

namespace studio {
namespace timeline {

class ActionTimeline;
class Frame;

// Frames are kept in the order added and are expected in ascending frame index; the timeline does not
// sort them. Jumps and steps still end on a key frame when they are not.
class Timeline : public tern2d::CCObject
{
public:
    // An empty timeline, autoreleased; null when initialisation fails.
    static Timeline *create();

    Timeline();
    virtual ~Timeline();

    virtual bool init();

    // A jump: enters the key frame at or before `frameIndex` unless it is the current one, then applies.
    virtual void gotoFrame(int frameIndex);
    // A step of normal play: enters the key frame again whenever the playhead left the current span.
    virtual void stepToFrame(int frameIndex);

    virtual tern2d::CCArray *getFrames() const { return m_frames; }
    // Null is refused; insertFrame also refuses an index past the end.
    virtual void addFrame(Frame *frame);
    virtual void insertFrame(Frame *frame, int index);
    // The frame leaves unbound: no timeline and no node.
    virtual void removeFrame(Frame *frame);

    virtual void setActionTag(int tag) { m_actionTag = tag; }
    virtual int getActionTag() const { return m_actionTag; }

    // Binds the node to every frame. The node is retained while bound, so a node removed from its tree
    // and freed by everything else is never reached through a stale pointer.
    virtual void setNode(tern2d::CCNode *node);
    virtual tern2d::CCNode *getNode() const { return m_node; }

    virtual void setActionTimeline(ActionTimeline *action) { m_actionTimeline = action; }
    virtual ActionTimeline *getActionTimeline() const { return m_actionTimeline; }

    // A new autoreleased timeline with the same tag and clones of the frames; unbound.
    virtual Timeline *clone() const;

protected:
    virtual void apply(int frameIndex);
    virtual void binarySearchKeyFrame(int frameIndex);
    virtual void updateCurrentKeyFrame(int frameIndex);

    Frame *frameAt(unsigned int position) const;
    // Makes `from` current and enters it with `to` as its next frame, keeping both alive meanwhile.
    void enterKeyFrame(Frame *from, Frame *to);

    tern2d::CCArray *m_frames;   // owned
    Frame *m_currentKeyFrame;    // not retained; cleared when it leaves the timeline
    int m_currentKeyFrameIndex;
    int m_fromIndex;
    int m_toIndex;
    int m_betweenDuration;
    int m_actionTag;
    ActionTimeline *m_actionTimeline; // not retained; cleared by the action when it dies
    tern2d::CCNode *m_node;           // retained
};

} // namespace timeline
} // namespace studio
