// Bindings of the nine-slice sprite and the controls whose call needs more than the engine operation
// (`tolua_outside` in their .pkg files), and the headers of the classes those bindings reach.
#pragma once

#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCControlExtension/CCControlColourPicker.h"
#include "GUI/CCControlExtension/CCControlPotentiometer.h"
#include "GUI/CCControlExtension/CCControlSlider.h"
#include "GUI/CCControlExtension/CCControlStepper.h"
#include "GUI/CCControlExtension/CCControlSwitch.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "touch_dispatcher/CCTouch.h"

namespace tern2d_lua {

// The target-action entries: a script holds an action value only when native code handed it one, and the
// engine reads a null target or action as "any" when removing, so nil for either changes nothing here.
void addTargetOfScript(tern2d::extension::CCControl *self, tern2d::CCObject *target,
                       tern2d::extension::SEL_CCControlHandler *action, unsigned int controlEvents);
void removeTargetOfScript(tern2d::extension::CCControl *self, tern2d::CCObject *target,
                          tern2d::extension::SEL_CCControlHandler *action, unsigned int controlEvents);

// The controls read the touch they are given without a check: a nil touch is no point inside, the zero
// point, an unclaimed touch, and no move, end or cancel.
template <class Control> tern2d::CCPoint touchLocationOfScript(Control *self, tern2d::CCTouch *touch)
{
    return touch ? self->getTouchLocation(touch) : tern2d::CCPoint();
}
template <class Control> bool touchInsideOfScript(Control *self, tern2d::CCTouch *touch)
{
    return touch && self->isTouchInside(touch);
}
template <class Control> tern2d::CCPoint locationFromTouchOfScript(Control *self, tern2d::CCTouch *touch)
{
    return touch ? self->locationFromTouch(touch) : tern2d::CCPoint();
}
template <class Control> bool touchBeganOfScript(Control *self, tern2d::CCTouch *touch, tern2d::CCEvent *event)
{
    return touch && self->ccTouchBegan(touch, event);
}
template <class Control> void touchMovedOfScript(Control *self, tern2d::CCTouch *touch, tern2d::CCEvent *event)
{
    if (touch) {
        self->ccTouchMoved(touch, event);
    }
}
template <class Control> void touchEndedOfScript(Control *self, tern2d::CCTouch *touch, tern2d::CCEvent *event)
{
    if (touch) {
        self->ccTouchEnded(touch, event);
    }
}
template <class Control>
void touchCancelledOfScript(Control *self, tern2d::CCTouch *touch, tern2d::CCEvent *event)
{
    if (touch) {
        self->ccTouchCancelled(touch, event);
    }
}

} // namespace tern2d_lua
