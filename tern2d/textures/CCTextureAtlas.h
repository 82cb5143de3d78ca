// An array of textured, coloured quads in client memory, mirrored into a GL vertex buffer and drawn with
// one texture in one indexed draw call. Callers decide which quad lives at which index.
// Main (GL) thread only; every operation may touch GL state.
#pragma once

#include <GLES2/gl2.h>

#include "cocoa/CCObject.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCTexture2D;

class CCTextureAtlas : public CCObject
{
public:
    CCTextureAtlas();
    // Frees the quads and indices, deletes the GL buffers and vertex array, releases the texture.
    virtual ~CCTextureAtlas();

    // The texture from the texture cache's addImage; null when the image cannot be loaded or memory
    // runs out.
    static CCTextureAtlas *create(const char *file, unsigned int capacity);
    static CCTextureAtlas *createWithTexture(CCTexture2D *texture, unsigned int capacity);
    bool initWithFile(const char *file, unsigned int capacity);
    // Zero-filled quads for `capacity` (0 is valid), the index pattern and the GL objects.
    bool initWithTexture(CCTexture2D *texture, unsigned int capacity);

    virtual unsigned int getTotalQuads() { return m_uTotalQuads; }
    virtual unsigned int getCapacity() { return m_uCapacity; }
    virtual CCTexture2D *getTexture() { return m_pTexture; }
    // Retains the new texture, releases the old one.
    virtual void setTexture(CCTexture2D *texture);
    // The quad array, for callers that write into it: marks the atlas dirty.
    virtual ccV3F_C4B_T2F_Quad *getQuads();
    // Takes `quads` (from the C allocator, `capacity` entries) as the atlas's own array. Neither marks
    // the atlas dirty nor frees the old array.
    virtual void setQuads(ccV3F_C4B_T2F_Quad *quads) { m_pQuads = quads; }

    // Out-of-range indices and amounts are refused (logged) below, with nothing changed.

    // Copies the quad to `index` (< capacity); the quads in use then reach at least index + 1. Inline: every
    // dirty batched sprite writes its quad through this in every frame.
    void updateQuad(ccV3F_C4B_T2F_Quad *quad, unsigned int index)
    {
        if (!quad || index >= m_uCapacity) {
            refuse("updateQuad", index, 1, m_uCapacity);
            return;
        }
        if (index >= m_uTotalQuads)
            m_uTotalQuads = index + 1;
        m_pQuads[index] = *quad;
        m_bDirty = true;
    }
    // Inserts at `index` (<= quads in use), moving the later quads up one place. Needs a free place.
    void insertQuad(ccV3F_C4B_T2F_Quad *quad, unsigned int index);
    // Moves the quad at `fromIndex` to `newIndex`; the quads between shift toward the vacated place.
    void insertQuadFromIndex(unsigned int fromIndex, unsigned int newIndex);
    void removeQuadAtIndex(unsigned int index);
    void removeQuadsAtIndex(unsigned int index, unsigned int amount);
    // Forgets the quads in use (does not mark dirty).
    void removeAllQuads();
    // Keeps the quads below the new capacity and zero-fills new ones. On failure every block is freed and
    // the atlas is left with capacity 0 and false is returned.
    bool resizeCapacity(unsigned int newCapacity);
    // Counts `amount` more quads as in use (within capacity); does not mark dirty.
    void increaseTotalQuadsWith(unsigned int amount);
    // Moves the block of `amount` quads at `oldIndex` so that it starts at `newIndex`, the quads between
    // shifting to make room.
    void moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex);
    // Moves the quads from `index` to the end of those in use so that they start at `newIndex`
    // (overlap allowed, within capacity); does not mark dirty.
    void moveQuadsFromIndex(unsigned int index, unsigned int newIndex);
    // Zeroes `amount` quads from `index` (within capacity); does not mark dirty.
    void fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount);

    // Every quad in use.
    void drawQuads();
    void drawNumberOfQuads(unsigned int n);
    // Quads start .. start + n - 1 in one call, one count in g_uNumberOfDraws. Nothing at all for n = 0
    // or without a texture. Every quad the draw covers reaches the GPU buffer first.
    void drawNumberOfQuads(unsigned int n, unsigned int start);

    // Whether the client quads differ from the vertex buffer.
    bool isDirty() const { return m_bDirty; }
    // The size of one index in bytes: 2, or 4 for capacities beyond what 16-bit indices reach.
    unsigned int getIndexSize() const { return m_uIndexSize; }

    // The largest capacity that 16-bit indices can address (4 vertices a quad, 65536 vertices).
    static constexpr unsigned int kMaxQuadsWith16BitIndices = 16384;

private:
    CCTextureAtlas(const CCTextureAtlas &) = delete;
    CCTextureAtlas &operator=(const CCTextureAtlas &) = delete;

    // The index width a capacity needs on this GL.
    static unsigned int indexSizeForCapacity(unsigned int capacity);
    // Quads whose indices the index array holds.
    unsigned int indexedQuads() const;
    void setupIndices();
    void setupVBOandVAO();
    void mapBuffers();
    void uploadQuads(unsigned int count);
    void pointAttributes();
    bool refuse(const char *operation, unsigned int index, unsigned int amount, unsigned int limit) const;

    void *m_pIndices; // 16- or 32-bit entries, 6 per quad, from the C allocator
    GLuint m_uVAOname;
    GLuint m_pBuffersVBO[2]; // [0] vertices, [1] indices
    bool m_bDirty;
    unsigned int m_uTotalQuads;
    unsigned int m_uCapacity;
    CCTexture2D *m_pTexture; // retained
    ccV3F_C4B_T2F_Quad *m_pQuads; // from the C allocator
    unsigned int m_uIndexSize;
    // Leading quads the vertex buffer holds as they were when last uploaded.
    unsigned int m_uUploadedQuads;
    bool m_bReportedNoTexture;
};

} // namespace tern2d
