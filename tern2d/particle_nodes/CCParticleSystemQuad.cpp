/*
 * Keeps one textured quad per particle and turns particle state into vertices, either for the
 * system's own GL buffers or for a slice of a batch node's texture atlas. Standalone,
 * updateQuadWithParticle writes into the CPU array, postStep uploads that array, and draw issues
 * the live quads through a fixed index list. Batched, the own arrays and buffers are gone and the
 * same writes land in the atlas, starting at m_uAtlasIndex. Whether m_pBatchNode is set decides
 * between the two, so setBatchNode has to move quads and buffers when it changes. The arrays must
 * be allocated and indexed before setupVBOandVAO, which copies them into GL.
 */
#include "particle_nodes/CCParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CCDirector.h"
#include "particle_nodes/CCParticleBatchNode.h"
#include "platform/CCCommon.h"
#include "platform/CCGLCalls.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

namespace tern2d {

namespace {

// Byte sizes shared by the allocations, the buffer uploads and the attribute stride, so they all
// follow the struct layout.
constexpr GLsizei kQuadBytes = sizeof(ccV3F_C4B_T2F_Quad);
constexpr GLsizei kVertexBytes = sizeof(ccV3F_C4B_T2F);

// A colour component in 0..1 as a byte, truncated toward zero. Colours drift slightly past their end
// value in the frame a particle dies, and a byte must not wrap around (nor NaN reach the cast).
inline GLubyte colorByte(float component)
{
    // For example 0.5 gives 127.5 and becomes 127, while 1.02 gives about 260 and becomes 255
    // instead of wrapping to 4.
    const float scaled = component * 255.0f;
    // Written as a negated comparison because every comparison with NaN is false: NaN lands here
    // along with zero and negatives.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<GLubyte>(scaled);
}

} // namespace

// The null pointers and zero names matter: allocMemory and releaseGLObjects free whatever is there
// before making anything new, also on first use.
CCParticleSystemQuad::CCParticleSystemQuad()
    : m_pQuads(nullptr)
    , m_pIndices(nullptr)
    , m_uVAOname(0)
    , m_pBuffersVBO{0, 0}
{
}

// GL names are deleted here, so the GL context has to be current when the last reference goes.
CCParticleSystemQuad::~CCParticleSystemQuad()
{
    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = nullptr;
    m_pIndices = nullptr;
    releaseGLObjects();
}

CCParticleSystemQuad *CCParticleSystemQuad::create()
{
    CCParticleSystemQuad *system = new CCParticleSystemQuad();
    if (system->init()) {
        system->autorelease();
        return system;
    }
    // The scheduler may hold it since initWithTotalParticles: let go of both references.
    system->unscheduleUpdate();
    system->release();
    return nullptr;
}

CCParticleSystemQuad *CCParticleSystemQuad::create(const char *path)
{
    CCParticleSystemQuad *system = new CCParticleSystemQuad();
    if (system->initWithFile(path)) {
        system->autorelease();
        return system;
    }
    // The scheduler may hold it since initWithTotalParticles: let go of both references.
    system->unscheduleUpdate();
    system->release();
    return nullptr;
}

// The limit is tested before the base class allocates anything, so a refused count leaves the
// object as it was. After that the order is fixed: allocMemory sizes the arrays from
// m_uTotalParticles, initIndices fills them, and setupVBOandVAO uploads the result.
bool CCParticleSystemQuad::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (numberOfParticles > kMaxStandaloneParticles) {
        CCLog("CCParticleSystemQuad: %u particles are more than one system draws (%u); refused",
              numberOfParticles, kMaxStandaloneParticles);
        return false;
    }
    if (!CCParticleSystem::initWithTotalParticles(numberOfParticles))
        return false;
    if (!allocMemory())
        return false;
    initIndices();
    setupVBOandVAO();
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

// Replaces both arrays with zeroed ones for m_uTotalParticles quads, four vertices and six indices
// each. Old contents are lost. On failure both pointers end up null, never just one, so the null
// checks elsewhere hold.
bool CCParticleSystemQuad::allocMemory()
{
    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = static_cast<ccV3F_C4B_T2F_Quad *>(std::calloc(m_uTotalParticles, kQuadBytes));
    m_pIndices = static_cast<GLushort *>(std::calloc(static_cast<size_t>(m_uTotalParticles) * 6, sizeof(GLushort)));
    // calloc may return null for a size of zero, so an empty system does not count as out of
    // memory.
    if (m_uTotalParticles > 0 && (!m_pQuads || !m_pIndices)) {
        CCLog("CCParticleSystemQuad: no memory for %u quads", m_uTotalParticles);
        std::free(m_pQuads);
        std::free(m_pIndices);
        m_pQuads = nullptr;
        m_pIndices = nullptr;
        return false;
    }
    return true;
}

void CCParticleSystemQuad::initIndices()
{
    if (!m_pIndices)
        return;
    for (unsigned int i = 0; i < m_uTotalParticles; ++i) {
        // Indices are 16 bits wide: quad 16383 ends at corner 16383 * 4 + 3 = 65535, and the next
        // quad would wrap around to corner 0.
        const GLushort first = static_cast<GLushort>(i * 4);
        GLushort *index = &m_pIndices[i * 6];
        // Triangles top-left, bottom-left, top-right and bottom-right, top-right, bottom-left.
        index[0] = first;
        // Corners lie in memory as top-left, bottom-left, top-right, bottom-right. Quad 2 starts
        // at corner 8 and gets 8, 9, 10 and 11, 10, 9; the two triangles share the diagonal 9 to
        // 10.
        index[1] = first + 1;
        index[2] = first + 2;
        index[3] = first + 3;
        index[4] = first + 2;
        index[5] = first + 1;
    }
}

// Can be called repeatedly: names are zeroed after deletion, and zero means there is nothing to
// delete.
void CCParticleSystemQuad::releaseGLObjects()
{
    if (m_pBuffersVBO[0] || m_pBuffersVBO[1])
        glDeleteBuffers(2, m_pBuffersVBO);
    m_pBuffersVBO[0] = m_pBuffersVBO[1] = 0;
    // Unbound first, so the state cache does not keep a deleted name as current.
    ccGLBindVAO(0);
    if (m_uVAOname)
        gl::deleteVertexArrays(1, &m_uVAOname);
    m_uVAOname = 0;
}

// The last argument of each call is an offset into the buffer bound to GL_ARRAY_BUFFER at that
// moment, so the caller must bind the vertex buffer first. Position passes x and y and skips the
// stored z; colour bytes are normalised, so 255 reaches the shader as 1.0.
void CCParticleSystemQuad::pointAttributes()
{
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kVertexBytes,
                          reinterpret_cast<GLvoid *>(offsetof(ccV3F_C4B_T2F, vertices)));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexBytes,
                          reinterpret_cast<GLvoid *>(offsetof(ccV3F_C4B_T2F, colors)));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexBytes,
                          reinterpret_cast<GLvoid *>(offsetof(ccV3F_C4B_T2F, texCoords)));
}

