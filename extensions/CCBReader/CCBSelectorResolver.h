// How a document's owner or root names the handlers that menu items, call actions and controls invoke.
#pragma once

#include "actions/CCActionInstant.h"
#include "menu_nodes/CCMenuItem.h"

namespace tern2d {
namespace extension {

// A control's event handler: the sender and the event bit that fired. Declared identically wherever
// controls are declared.
typedef void (CCObject::*SEL_CCControlHandler)(CCObject *, unsigned int);

class CCBSelectorResolver
{
public:
    virtual ~CCBSelectorResolver() {}
    virtual SEL_MenuHandler onResolveCCBCCMenuItemSelector(CCObject *target, const char *name) = 0;
    // Resolves nothing unless overridden.
    virtual SEL_CallFuncN onResolveCCBCCCallFuncSelector(CCObject *target, const char *name)
    {
        (void)target;
        (void)name;
        return nullptr;
    }
    virtual SEL_CCControlHandler onResolveCCBCCControlSelector(CCObject *target, const char *name) = 0;
};

} // namespace extension
} // namespace tern2d
