// Bindings of the edit box, scroll and table views and the component whose call needs more than the engine
// operation (`tolua_outside` in their .pkg files), and the headers of the classes those bindings reach.
// The touch operations of the views take the controls' guards (LuaTern2dControl.h).
#pragma once

#include "GUI/CCEditBox/CCEditBox.h"
#include "GUI/CCScrollView/CCScrollView.h"
#include "GUI/CCScrollView/CCTableView.h"
#include "support/component/CCComponent.h"
#include "tern2d_support/LuaTern2dControl.h"

namespace tern2d_lua {

// A scene component's serialize reads its argument as a scene file's record, which no script can make: only
// a plain component, which reads nothing, is asked; any other class answers false without the call.
bool serializeOfScript(tern2d::CCComponent *self, void *record);

// The owner is not retained and is cleared only by the node that holds the component: a script may set nil
// or that node, never another node, which could die while the component still points to it.
void setOwnerOfScript(tern2d::CCComponent *self, tern2d::CCNode *owner);

} // namespace tern2d_lua
