/*
 * Keeps quads in a client array that the quad operations edit, and copies them to a GL vertex
 * buffer only when a draw needs it. Edits move or overwrite entries and mostly just set m_bDirty;
 * drawNumberOfQuads then uploads from quad 0 to the end of its range and issues one indexed draw.
 * The index pattern depends on capacity alone, so it is rewritten at initialisation and on resize,
 * not on edits. m_uTotalQuads stays within m_uCapacity, and the range checks rely on that when
 * they subtract. Initialise successfully before editing or drawing, with the GL context current.
 */
#include "textures/CCTextureAtlas.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/CCGLCalls.h"
#include "platform/CCPlatformMacros.h"
#include "script_support/CCScriptSupport.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

namespace {

constexpr GLsizei kQuadBytes = sizeof(ccV3F_C4B_T2F_Quad);
constexpr GLsizei kVertexBytes = sizeof(ccV3F_C4B_T2F);

// Both checks need a current context.
bool glHasExtension(const char *name)
{
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, name);
}

// Compares the first 11 characters, so "OpenGL ES 3.0" and "OpenGL ES 3.2" both match. A null
// version string, as when no context is current, counts as not ES 3.
bool glIsES3()
{
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    return version && std::strncmp(version, "OpenGL ES 3", 11) == 0;
}

bool unsignedIntIndicesSupported()
{
    return glHasExtension("GL_OES_element_index_uint") || glIsES3();
}

// Write-only mapping of a buffer, from the OES extension; without it uploads go through glBufferSubData.
struct MapBufferEntryPoints
{
    bool resolved = false;
    PFNGLMAPBUFFEROESPROC map = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmap = nullptr;
};

// Resolved once and kept for the process. While glGetString returns null nothing is marked
// resolved, so a call made too early does not fix the answer at "no mapping"; a later call tries
// again. Either both entry points are set or neither is, so callers need to test only map.
const MapBufferEntryPoints &mapBufferEntryPoints()
{
    static MapBufferEntryPoints s_entryPoints;
    if (!s_entryPoints.resolved && glGetString(GL_EXTENSIONS)) {
        s_entryPoints.resolved = true;
        if (glHasExtension("GL_OES_mapbuffer")) {
            s_entryPoints.map = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(eglGetProcAddress("glMapBufferOES"));
            s_entryPoints.unmap = reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(eglGetProcAddress("glUnmapBufferOES"));
            if (!s_entryPoints.map || !s_entryPoints.unmap) {
                s_entryPoints.map = nullptr;
                s_entryPoints.unmap = nullptr;
            }
        }
    }
    return s_entryPoints;
}

// Quad i owns vertices i * 4 to i * 4 + 3, so quad 2 gets 8, 9, 10, 11, 10, 9. With 16-bit indices
// `quads` must not exceed 16384: the last quad then ends at vertex 16383 * 4 + 3 = 65535, the
// largest value the type holds, and the next one would wrap to vertex 0.
template <typename Index>
void writeIndexPattern(void *indices, unsigned int quads)
{
    Index *out = static_cast<Index *>(indices);
    for (unsigned int i = 0; i < quads; ++i) {
        const Index base = static_cast<Index>(i * 4);
        // Triangles (tl, bl, tr) and (br, tr, bl).
        out[i * 6 + 0] = base + 0;
        out[i * 6 + 1] = base + 1;
        out[i * 6 + 2] = base + 2;
        out[i * 6 + 3] = base + 3;
        out[i * 6 + 4] = base + 2;
        out[i * 6 + 5] = base + 1;
    }
}

} // namespace

// The zeroed pointers and names matter to the destructor, which also runs on an atlas whose
// initialiser failed, and to setupVBOandVAO, which creates only the objects whose names are still
// 0.
CCTextureAtlas::CCTextureAtlas()
    : m_pIndices(nullptr)
    , m_uVAOname(0)
    , m_pBuffersVBO{0, 0}
    , m_bDirty(false)
    , m_uTotalQuads(0)
    , m_uCapacity(0)
    , m_pTexture(nullptr)
    , m_pQuads(nullptr)
    , m_uIndexSize(2)
    , m_uUploadedQuads(0)
    , m_bReportedNoTexture(false)
{
}

