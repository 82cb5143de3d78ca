/*
 * Decides whether a component's serialize or setOwner call from a script reaches the engine.
 */
#include "tern2d_support/LuaTern2dScroll.h"

#include <typeinfo>

#include "base_nodes/CCNode.h"

namespace tern2d_lua {

bool serializeOfScript(tern2d::CCComponent *self, void *record)
{
    // Compares the exact dynamic type, so an object of a derived class is turned away too.
    if (typeid(*self) != typeid(tern2d::CCComponent)) {
        return false;
    }
    return self->serialize(record);
}

void setOwnerOfScript(tern2d::CCComponent *self, tern2d::CCNode *owner)
{
    // The lookup goes by name, so the pointer is compared as well: another component of the same
    // name does not count.
    if (owner && owner->getComponent(self->getName()) != self) {
        return;
    }
    self->setOwner(owner);
}

} // namespace tern2d_lua
