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
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

RecordingWidget::~RecordingWidget()
{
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

void TouchLog::onTouch(CCObject *sender, TouchEventType type)
{
    events.emplace_back(sender, type);
    if (then) {
        then(sender, type);
    }
}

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
    ControlSceneTest::SetUp();
    group = TouchGroup::create();
    scene->addChild(group);
}

RecordingWidget *UiSceneTest::box(CCPoint position, CCSize size, Widget *parent)
{
    RecordingWidget *widget = RecordingWidget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setSize(size);
    widget->setPosition(position);
    widget->setTouchEnabled(true);
    widget->addTouchEventListener(&log, toucheventselector(TouchLog::onTouch));
    (parent ? parent : group->getRootWidget())->addChild(widget);
    return widget;
}

void UiSceneTest::tap(CCPoint point)
{
    touch(CCTOUCHBEGAN, point);
    touch(CCTOUCHENDED, point);
}

} // namespace uitest