// Rebuilds the GL objects from the current arrays, with sizes taken from m_uTotalParticles. With
// vertex array support the attribute setup is recorded once here; without it m_uVAOname stays 0
// and draw sets the attributes each time.
void CCParticleSystemQuad::setupVBOandVAO()
{
    releaseGLObjects();

    if (gl::hasVertexArrays()) {
        gl::genVertexArrays(1, &m_uVAOname);
        ccGLBindVAO(m_uVAOname);
    }
    glGenBuffers(2, m_pBuffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    // Vertices are rewritten by postStep, hence the dynamic hint; the indices below change only
    // when the system is rebuilt.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uTotalParticles) * kQuadBytes, m_pQuads, GL_DYNAMIC_DRAW);
    if (m_uVAOname) {
        gl::enableVertexAttribArray(kCCVertexAttrib_Position);
        gl::enableVertexAttribArray(kCCVertexAttrib_Color);
        gl::enableVertexAttribArray(kCCVertexAttrib_TexCoords);
        pointAttributes();
    }

    // Bound while the vertex array object is current, which makes the index buffer part of its
    // recorded state.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uTotalParticles) * 6 * sizeof(GLushort),
                 m_pIndices, GL_STATIC_DRAW);

    // The vertex array object is unbound before the index buffer. The other way round, it would
    // record index buffer 0 and draw would have no indices.
    ccGLBindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// ---- Texture ------------------------------------------------------------------------------------------------

void CCParticleSystemQuad::setTexture(CCTexture2D *texture)
{
    // Without a texture there is no size to derive coordinates from, so the quads keep the ones
    // they have.
    if (!texture) {
        CCParticleSystem::setTexture(nullptr);
        return;
    }
    const CCSize size = texture->getContentSize();
    setTextureWithRect(texture, CCRect(0, 0, size.width, size.height));
}

void CCParticleSystemQuad::setTextureWithRect(CCTexture2D *texture, const CCRect &rect)
{
    // Compares GL names, not pointers. The same texture is not set again, but the coordinates are
    // recomputed in either case, since the rectangle may differ.
    if (!m_pTexture || !texture || texture->getName() != m_pTexture->getName())
        CCParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void CCParticleSystemQuad::setDisplayFrame(CCSpriteFrame *frame)
{
    if (!frame)
        return;
    CCTexture2D *texture = frame->getTexture();
    // A frame on the texture already in use leaves both the texture and the coordinates untouched.
    if (!m_pTexture || !texture || texture->getName() != m_pTexture->getName())
        setTexture(texture);
}

void CCParticleSystemQuad::initTexCoordsWithRect(const CCRect &pointRect)
{
    // The rectangle comes in points and the texture size is in pixels, so it is scaled first. At
    // scale 2, a 32 point wide rectangle at x = 0 covers 64 pixels; in a 128 pixel wide texture,
    // right becomes 0.5.
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const CCRect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                      pointRect.size.height * scale);

    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (m_pTexture) {
        wide = static_cast<float>(m_pTexture->getPixelsWide());
        high = static_cast<float>(m_pTexture->getPixelsHigh());
    }

    const float left = rect.origin.x / wide;
    const float top = rect.origin.y / high;
    const float right = left + rect.size.width / wide;
    const float bottom = top + rect.size.height / high;

    ccV3F_C4B_T2F_Quad *quads = m_pQuads;
    unsigned int start = 0;
    unsigned int count = m_pQuads ? m_uTotalParticles : 0;
    // When batched, only this system's slice of the atlas is written; other systems' quads
    // surround it.
    if (m_pBatchNode) {
        CCTextureAtlas *atlas = m_pBatchNode->getTextureAtlas();
        quads = atlas ? atlas->getQuads() : nullptr;
        start = m_uAtlasIndex;
        const unsigned int capacity = atlas ? atlas->getCapacity() : 0;
        // Clamped to the atlas: start 90, capacity 100 and 20 particles give 10 quads. Testing
        // start first keeps the unsigned subtraction from wrapping.
        count = start < capacity ? std::min(m_uTotalParticles, capacity - start) : 0;
    }
    if (!quads)
        return;

    // Images are stored top row first: the rectangle's y origin gives the top edge.
    for (unsigned int i = start; i < start + count; ++i) {
        quads[i].tl.texCoords = tex2(left, top);
        quads[i].bl.texCoords = tex2(left, bottom);
        quads[i].tr.texCoords = tex2(right, top);
        quads[i].br.texCoords = tex2(right, bottom);
    }
}

// ---- Frame step and drawing -------------------------------------------------------------------------------------

ccV3F_C4B_T2F_Quad *CCParticleSystemQuad::quadFor(tCCParticle *particle)
{
    // A batched particle carries its own slot, relative to m_uAtlasIndex. A standalone one takes
    // the slot of the running m_uParticleIdx, which keeps the live quads packed at the front,
    // where draw expects them. A null result means there is no slot, and the caller skips the
    // particle.
    if (m_pBatchNode) {
        CCTextureAtlas *atlas = m_pBatchNode->getTextureAtlas();
        const unsigned int index = m_uAtlasIndex + particle->quadIndex;
        if (!atlas || index >= atlas->getCapacity())
            return nullptr;
        return &atlas->getQuads()[index];
    }
    if (!m_pQuads || m_uParticleIdx >= m_uTotalParticles)
        return nullptr;
    return &m_pQuads[m_uParticleIdx];
}

void CCParticleSystemQuad::updateQuadWithParticle(tCCParticle *particle, const CCPoint &newPosition)
{
    ccV3F_C4B_T2F_Quad *quad = quadFor(particle);
    if (!quad)
        return;

    const ccColor4F &c = particle->color;
    ccColor4B color;
    // With m_bOpacityModifyRGB the colour is multiplied by its alpha before conversion: red 1.0 at
    // alpha 0.5 is stored as 127.
    if (m_bOpacityModifyRGB)
        color = ccc4(colorByte(c.r * c.a), colorByte(c.g * c.a), colorByte(c.b * c.a), colorByte(c.a));
    else
        color = ccc4(colorByte(c.r), colorByte(c.g), colorByte(c.b), colorByte(c.a));
    quad->bl.colors = color;
    quad->br.colors = color;
    quad->tl.colors = color;
    quad->tr.colors = color;

    const float s = particle->size / 2;
    const float x = newPosition.x;
    const float y = newPosition.y;

    // Unrotated particles take the branch without sine and cosine.
    if (particle->rotation != 0) {
        // A positive rotation turns the quad clockwise on screen.
        const float r = -particle->rotation * 0.017453292f;
        // Rotation by 90 degrees gives cr = 0 and sr = -1, so the top-left offset (-s, s) becomes
        // (s, s), the top-right place.
        const float cr = std::cos(r);
        const float sr = std::sin(r);
        auto corner = [&](ccVertex3F &vertex, float dx, float dy) {
            vertex.x = x + dx * cr - dy * sr;
            vertex.y = y + dx * sr + dy * cr;
        };
        corner(quad->bl.vertices, -s, -s);
        corner(quad->br.vertices, s, -s);
        corner(quad->tr.vertices, s, s);
        corner(quad->tl.vertices, -s, s);
    } else {
        quad->bl.vertices.x = x - s;
        quad->bl.vertices.y = y - s;
        quad->br.vertices.x = x + s;
        quad->br.vertices.y = y - s;
        quad->tr.vertices.x = x + s;
        quad->tr.vertices.y = y + s;
        quad->tl.vertices.x = x - s;
        quad->tl.vertices.y = y + s;
    }
}

// Uploads the whole array, not just the live quads. A batched system has no own array and returns
// at once.
void CCParticleSystemQuad::postStep()
{
    if (!m_pQuads || !m_pBuffersVBO[0])
        return;
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_uTotalParticles) * kQuadBytes, m_pQuads);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void CCParticleSystemQuad::draw()
{
    // A batched system is drawn by its batch node.
    if (!m_pTexture || m_pBatchNode || !m_pShaderProgram || !m_pBuffersVBO[0])
        return;

    // State goes through the caching ccGL calls where they exist.
    ccGLEnable(m_eGLServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    ccGLBindTexture2D(m_pTexture->getName());
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);

    if (m_uVAOname) {
        ccGLBindVAO(m_uVAOname);
    } else {
        // Without a vertex array object nothing is remembered between draws, so buffers and
        // attributes are set up again each time, the vertex buffer ahead of pointAttributes.
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
        glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
        pointAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    }

    // Draws the first m_uParticleIdx quads, so 3 particles take 18 indices. The null pointer is
    // offset 0 in the bound index buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_uParticleIdx * 6), GL_UNSIGNED_SHORT, nullptr);

    // Unbound again so that later index buffer bindings by other code are not recorded in this
    // system's vertex array object.
    if (m_uVAOname) {
        ccGLBindVAO(0);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ++g_uNumberOfDraws;
}

// ---- Size and batching ------------------------------------------------------------------------------------------

void CCParticleSystemQuad::setTotalParticles(unsigned int total)
{
    if (m_pBatchNode) {
        if (total != m_uTotalParticles)
            CCLog("CCParticleSystemQuad::setTotalParticles: a batched system keeps its %u particles",
                  m_uTotalParticles);
        return;
    }
    // Memory is reallocated only beyond m_uAllocatedCount; a smaller total keeps the larger
    // blocks, so growing back up to that count needs no allocation.
    if (total > m_uAllocatedCount) {
        if (total > kMaxStandaloneParticles) {
            CCLog("CCParticleSystemQuad::setTotalParticles: %u particles are more than one system draws (%u); "
                  "refused", total, kMaxStandaloneParticles);
            return;
        }
        // Each block that moved is kept, so a later failure frees nothing twice.
        tCCParticle *particles = static_cast<tCCParticle *>(std::realloc(m_pParticles, total * sizeof(tCCParticle)));
        // A failed realloc returns null and leaves the old block valid, so the member must keep
        // its old pointer in that case.
        if (particles)
            m_pParticles = particles;
        ccV3F_C4B_T2F_Quad *quads = static_cast<ccV3F_C4B_T2F_Quad *>(std::realloc(m_pQuads, total * kQuadBytes));
        if (quads)
            m_pQuads = quads;
        GLushort *indices = static_cast<GLushort *>(std::realloc(m_pIndices, total * 6 * sizeof(GLushort)));
        if (indices)
            m_pIndices = indices;
        // The counts are still the old ones here, and each block is at least as large as before,
        // so the system can go on with its previous size.
        if (!particles || !quads || !indices) {
            CCLog("CCParticleSystemQuad::setTotalParticles: no memory for %u particles", total);
            return;
        }
        // realloc leaves the added part uninitialised; everything is cleared, as the system
        // restarts below anyway.
        std::memset(static_cast<void *>(m_pParticles), 0, total * sizeof(tCCParticle));
        std::memset(m_pQuads, 0, total * kQuadBytes);
        std::memset(m_pIndices, 0, total * 6 * sizeof(GLushort));
        m_uAllocatedCount = total;
        // Must be set before the next two calls, which take their sizes from it.
        m_uTotalParticles = total;
        initIndices();
        setupVBOandVAO();
        // The new quads need their texture coordinates like the old ones had.
        if (m_pTexture) {
            const CCSize size = m_pTexture->getContentSize();
            initTexCoordsWithRect(CCRect(0, 0, size.width, size.height));
        }
    } else {
        m_uTotalParticles = total;
        // Live particles beyond the new total are dropped: 80 live with a total of 50 leaves 50.
        m_uParticleCount = std::min(m_uParticleCount, total);
    }
    resetSystem();
}

void CCParticleSystemQuad::setBatchNode(CCParticleBatchNode *batchNode)
{
    // Also keeps a null call on an unbatched system from taking the leaving branch, which would
    // drop its texture and quads.
    if (m_pBatchNode == batchNode)
        return;
    // Remembered because the base call replaces m_pBatchNode, and leaving still needs the old
    // node's texture.
    CCParticleBatchNode *oldBatch = m_pBatchNode;
    CCParticleSystem::setBatchNode(batchNode);

    if (!batchNode) {
        // Leaving: own buffers again, drawn with the batch node's texture.
        allocMemory();
        initIndices();
        // m_pBatchNode is null by now, so the coordinates go into the new own array. This has to
        // precede setupVBOandVAO, which uploads them.
        setTexture(oldBatch ? oldBatch->getTexture() : nullptr);
        setupVBOandVAO();
    } else if (!oldBatch) {
        // Joining: the quads move into the batch atlas.
        CCTextureAtlas *atlas = batchNode->getTextureAtlas();
        if (atlas && m_pQuads && m_uAtlasIndex < atlas->getCapacity()) {
            // Copies no more quads than fit between m_uAtlasIndex and the end of the atlas.
            const unsigned int count = std::min(m_uTotalParticles, atlas->getCapacity() - m_uAtlasIndex);
            std::memcpy(&atlas->getQuads()[m_uAtlasIndex], m_pQuads, static_cast<size_t>(count) * kQuadBytes);
        }
        std::free(m_pQuads);
        std::free(m_pIndices);
        // The null pointer tells postStep and the leaving branch's later allocation that no own
        // quads exist.
        m_pQuads = nullptr;
        m_pIndices = nullptr;
        releaseGLObjects();
    }
}

} // namespace tern2d
