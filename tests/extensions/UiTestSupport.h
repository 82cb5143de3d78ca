#pragma once

// What the widget tests share: a widget that records its hooks, a touch listener that logs events, and a
// running scene holding a touch group, with fingers that touch through the dispatcher.
#include "ControlTestSupport.h"

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/GUI/System/TouchGroup.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace uitest {

// Logs the hooks a widget's state changes call, and notes its own end.
class RecordingWidget : public tern2d::ui::Widget
{
public:
    static RecordingWidget *create();
    virtual ~RecordingWidget();

    virtual void update(float dt) override;
    // Logs (sender, state) before passing the call on.
    virtual void checkChildInfo(int state, tern2d::ui::Widget *sender, const tern2d::CCPoint &point) override;

    std::vector<std::string> hooks;
    std::vector<std::pair<tern2d::ui::Widget *, int>> childInfo;
    int updates = 0;
    // Set to true by the destructor when not null.
    bool *destroyed = nullptr;

protected:
    virtual void onPressStateChangedToNormal() override { hooks.push_back("normal"); }
    virtual void onPressStateChangedToPressed() override { hooks.push_back("pressed"); }
    virtual void onPressStateChangedToDisabled() override { hooks.push_back("disabled"); }
    virtual void updateTextureColor() override { hooks.push_back("color"); }
    virtual void updateTextureOpacity() override { hooks.push_back("opacity"); }
    virtual void updateFlippedX() override { hooks.push_back("flipX"); }
    virtual void updateFlippedY() override { hooks.push_back("flipY"); }
    virtual tern2d::ui::Widget *createCloneInstance() override { return create(); }
};

// A widget that clips its widget children, as a clipping panel does.
class ClippingWidget : public tern2d::ui::Widget
{
public:
    static ClippingWidget *create();

protected:
    virtual bool clipsWidgetChildren() override { return true; }
};

// Logs (sender, event) pairs; `then` runs after each one is logged.
class TouchLog : public tern2d::CCObject
{
public:
    void onTouch(tern2d::CCObject *sender, tern2d::ui::TouchEventType type);
    // The events `sender` got, in order.
    std::vector<tern2d::ui::TouchEventType> of(tern2d::CCObject *sender) const;

    std::vector<std::pair<tern2d::CCObject *, tern2d::ui::TouchEventType>> events;
    std::function<void(tern2d::CCObject *, tern2d::ui::TouchEventType)> then;
};

// Writes a w x h PNG into `dir` whose quadrants are red (top left), green (top right), blue (bottom
// left) and yellow (bottom right), so that a golden shows which part of an image lands where; its path.
std::string writeQuadrants(controltest::ScratchDir &dir, const std::string &name, int w, int h);

// A running scene with a touch group in it.
class UiSceneTest : public controltest::ControlSceneTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {120, 80}; }
    void SetUp() override;

    // A touch-enabled widget of `size` (content adapt off) centred at `position` under `parent` (the
    // group's root when null), logging its touches.
    RecordingWidget *box(tern2d::CCPoint position, tern2d::CCSize size, tern2d::ui::Widget *parent = nullptr);
    // Begins and ends finger 0 at the point.
    void tap(tern2d::CCPoint point);

    tern2d::ui::TouchGroup *group = nullptr;
    TouchLog log;
};

} // namespace uitest
