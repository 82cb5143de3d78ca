// The root node of a screen: the unit the director runs, pushes, pops and replaces.
#pragma once

#include "base_nodes/CCNode.h"

namespace tern2d {

// Window-sized, anchored at its centre, positioned by its origin.
class CCScene : public CCNode
{
public:
    CCScene();
    virtual ~CCScene();

    // A new autoreleased scene of window size, or null.
    static CCScene *create();
    // Content size = the director's window size.
    virtual bool init();
};

} // namespace tern2d
