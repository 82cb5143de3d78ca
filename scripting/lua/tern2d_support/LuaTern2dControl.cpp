/*
 * Passes a script's target and action on to a control, or does nothing. The action arrives as a
 * pointer to a handler value, so the pointer is tested before the handler behind it is read.
 */
#include "tern2d_support/LuaTern2dControl.h"

namespace tern2d_lua {

void addTargetOfScript(tern2d::extension::CCControl *self, tern2d::CCObject *target,
                       tern2d::extension::SEL_CCControlHandler *action, unsigned int controlEvents)
{
    if (target && action && *action) {
        self->addTargetWithActionForControlEvents(target, *action, controlEvents);
    }
}

void removeTargetOfScript(tern2d::extension::CCControl *self, tern2d::CCObject *target,
                          tern2d::extension::SEL_CCControlHandler *action, unsigned int controlEvents)
{
    if (target && action && *action) {
        self->removeTargetWithActionForControlEvents(target, *action, controlEvents);
    }
}

} // namespace tern2d_lua