CCTextureAtlas::~CCTextureAtlas()
{
    // Scripts may hold a view of the quads.
    CCScriptEngineManager::notifyDestroyed(m_pQuads);
    std::free(m_pQuads);
    std::free(m_pIndices);
    if (m_pBuffersVBO[0] || m_pBuffersVBO[1])
        glDeleteBuffers(2, m_pBuffersVBO);
    if (m_uVAOname)
        gl::deleteVertexArrays(1, &m_uVAOname);
    // GL falls back to vertex array 0 when the bound one is deleted. Requesting 0 here makes that
    // the last array asked for through ccGLBindVAO, rather than the deleted name.
    ccGLBindVAO(0);
    CC_SAFE_RELEASE(m_pTexture);
}

CCTextureAtlas *CCTextureAtlas::create(const char *file, unsigned int capacity)
{
    CCTextureAtlas *atlas = new CCTextureAtlas();
    if (atlas->initWithFile(file, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

CCTextureAtlas *CCTextureAtlas::createWithTexture(CCTexture2D *texture, unsigned int capacity)
{
    CCTextureAtlas *atlas = new CCTextureAtlas();
    if (atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

bool CCTextureAtlas::initWithFile(const char *file, unsigned int capacity)
{
    CCTexture2D *texture = file ? CCTextureCache::sharedTextureCache()->addImage(file) : nullptr;
    if (!texture)
        return false;
    return initWithTexture(texture, capacity);
}

bool CCTextureAtlas::initWithTexture(CCTexture2D *texture, unsigned int capacity)
{
    m_uTotalQuads = 0;
    m_uCapacity = capacity;
    // Retain comes before release so that passing the texture the atlas already holds cannot
    // destroy it in between.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;

    m_uIndexSize = indexSizeForCapacity(capacity);
    m_pQuads = static_cast<ccV3F_C4B_T2F_Quad *>(std::calloc(capacity, kQuadBytes));
    m_pIndices = std::calloc(static_cast<size_t>(capacity) * 6, m_uIndexSize);

    // calloc may return null for a size of zero, so null arrays count as a failure only when the
    // capacity is above 0.
    if (capacity == 0 || (m_pQuads && m_pIndices)) {
        setupIndices();
        setupVBOandVAO();
        m_bDirty = true;
        return true;
    }

    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = nullptr;
    m_pIndices = nullptr;
    m_uCapacity = 0;
    CC_SAFE_RELEASE_NULL(m_pTexture);
    return false;
}

// The quads do not depend on the texture object and each draw reads m_pTexture afresh, so nothing
// is marked dirty. Texture coordinates already in the quads stay as they are.
void CCTextureAtlas::setTexture(CCTexture2D *texture)
{
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
}

// The flag is set at the time of the call, not at the time of the write. A caller that keeps the
// pointer across a draw must call this again before writing more, or the change may not be
// uploaded. The pointer ends with the next resizeCapacity.
ccV3F_C4B_T2F_Quad *CCTextureAtlas::getQuads()
{
    m_bDirty = true;
    return m_pQuads;
}

// ---- Indices and GL objects -------------------------------------------------------------------------

unsigned int CCTextureAtlas::indexSizeForCapacity(unsigned int capacity)
{
    // A capacity of 16384 still gets 2-byte indices; 16385 gets 4-byte ones if the GL has them.
    // Otherwise the width stays 2 and indexedQuads limits what can be drawn. GL is queried only
    // above the limit, and the message is logged once per process.
    if (capacity <= kMaxQuadsWith16BitIndices)
        return sizeof(GLushort);
    if (unsignedIntIndicesSupported())
        return sizeof(GLuint);
    static bool s_reported = false;
    if (!s_reported) {
        s_reported = true;
        CCLog("CCTextureAtlas: this GL has no 32-bit indices; atlases draw at most their first %u quads",
              kMaxQuadsWith16BitIndices);
    }
    return sizeof(GLushort);
}

// With 2-byte indices and a capacity of 20000 this gives 16384. The client quad array still holds
// all 20000, but setupIndices, the index buffer and the draws stop at this count.
unsigned int CCTextureAtlas::indexedQuads() const
{
    return m_uIndexSize == sizeof(GLuint) ? m_uCapacity : std::min(m_uCapacity, kMaxQuadsWith16BitIndices);
}

void CCTextureAtlas::setupIndices()
{
    if (!m_pIndices)
        return;
    if (m_uIndexSize == sizeof(GLuint))
        writeIndexPattern<GLuint>(m_pIndices, indexedQuads());
    else
        writeIndexPattern<GLushort>(m_pIndices, indexedQuads());
}

// The vertex buffer must be bound to GL_ARRAY_BUFFER first, because the pointers passed here are
// byte offsets into it. GL_TRUE on the colours scales bytes from 0..255 to 0..1 for the shader.
void CCTextureAtlas::pointAttributes()
{
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, kVertexBytes,
                          reinterpret_cast<GLvoid *>(offsetof(ccV3F_C4B_T2F, vertices)));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexBytes,
                          reinterpret_cast<GLvoid *>(offsetof(ccV3F_C4B_T2F, colors)));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexBytes,
                          reinterpret_cast<GLvoid *>(offsetof(ccV3F_C4B_T2F, texCoords)));
}

// Without vertex array objects (a GL that has neither the extension nor ES 3) the attribute state is set
// up at every draw instead.
void CCTextureAtlas::setupVBOandVAO()
{
    if (!m_uVAOname && gl::hasVertexArrays()) {
        gl::genVertexArrays(1, &m_uVAOname);
    }
    if (!m_pBuffersVBO[0])
        glGenBuffers(2, m_pBuffersVBO);

    if (m_uVAOname)
        ccGLBindVAO(m_uVAOname);

    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uCapacity) * kQuadBytes, m_pQuads, GL_DYNAMIC_DRAW);
    if (m_uVAOname) {
        gl::enableVertexAttribArray(kCCVertexAttrib_Position);
        gl::enableVertexAttribArray(kCCVertexAttrib_Color);
        gl::enableVertexAttribArray(kCCVertexAttrib_TexCoords);
        pointAttributes();
    }

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexedQuads()) * 6 * m_uIndexSize, m_pIndices,
                 GL_STATIC_DRAW);

    // The vertex array is unbound before the index buffer because the GL_ELEMENT_ARRAY_BUFFER
    // binding is part of vertex array state. In the opposite order the array would record buffer 0
    // and its draws would have no indices.
    if (m_uVAOname)
        ccGLBindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_uUploadedQuads = m_uCapacity;
}

