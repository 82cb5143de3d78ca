// How a document's owner or root takes the nodes it names (outlets) and the custom properties of nodes.
#pragma once

#include "base_nodes/CCNode.h"
#include "CCBReader/CCBValue.h"

namespace tern2d {
namespace extension {

class CCBMemberVariableAssigner
{
public:
    virtual ~CCBMemberVariableAssigner() {}
    // True when the target took the node.
    virtual bool onAssignCCBMemberVariable(CCObject *target, const char *memberName, CCNode *node) = 0;
    // True when the target took the value; takes none unless overridden.
    virtual bool onAssignCCBCustomProperty(CCObject *target, const char *memberName, CCBValue *value)
    {
        (void)target;
        (void)memberName;
        (void)value;
        return false;
    }
};

} // namespace extension
} // namespace tern2d
