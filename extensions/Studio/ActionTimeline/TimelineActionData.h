// A node's action tag, carried as its user object by the readers that build animated trees; timeline
// actions bind their timelines to the nodes whose tag they animate.
#pragma once

#include "cocoa/CCObject.h"

namespace studio {
namespace timeline {

class TimelineActionData : public tern2d::CCObject
{
public:
    // Autoreleased.
    static TimelineActionData *create(int actionTag);

    TimelineActionData() : m_actionTag(0) {}

    virtual void setActionTag(int actionTag) { m_actionTag = actionTag; }
    virtual int getActionTag() const { return m_actionTag; }
    virtual bool init(int actionTag);

protected:
    int m_actionTag;
};

} // namespace timeline
} // namespace studio
