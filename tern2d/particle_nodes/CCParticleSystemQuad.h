// The particle renderer: every living particle becomes one textured, coloured, optionally rotated square,
// drawn from the system's own vertex buffer or, inside a CCParticleBatchNode, from the batch's atlas.
// Main (GL) thread only.
#pragma once

#include <GLES2/gl2.h>

#include "particle_nodes/CCParticleSystem.h"

namespace tern2d {

class CCSpriteFrame;

class CCParticleSystemQuad : public CCParticleSystem
{
public:
    // A standalone system addresses its quads with 16-bit indices; larger counts are refused.
    static constexpr unsigned int kMaxStandaloneParticles = 16384;

    CCParticleSystemQuad();
    // Frees the quads and indices and deletes the GL objects when not batched.
    virtual ~CCParticleSystemQuad();

    // 150 particles; null on failure.
    static CCParticleSystemQuad *create();
    // From a particle property list; null on failure.
    static CCParticleSystemQuad *create(const char *path);

    // The base initialisation, then quads, indices, GL buffers and the "ShaderPositionTextureColor" program.
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);

    // The whole texture.
    virtual void setTexture(CCTexture2D *texture);
    // Changes the texture only when its GL name differs; the texture coordinates follow `rect` (points).
    void setTextureWithRect(CCTexture2D *texture, const CCRect &rect);
    // Uses the whole texture of the frame; its rectangle and offset are ignored.
    void setDisplayFrame(CCSpriteFrame *frame);
    // Writes the texture coordinates of every quad of the system's range; positions and colours stay.
    void initTexCoordsWithRect(const CCRect &rect);

    virtual void updateQuadWithParticle(tCCParticle *particle, const CCPoint &newPosition);
    // Uploads the quads to the vertex buffer (standalone only).
    virtual void postStep();
    virtual void draw();
    // Growing reallocates and wipes every particle; shrinking keeps the allocation. Either way the system
    // resets. A batched system refuses any change (its range in the batch atlas is fixed).
    virtual void setTotalParticles(unsigned int total);
    // Joining copies the quads into the batch atlas and frees the standalone buffers; leaving rebuilds
    // them with the batch node's texture.
    virtual void setBatchNode(CCParticleBatchNode *batchNode);

    // The system's own quads; null while batched.
    const ccV3F_C4B_T2F_Quad *getQuads() const { return m_pQuads; }

protected:
    bool allocMemory();
    void initIndices();
    void setupVBOandVAO();

private:
    void releaseGLObjects();
    void pointAttributes();
    // The quad a particle is drawn into, or null when it lies outside the quads the system may write.
    ccV3F_C4B_T2F_Quad *quadFor(tCCParticle *particle);

    ccV3F_C4B_T2F_Quad *m_pQuads; // one per slot; calloc'ed; null while batched
    GLushort *m_pIndices;         // six per quad; calloc'ed; null while batched
    GLuint m_uVAOname;
    GLuint m_pBuffersVBO[2]; // vertices, indices
};

} // namespace tern2d