void CCTextureAtlas::mapBuffers()
{
    // Draws leave their vertex array bound, and it may belong to another atlas. Binding 0 first
    // keeps the index buffer calls below from changing that array's recorded index buffer. The
    // buffer names stay the same, so this atlas's own vertex array remains valid after new stores
    // are allocated.
    ccGLBindVAO(0);

    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uCapacity) * kQuadBytes, m_pQuads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexedQuads()) * 6 * m_uIndexSize, m_pIndices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_uUploadedQuads = m_uCapacity;
}

// Orphans the vertex buffer's store and writes the first `count` quads into a fresh one.
void CCTextureAtlas::uploadQuads(unsigned int count)
{
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * kQuadBytes;
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    // A new store lets GL keep the old one for draws still using it instead of waiting for them.
    // It is only `count` quads long, so later quads are no longer in the buffer; m_uUploadedQuads
    // records this and makes a draw that reaches further upload again. GL_ARRAY_BUFFER is not
    // vertex array state, so a bound vertex array is unaffected.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    if (bytes > 0) {
        const MapBufferEntryPoints &mapping = mapBufferEntryPoints();
        void *store = mapping.map ? mapping.map(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) : nullptr;
        if (store) {
            std::memcpy(store, m_pQuads, static_cast<size_t>(bytes));
            // False means the store was lost while mapped: write it again the plain way.
            if (mapping.unmap(GL_ARRAY_BUFFER) == GL_FALSE)
                glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, m_pQuads);
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, m_pQuads);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_uUploadedQuads = count;
}

