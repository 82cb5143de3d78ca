#pragma once

// What the scroll, list and page view tests share: logs of each view's events, and a scene large
// enough for views of a few hundred points, with drags through the dispatcher.
#include "UiTestSupport.h"

#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/PageView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"

#include <functional>
#include <vector>

namespace uitest {

// Logs the events of the three views; `then` runs after each one is logged.
class ViewEventLog : public tern2d::CCObject
{
public:
    void onScroll(tern2d::CCObject *sender, tern2d::ui::ScrollviewEventType type);
    void onList(tern2d::CCObject *sender, tern2d::ui::ListViewEventType type);
    void onPage(tern2d::CCObject *sender, tern2d::ui::PageViewEventType type);
    // How many times `type` was logged.
    int count(int type) const;

    std::vector<int> events;
    std::function<void(tern2d::CCObject *, int)> then;
};

class ScrollSceneTest : public UiSceneTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {400, 400}; }

    // Finger 0 down at `from`, one move per point of `path`, and up at the last point when `lift`.
    void drag(tern2d::CCPoint from, const std::vector<tern2d::CCPoint> &path, bool lift = true);

    ViewEventLog events;
};

} // namespace uitest
