/*
 * Hands a particle record and its arguments on to the particle system, or logs and returns when
 * the record is null, so neither engine call is reached with a null record from here.
 */
#include "tern2d_support/LuaTern2dParticles.h"

#include "platform/CCCommon.h"

using namespace tern2d;

namespace tern2d_lua {

void initParticleOfScript(CCParticleSystem *self, tCCParticle *particle)
{
    if (!particle) {
        CCLog("CCParticleSystem:initParticle: no particle record given");
        return;
    }
    self->initParticle(particle);
}

void updateQuadWithParticleOfScript(CCParticleSystem *self, tCCParticle *particle, const CCPoint &newPosition)
{
    if (!particle) {
        CCLog("CCParticleSystem:updateQuadWithParticle: no particle record given");
        return;
    }
    self->updateQuadWithParticle(particle, newPosition);
}

} // namespace tern2d_lua