// ---- Quad operations ----------------------------------------------------------------------------------

bool CCTextureAtlas::refuse(const char *operation, unsigned int index, unsigned int amount,
                            unsigned int limit) const
{
    CCLog("CCTextureAtlas::%s: index %u with %u quads reaches past %u (in use %u, capacity %u); refused", operation,
          index, amount, limit, m_uTotalQuads, m_uCapacity);
    return true;
}

void CCTextureAtlas::insertQuad(ccV3F_C4B_T2F_Quad *quad, unsigned int index)
{
    // An index equal to the quads in use is allowed and appends.
    if (!quad || index > m_uTotalQuads || m_uTotalQuads >= m_uCapacity) {
        refuse("insertQuad", index, 1, m_uTotalQuads < m_uCapacity ? m_uTotalQuads : m_uCapacity);
        return;
    }
    // With 5 quads in use and index 2, later is 3: quads 2..4 move to 3..5 and place 2 is free for
    // the new one. memmove is needed because the two ranges overlap.
    const unsigned int later = m_uTotalQuads - index;
    if (later > 0)
        std::memmove(&m_pQuads[index + 1], &m_pQuads[index], static_cast<size_t>(later) * kQuadBytes);
    m_pQuads[index] = *quad;
    ++m_uTotalQuads;
    m_bDirty = true;
}

void CCTextureAtlas::insertQuadFromIndex(unsigned int oldIndex, unsigned int newIndex)
{
    if (oldIndex >= m_uTotalQuads || newIndex >= m_uTotalQuads) {
        refuse("insertQuadFromIndex", std::max(oldIndex, newIndex), 1, m_uTotalQuads);
        return;
    }
    if (oldIndex == newIndex)
        return;

    // The quad is copied out first because the shift overwrites its place. From 4 to 1, quads 1..3
    // move up to 2..4; from 1 to 4, quads 2..4 move down to 1..3.
    const ccV3F_C4B_T2F_Quad moved = m_pQuads[oldIndex];
    if (oldIndex > newIndex) {
        std::memmove(&m_pQuads[newIndex + 1], &m_pQuads[newIndex],
                     static_cast<size_t>(oldIndex - newIndex) * kQuadBytes);
    } else {
        std::memmove(&m_pQuads[oldIndex], &m_pQuads[oldIndex + 1],
                     static_cast<size_t>(newIndex - oldIndex) * kQuadBytes);
    }
    m_pQuads[newIndex] = moved;
    m_bDirty = true;
}

void CCTextureAtlas::removeQuadAtIndex(unsigned int index)
{
    removeQuadsAtIndex(index, 1);
}

void CCTextureAtlas::removeQuadsAtIndex(unsigned int index, unsigned int amount)
{
    // Written as a subtraction so that a huge amount cannot overflow index + amount and pass. The
    // first test guarantees that the subtraction itself does not wrap.
    if (index > m_uTotalQuads || amount > m_uTotalQuads - index) {
        refuse(amount == 1 ? "removeQuadAtIndex" : "removeQuadsAtIndex", index, amount, m_uTotalQuads);
        return;
    }
    // With 10 quads in use, removing 4 at index 3 leaves later = 3: quads 7..9 move to 3..5 and 6
    // remain in use. The old contents above them are not cleared.
    const unsigned int later = m_uTotalQuads - (index + amount);
    if (later > 0)
        std::memmove(&m_pQuads[index], &m_pQuads[index + amount], static_cast<size_t>(later) * kQuadBytes);
    m_uTotalQuads -= amount;
    m_bDirty = true;
}

void CCTextureAtlas::removeAllQuads()
{
    m_uTotalQuads = 0;
}

