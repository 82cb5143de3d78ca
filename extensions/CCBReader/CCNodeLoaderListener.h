// Told when a node record of a document has been read completely, children included.
#pragma once

#include "base_nodes/CCNode.h"

namespace tern2d {
namespace extension {

class CCNodeLoader;

class CCNodeLoaderListener
{
public:
    virtual ~CCNodeLoaderListener() {}
    virtual void onNodeLoaded(CCNode *node, CCNodeLoader *nodeLoader) = 0;
};

} // namespace extension
} // namespace tern2d
