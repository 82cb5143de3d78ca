// Conversion between a decomposed transform record (position, skews in radians, scales) and an affine
// matrix. Every helper keeps its intermediate values on the stack, so the loading thread and the main
// thread may call them at the same time.
#pragma once

#include "Studio/Armature/datas/CCDatas.h"
#include "cocoa/CCAffineTransform.h"

namespace tern2d {
namespace extension {

class CCTransformHelp
{
public:
    // Makes `node` relative to `parentNode`. A parent whose matrix cannot be inverted leaves `node` as it was.
    static void transformFromParent(CCBaseData &node, const CCBaseData &parentNode);
    static void nodeToMatrix(const CCBaseData &node, CCAffineTransform &matrix);
    static void matrixToNode(const CCAffineTransform &matrix, CCBaseData &node);
    // Adds (subtracts) source's position, skews and scales to (from) target's.
    static void nodeConcat(CCBaseData &target, CCBaseData &source);
    static void nodeSub(CCBaseData &target, CCBaseData &source);
};

} // namespace extension
} // namespace tern2d
