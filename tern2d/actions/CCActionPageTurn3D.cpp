#include "actions/CCActionPageTurn3D.h"

#include <algorithm>
#include <cmath>

#include "actions/ActionFactory.h"
#include "actions/GridEffectHelpers.h"

namespace tern2d {

CCPageTurn3D *CCPageTurn3D::create(float duration, const CCSize &gridSize)
{
    CCPageTurn3D *ret = new CCPageTurn3D();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, gridSize));
}

CCObject *CCPageTurn3D::copyWithZone(CCZone *zone) { return copyWithBase<CCGrid3DAction>(this, zone); }

void CCPageTurn3D::update(float time)
{
    const float tt = std::max(0.0f, time - 0.25f);
    const float deltaAy = tt * tt * 500;
    const float ay = -100 - deltaAy;

    const float deltaTheta = -1.5707964f * sqrtf(time);
    const float theta = 1.5707964f + deltaTheta;
    const float sinTheta = sinf(theta);
    const float cosTheta = cosf(theta);

    grid_effects::forEachVertex(m_sGridSize, [&](const CCPoint &pos) {
        ccVertex3F p = originalVertex(pos);

        // The page lies on a cone of radius R about the apex (0, ay).
        const float R = sqrtf(p.x * p.x + (p.y - ay) * (p.y - ay));
        const float r = R * sinTheta;
        // A vertex on the apex has no direction (R = 0); rounding can also take x / R past 1.
        const float alpha = R > 0.0f ? asinf(std::min(1.0f, std::max(-1.0f, p.x / R))) : 0.0f;
        float beta = alpha / sinTheta;
        if (!std::isfinite(beta)) {
            // At the end of the turn the cone closes (sin(theta) = 0): the page lies flat on its
            // back, every vertex on the axis at its distance from the apex.
            p.x = 0.0f;
            p.y = R + ay;
            p.z = 0.5f;
            setVertex(pos, p);
            return;
        }
        const float cosBeta = cosf(beta);

        // Once wrapped past half a turn the vertex is folded onto the axis.
        p.x = (beta <= 3.141592653589793) ? r * sinf(beta) : 0.0f;
        p.y = R + ay - (r * (1 - cosBeta) * sinTheta);
        // Lifted a little so the turning page is drawn over the page behind it.
        p.z = std::max(0.5f, (r * (1 - cosBeta) * cosTheta) / 7);
        setVertex(pos, p);
    });
}

} // namespace tern2d
