/*
 * Creates autoreleased holders for an action tag: create passes the tag through init, and callers
 * retain the result to keep it.
 */
#include "Studio/ActionTimeline/TimelineActionData.h"

namespace studio {
namespace timeline {

TimelineActionData *TimelineActionData::create(int actionTag)
{
    TimelineActionData *data = new TimelineActionData();
    data->init(actionTag);
    data->autorelease();
    return data;
}

bool TimelineActionData::init(int actionTag)
{
    m_actionTag = actionTag;
    return true;
}

} // namespace timeline
} // namespace studio
