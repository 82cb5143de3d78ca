// The page curl: the mesh bends around a cone as if the target were a page being turned from its
// bottom-right corner. Main (GL) thread only.
#pragma once

#include "actions/CCActionGrid.h"

namespace tern2d {

class CCPageTurn3D : public CCGrid3DAction
{
public:
    virtual ~CCPageTurn3D() {}

    static CCPageTurn3D *create(float duration, const CCSize &gridSize);

    virtual CCObject *copyWithZone(CCZone *zone);
    // Every vertex stays finite, also at t = 1 where the page lies flat on its back.
    virtual void update(float time);
};

} // namespace tern2d
