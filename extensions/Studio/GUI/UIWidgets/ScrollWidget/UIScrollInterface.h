// What the scroll and page views share: the four steps through which their own touches and the touches
// of their descendants drive them.
#pragma once

namespace tern2d {

class CCPoint;

namespace ui {

class Widget;

class UIScrollInterface
{
public:
    virtual ~UIScrollInterface() {}

protected:
    // Points are GL locations; each view converts them to its own node space.
    virtual void handlePressLogic(const CCPoint &touchPoint) = 0;
    virtual void handleMoveLogic(const CCPoint &touchPoint) = 0;
    virtual void handleReleaseLogic(const CCPoint &touchPoint) = 0;
    // A descendant's touch phase: 0 began, 1 moved, 2 ended, 3 cancelled.
    virtual void interceptTouchEvent(int handleState, Widget *sender, const CCPoint &touchPoint) = 0;
};

} // namespace ui
} // namespace tern2d
