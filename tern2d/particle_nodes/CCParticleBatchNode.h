// Draws several quad particle systems that share one texture from one texture atlas with a single call.
// Its children are exactly those systems, ordered by z order; child k owns the contiguous atlas range
// [atlasIndex, atlasIndex + totalParticles). Children are never visited. Main (GL) thread only.
#pragma once

#include "base_nodes/CCNode.h"
#include "include/CCProtocols.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCParticleSystem;
class CCTexture2D;
class CCTextureAtlas;

class CCParticleBatchNode : public CCNode, public CCTextureProtocol
{
public:
    // The capacity the script API uses when none is given.
    static constexpr unsigned int kDefaultCapacity = 500;

    CCParticleBatchNode();
    virtual ~CCParticleBatchNode();

    // Null without a texture.
    static CCParticleBatchNode *createWithTexture(CCTexture2D *texture, unsigned int capacity = kDefaultCapacity);
    // The texture cache's image at `imagePath`; null when it cannot be loaded.
    static CCParticleBatchNode *create(const char *imagePath, unsigned int capacity = kDefaultCapacity);
    bool initWithTexture(CCTexture2D *texture, unsigned int capacity);
    bool initWithFile(const char *imagePath, unsigned int capacity);

    // Only quad particle systems without a parent are taken (others are refused, logged). A child goes
    // after the children of equal z; the first child gives the batch its blend function.
    virtual void addChild(CCNode *child);
    virtual void addChild(CCNode *child, int zOrder);
    virtual void addChild(CCNode *child, int zOrder, int tag);
    // Moves the child's quads with it in the atlas.
    virtual void reorderChild(CCNode *child, int zOrder);
    // The child's quads leave the atlas; it draws on its own again.
    virtual void removeChild(CCNode *child, bool cleanup);
    void removeChildAtIndex(unsigned int index, bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // Reserves the system's range at `index` of the atlas (growing it when needed) and renumbers the ranges.
    void insertChild(CCParticleSystem *system, unsigned int index);
    // Collapses atlas quad `index` to a zero-area quad.
    void disableParticle(unsigned int particleIndex);

    virtual void draw();
    virtual void visit();

    // --- Virtual slots -----------------------------------------------------------------------------------------
    virtual CCTexture2D *getTexture();
    // A texture without premultiplied alpha turns the default blend into {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}.
    virtual void setTexture(CCTexture2D *texture);
    virtual void setBlendFunc(ccBlendFunc blendFunc) { m_tBlendFunc = blendFunc; }
    virtual ccBlendFunc getBlendFunc() { return m_tBlendFunc; }
    virtual CCTextureAtlas *getTextureAtlas() { return m_pTextureAtlas; }
    // Retains the new atlas and releases the old one.
    virtual void setTextureAtlas(CCTextureAtlas *atlas);

private:
    CCParticleBatchNode(const CCParticleBatchNode &) = delete;
    CCParticleBatchNode &operator=(const CCParticleBatchNode &) = delete;

    // Inserts the child into the children array after its equals in z; returns its position.
    unsigned int addChildHelper(CCParticleSystem *child, int z, int tag);
    unsigned int searchNewPositionInChildrenForZ(int z);
    void getCurrentIndex(unsigned int *oldIndex, unsigned int *newIndex, CCNode *child, int z);
    void updateAllAtlasIndexes();
    CCParticleSystem *systemAt(unsigned int index);

    CCTextureAtlas *m_pTextureAtlas; // owned
    ccBlendFunc m_tBlendFunc;
};

} // namespace tern2d
