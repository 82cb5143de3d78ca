/*
 * Supplies widgets that record what happens to them, a touch log, a four-colour test image, and a
 * scene fixture with a touch group. SetUp puts the group into the running scene; box() then adds
 * touchable widgets whose events land in the fixture's log, and tap() sends touches through the
 * dispatcher to reach them.
 */
#include "UiTestSupport.h"

#include "layers_scenes_transitions_nodes/CCScene.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::ui;

namespace uitest {

RecordingWidget *RecordingWidget::create()
{
    RecordingWidget *widget = new RecordingWidget();
    if (!widget->init()) {
        // Not yet autoreleased at this point, so a failed init has to delete the widget directly.
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

RecordingWidget::~RecordingWidget()
{
    // The flag is optional and must outlive the widget, since it is written during destruction.
    if (destroyed) {
        *destroyed = true;
    }
}

void RecordingWidget::update(float)
{
    ++updates;
}

void RecordingWidget::checkChildInfo(int state, Widget *sender, const CCPoint &point)
{
    // Logged before the base handles it, so a parent that records too gets its entry after this
    // one.
    childInfo.emplace_back(sender, state);
    Widget::checkChildInfo(state, sender, point);
}

ClippingWidget *ClippingWidget::create()
{
    ClippingWidget *widget = new ClippingWidget();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

std::string writeQuadrants(controltest::ScratchDir &dir, const std::string &name, int w, int h)
{
    host::RgbaImage image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Integer halves: at width 5 the left part has 2 columns and the right part 3.
            const bool right = x >= w / 2;
            const bool bottom = y >= h / 2;
            // Gives red at top left, green at top right, blue at bottom left and yellow at bottom
            // right, so a flipped or turned image shows at once.
            const uint8_t r = (!bottom && !right) || (bottom && right) ? 255 : 0;
            const uint8_t g = (!bottom && right) || (bottom && right) ? 255 : 0;
            const uint8_t b = bottom && !right ? 255 : 0;
            image.pixels.insert(image.pixels.end(), {r, g, b, 255});
        }
    }
    return dir.writePng(name, image);
}

void TouchLog::onTouch(CCObject *sender, TouchEventType type)
{
    events.emplace_back(sender, type);
    // Runs after logging, so the callback can already read its own event from the list.
    if (then) {
        then(sender, type);
    }
}

// Keeps the order of arrival, so the phases of one sender can be compared as a sequence.
std::vector<TouchEventType> TouchLog::of(CCObject *sender) const
{
    std::vector<TouchEventType> result;
    for (const auto &event : events) {
        if (event.first == sender) {
            result.push_back(event.second);
        }
    }
    return result;
}

void UiSceneTest::SetUp()
{
    // The base creates the scene that the group is added to, so it comes first.
    ControlSceneTest::SetUp();
    group = TouchGroup::create();
    scene->addChild(group);
}

RecordingWidget *UiSceneTest::box(CCPoint position, CCSize size, Widget *parent)
{
    RecordingWidget *widget = RecordingWidget::create();
    // Must be off for the size set next to count instead of the widget's content size.
    widget->ignoreContentAdaptWithSize(false);
    widget->setSize(size);
    widget->setPosition(position);
    widget->setTouchEnabled(true);
    // The listener is the fixture's own log, so widgets from several box() calls share one list,
    // told apart by sender.
    widget->addTouchEventListener(&log, toucheventselector(TouchLog::onTouch));
    (parent ? parent : group->getRootWidget())->addChild(widget);
    return widget;
}

// Both phases use finger 0 at the same point with no move between them, and no frame is run.
void UiSceneTest::tap(CCPoint point)
{
    touch(CCTOUCHBEGAN, point);
    touch(CCTOUCHENDED, point);
}

} // namespace uitest
