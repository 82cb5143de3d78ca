/*
 * Turns transform records into affine matrices and back, so that a node given in the same space as
 * its parent can be expressed relative to that parent. The path is record to matrix,
 * multiplication by the parent's inverse, then matrix to record. Two further helpers add and
 * subtract records field by field, without any matrix.
 */
#include "Studio/Armature/utils/CCTransformHelp.h"

#include <cmath>

namespace tern2d {
namespace extension {

void CCTransformHelp::transformFromParent(CCBaseData &node, const CCBaseData &parentNode)
{
    CCAffineTransform self;
    CCAffineTransform parent;
    nodeToMatrix(node, self);
    nodeToMatrix(parentNode, parent);

    // A parent scaled to zero has no inverse: the record stays as read rather than turning into NaNs.
    const float determinant = parent.a * parent.d - parent.b * parent.c;
    if (determinant == 0.0f || !std::isfinite(determinant)) {
        return;
    }
    const float det = 1.0f / determinant;
    CCAffineTransform inverse;
    inverse.a = parent.d * det;
    inverse.b = -parent.b * det;
    inverse.c = -parent.c * det;
    inverse.d = parent.a * det;
    inverse.tx = det * (parent.c * parent.ty - parent.d * parent.tx);
    inverse.ty = det * (parent.b * parent.tx - parent.a * parent.ty);

    // The node's own matrix is applied first, the parent's inverse second. With a parent at x 10
    // and scale 2, a node at x 30 and scale 1 ends at x 10 and scale 0.5.
    matrixToNode(CCAffineTransformConcat(self, inverse), node);
}

void CCTransformHelp::nodeToMatrix(const CCBaseData &node, CCAffineTransform &matrix)
{
    // Opposite skews are a plain rotation, so one sine and cosine, taken in double precision,
    // serve both axes; -sine equals sin(skewY) here.
    if (node.skewX == -node.skewY) {
        const double sine = std::sin(static_cast<double>(node.skewX));
        const double cosine = std::cos(static_cast<double>(node.skewX));
        matrix.a = static_cast<float>(node.scaleX * cosine);
        matrix.b = static_cast<float>(node.scaleX * -sine);
        matrix.c = static_cast<float>(node.scaleY * sine);
        matrix.d = static_cast<float>(node.scaleY * cosine);
    } else {
        matrix.a = node.scaleX * std::cos(node.skewY);
        matrix.b = node.scaleX * std::sin(node.skewY);
        matrix.c = node.scaleY * std::sin(node.skewX);
        matrix.d = node.scaleY * std::cos(node.skewX);
    }
    matrix.tx = node.x;
    matrix.ty = node.y;
}

void CCTransformHelp::matrixToNode(const CCAffineTransform &matrix, CCBaseData &node)
{
    // The images of the unit axes, without the translation.
    const float yAxisX = matrix.c;
    const float yAxisY = matrix.d;
    const float xAxisX = matrix.a;
    const float xAxisY = matrix.b;
    // c and d are scaleY times the sine and cosine of skewX, so atan2f gives π/2 - skewX, which is
    // solved for skewX.
    node.skewX = -(atan2f(yAxisY, yAxisX) - 1.5707964f);
    node.skewY = atan2f(xAxisY, xAxisX);
    // A length is never negative: a scale of -1 comes back as 1, with that axis's skew turned by
    // π.
    node.scaleX = std::sqrt(matrix.a * matrix.a + matrix.b * matrix.b);
    node.scaleY = std::sqrt(matrix.c * matrix.c + matrix.d * matrix.d);
    node.x = matrix.tx;
    node.y = matrix.ty;
}

void CCTransformHelp::nodeConcat(CCBaseData &target, CCBaseData &source)
{
    // Scales are summed as well, not multiplied: 1 and 0.5 give 1.5.
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

void CCTransformHelp::nodeSub(CCBaseData &target, CCBaseData &source)
{
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

} // namespace extension
} // namespace tern2d
