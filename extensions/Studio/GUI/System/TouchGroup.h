// The layer that hosts a widget tree and routes the engine's touches to it: each new touch goes to the
// deepest top-most widget that accepts it, and that widget follows the touch until it ends.
#pragma once

#include "layers_scenes_transitions_nodes/CCLayer.h"

namespace tern2d {

class CCArray;

namespace ui {

class Widget;

// Registered with the touch dispatcher from enter to exit: one by one, swallowing, at the layer's
// priority (0 unless changed). A touch that hits no widget is not claimed. Main thread only.
class TouchGroup : public CCLayer
{
public:
    TouchGroup();
    virtual ~TouchGroup();

    // A new autoreleased group, or null.
    static TouchGroup *create();
    // The layer's init, the selected list and a plain root widget added as the layer's child.
    virtual bool init() override;

    virtual void onEnter() override;
    virtual void onEnterTransitionDidFinish() override;
    virtual void onExit() override;

    // Added to or removed from the root.
    void addWidget(Widget *widget);
    void removeWidget(Widget *widget);
    // The first match in pre-order from the root; null when none.
    Widget *getWidgetByTag(int tag);
    Widget *getWidgetByName(const char *name);
    Widget *getRootWidget() { return m_pRootWidget; }
    // Removes every widget below the root.
    virtual void clear();

    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchEnded(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchCancelled(CCTouch *touch, CCEvent *event) override;

protected:
    // Widget children from the top-most down, each subtree first, then the widget itself; the first
    // widget that takes the touch is selected. True when one did.
    bool checkTouchEvent(Widget *widget, CCTouch *touch, CCEvent *event);
    // Takes every selected widget off the list, ending or cancelling its touch.
    void finishSelected(CCTouch *touch, CCEvent *event, bool cancelled);

    Widget *m_pRootWidget;      // retained
    CCArray *m_pSelectedWidgets; // retained; the widgets holding touches, in the order they were hit
};

} // namespace ui
} // namespace tern2d