bool CCTextureAtlas::resizeCapacity(unsigned int newCapacity)
{
    if (newCapacity == m_uCapacity)
        return true;

    // A view scripts hold of the quads ends with the old buffer, even where realloc keeps its address.
    CCScriptEngineManager::notifyDestroyed(m_pQuads);
    const unsigned int oldCapacity = m_uCapacity;
    m_uTotalQuads = std::min(m_uTotalQuads, newCapacity);
    m_uCapacity = newCapacity;

    // The quads keep their contents; the indices are rewritten in full, possibly at another width.
    ccV3F_C4B_T2F_Quad *quads = nullptr;
    // realloc carries the old quads over but leaves added memory undefined, hence the memset:
    // growing from 4 to 6 clears quads 4 and 5. m_pQuads is not replaced until both allocations
    // are known to have succeeded.
    if (newCapacity > 0) {
        quads = static_cast<ccV3F_C4B_T2F_Quad *>(
            m_pQuads ? std::realloc(m_pQuads, static_cast<size_t>(newCapacity) * kQuadBytes)
                     : std::calloc(newCapacity, kQuadBytes));
        if (quads && m_pQuads && newCapacity > oldCapacity) {
            std::memset(&quads[oldCapacity], 0, static_cast<size_t>(newCapacity - oldCapacity) * kQuadBytes);
        }
    }
    const unsigned int indexSize = indexSizeForCapacity(newCapacity);
    void *indices = newCapacity > 0 ? std::calloc(static_cast<size_t>(newCapacity) * 6, indexSize) : nullptr;

    if (newCapacity > 0 && (!quads || !indices)) {
        // A failed realloc leaves the old block with the atlas: free each block exactly once.
        std::free(quads ? quads : m_pQuads);
        std::free(indices);
        std::free(m_pIndices);
        m_pQuads = nullptr;
        m_pIndices = nullptr;
        m_uCapacity = 0;
        m_uTotalQuads = 0;
        m_uUploadedQuads = 0;
        return false;
    }

    // Capacity 0 is a valid result, not a failure: the quad block was not passed to realloc, so it
    // is freed here, and both arrays end up null.
    if (newCapacity == 0) {
        std::free(m_pQuads);
        quads = nullptr;
    }
    m_pQuads = quads;
    std::free(m_pIndices);
    m_pIndices = indices;
    m_uIndexSize = indexSize;

    setupIndices();
    mapBuffers();
    m_bDirty = true;
    return true;
}

// Changes only the count; the newly counted quads show whatever the array already holds, so the
// caller fills them itself.
void CCTextureAtlas::increaseTotalQuadsWith(unsigned int amount)
{
    if (amount > m_uCapacity - m_uTotalQuads) {
        refuse("increaseTotalQuadsWith", m_uTotalQuads, amount, m_uCapacity);
        return;
    }
    m_uTotalQuads += amount;
}

// `newIndex` is where the block starts after the move. With 10 quads, moving 2 from 6 to 1 shifts
// quads 1..5 to 3..7 and puts the block at 1..2; moving 2 from 1 to 6 shifts 3..7 to 1..5 and puts
// it at 6..7. The block waits in a temporary copy since the shift overwrites it. If that copy
// cannot be allocated, the order is unchanged and only a log line tells.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex)
{
    if (oldIndex > m_uTotalQuads || amount > m_uTotalQuads - oldIndex || newIndex > m_uTotalQuads ||
        amount > m_uTotalQuads - newIndex) {
        refuse("moveQuadsFromIndex", std::max(oldIndex, newIndex), amount, m_uTotalQuads);
        return;
    }
    if (oldIndex == newIndex || amount == 0)
        return;

    const size_t blockBytes = static_cast<size_t>(amount) * kQuadBytes;
    ccV3F_C4B_T2F_Quad *block = static_cast<ccV3F_C4B_T2F_Quad *>(std::malloc(blockBytes));
    if (!block) {
        CCLog("CCTextureAtlas::moveQuadsFromIndex: out of memory for %u quads", amount);
        return;
    }
    std::memcpy(block, &m_pQuads[oldIndex], blockBytes);
    if (newIndex < oldIndex) {
        std::memmove(&m_pQuads[newIndex + amount], &m_pQuads[newIndex],
                     static_cast<size_t>(oldIndex - newIndex) * kQuadBytes);
    } else {
        std::memmove(&m_pQuads[oldIndex], &m_pQuads[oldIndex + amount],
                     static_cast<size_t>(newIndex - oldIndex) * kQuadBytes);
    }
    std::memcpy(&m_pQuads[newIndex], block, blockBytes);
    std::free(block);
    m_bDirty = true;
}

