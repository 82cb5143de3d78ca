/*
 * Records the events of scroll, list and page views as plain integers in one list, and plays drags
 * as a sequence of touch phases. Each handler logs before it calls the optional callback, so the
 * callback already finds its own event counted.
 */
#include "ScrollTestSupport.h"

#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::ui;

namespace uitest {

void ViewEventLog::onScroll(CCObject *sender, ScrollviewEventType type)
{
    events.push_back(type);
    if (then) {
        then(sender, type);
    }
}

void ViewEventLog::onList(CCObject *sender, ListViewEventType type)
{
    events.push_back(type);
    if (then) {
        then(sender, type);
    }
}

void ViewEventLog::onPage(CCObject *sender, PageViewEventType type)
{
    events.push_back(type);
    if (then) {
        then(sender, type);
    }
}

// Values of the three event enums are not told apart here, so a count is clear only when the log
// listens to one kind of view.
int ViewEventLog::count(int type) const
{
    int n = 0;
    for (int event : events) {
        n += event == type ? 1 : 0;
    }
    return n;
}

void ScrollSceneTest::drag(CCPoint from, const std::vector<CCPoint> &path, bool lift)
{
    touch(CCTOUCHBEGAN, from);
    for (const CCPoint &point : path) {
        touch(CCTOUCHMOVED, point);
    }
    if (lift) {
        // With an empty path the finger lifts where it went down, which makes the drag a tap.
        touch(CCTOUCHENDED, path.empty() ? from : path.back());
    }
}

} // namespace uitest
