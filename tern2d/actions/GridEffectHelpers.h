// Loops and draws shared by the grid effects. Included by the grid action sources only.
#pragma once

#include <cstdlib>

#include "cocoa/CCGeometry.h"

namespace tern2d {
namespace grid_effects {

const float kPi = 3.1415927f;

// Visits every vertex of a (w + 1) x (h + 1) mesh, column by column.
template <class F> void forEachVertex(const CCSize &gridSize, F &&visit)
{
    for (int i = 0; i < gridSize.width + 1; ++i) {
        for (int j = 0; j < gridSize.height + 1; ++j)
            visit(CCPoint(static_cast<float>(i), static_cast<float>(j)));
    }
}

// Visits every tile of a w x h grid, column by column: the tile at (i, j) is visit number i * h + j.
template <class F> void forEachTile(const CCSize &gridSize, F &&visit)
{
    for (int i = 0; i < gridSize.width; ++i) {
        for (int j = 0; j < gridSize.height; ++j)
            visit(i, j, CCPoint(static_cast<float>(i), static_cast<float>(j)));
    }
}

// One shake offset in [-range, range); range must be at least 1.
inline float shakeDraw(int range)
{
    const long long span = 2LL * range;
    return static_cast<float>(static_cast<long long>(rand()) % span - range);
}

} // namespace grid_effects
} // namespace tern2d