// Opens or closes a gap without changing the quads in use. With 10 in use, moving from 4 to 7
// copies quads 4..9 to 7..12; the count stays 10, so the caller follows with
// increaseTotalQuadsWith(3). Raising the count first would make this move 9 quads instead of 6 and
// need 3 more places.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int index, unsigned int newIndex)
{
    const unsigned int count = index <= m_uTotalQuads ? m_uTotalQuads - index : 0;
    if (index > m_uTotalQuads || newIndex > m_uCapacity || count > m_uCapacity - newIndex) {
        refuse("moveQuadsFromIndex", newIndex, count, m_uCapacity);
        return;
    }
    if (count > 0 && index != newIndex)
        std::memmove(&m_pQuads[newIndex], &m_pQuads[index], static_cast<size_t>(count) * kQuadBytes);
}

// Bounded by the capacity, not by the quads in use, so it can clear places before they are
// counted. The count is left alone.
void CCTextureAtlas::fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount)
{
    if (index > m_uCapacity || amount > m_uCapacity - index) {
        refuse("fillWithEmptyQuadsFromIndex", index, amount, m_uCapacity);
        return;
    }
    const ccV3F_C4B_T2F_Quad empty = {};
    for (unsigned int i = 0; i < amount; ++i)
        m_pQuads[index + i] = empty;
}

// ---- Drawing ------------------------------------------------------------------------------------------

void CCTextureAtlas::drawQuads()
{
    drawNumberOfQuads(m_uTotalQuads, 0);
}

void CCTextureAtlas::drawNumberOfQuads(unsigned int n)
{
    drawNumberOfQuads(n, 0);
}

// The range is checked against what the indices reach, not against m_uTotalQuads, so a caller may
// draw places beyond the quads in use. A start past the limit draws nothing, while a range that
// merely runs over it is shortened: with 100 drawable, 30 quads from 80 become 20.
void CCTextureAtlas::drawNumberOfQuads(unsigned int n, unsigned int start)
{
    if (n == 0)
        return;
    if (!m_pTexture) {
        if (!m_bReportedNoTexture) {
            m_bReportedNoTexture = true;
            CCLog("CCTextureAtlas::drawNumberOfQuads: the atlas has no texture; nothing is drawn");
        }
        return;
    }
    // Quads beyond what the arrays hold (or the indices reach) are not drawn.
    const unsigned int drawable = indexedQuads();
    if (start >= drawable) {
        refuse("drawNumberOfQuads", start, n, drawable);
        return;
    }
    if (n > drawable - start) {
        CCLog("CCTextureAtlas::drawNumberOfQuads: %u quads from %u reach past %u; drawing %u", n, start, drawable,
              drawable - start);
        n = drawable - start;
    }

    ccGLBindTexture2D(m_pTexture->getName());

    // The store must hold every quad this draw covers: re-upload when the client quads changed, or when
    // an earlier upload stopped short of them.
    const unsigned int end = start + n;
    // A clear flag does not mean the whole array is on the GPU. Drawing quads 0..9 of a dirty
    // atlas uploads 10 and clears it; drawing 10..19 next has end = 20, above 10, so 20 are
    // uploaded.
    if (m_bDirty || end > m_uUploadedQuads) {
        uploadQuads(end);
        m_bDirty = false;
    }

    // The vertex array already carries the attribute setup and the index buffer; without one, both
    // have to be bound again for this draw.
    if (m_uVAOname) {
        ccGLBindVAO(m_uVAOname);
    } else {
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
        glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
        pointAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    }

    const GLenum type = m_uIndexSize == sizeof(GLuint) ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // The last argument is a byte offset into the index buffer: start 10 gives 10 * 6 * 2 = 120
    // with 16-bit indices and 240 with 32-bit ones.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), type,
                   reinterpret_cast<GLvoid *>(static_cast<uintptr_t>(start) * 6 * m_uIndexSize));

    // While a buffer is bound, GL reads pointer arguments as offsets into it. Unbinding both lets
    // later code draw from client memory.
    if (!m_uVAOname) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ++g_uNumberOfDraws;
}

} // namespace tern2d
