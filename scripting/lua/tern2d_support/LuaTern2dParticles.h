// Bindings of the menu, parallax and particle classes whose call needs more than the engine operation
// (`tolua_outside` in their .pkg files), and the headers of the classes those bindings reach.
#pragma once

#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "particle_nodes/CCParticleBatchNode.h"
#include "particle_nodes/CCParticleExamples.h"
#include "particle_nodes/CCParticleSystem.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "tilemap_parallax_nodes/CCParallaxNode.h"

namespace tern2d_lua {

// CCParticleSystem:initParticle(particle) and updateQuadWithParticle(particle, position): scripts have no
// way to obtain a particle record, so what arrives is nil, which is refused (logged) instead of handed to
// the engine as a record to write.
void initParticleOfScript(tern2d::CCParticleSystem *self, tern2d::tCCParticle *particle);
void updateQuadWithParticleOfScript(tern2d::CCParticleSystem *self, tern2d::tCCParticle *particle,
                                    const tern2d::CCPoint &newPosition);

} // namespace tern2d_lua
