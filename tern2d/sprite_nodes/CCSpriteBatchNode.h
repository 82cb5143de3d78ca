// Draws every sprite below it (children, grandchildren and deeper) with one texture in one draw call. It
// owns a texture atlas with one quad per descendant sprite and keeps the descendants in atlas order, which
// after each sort is the order in which the node tree would draw them. Sprites write their own quads;
// the batch node decides where they go. Main thread only.
#pragma once

#include "base_nodes/CCNode.h"
#include "include/CCProtocols.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCArray;
class CCSprite;
class CCTexture2D;
class CCTextureAtlas;

// Quads a batch node holds before it first grows.
const unsigned int kDefaultSpriteBatchCapacity = 29;

class CCSpriteBatchNode : public CCNode, public CCTextureProtocol
{
public:
    CCSpriteBatchNode();
    // Releases the atlas and the descendants.
    virtual ~CCSpriteBatchNode();

    // Capacity 0 means the default. Never null.
    static CCSpriteBatchNode *createWithTexture(CCTexture2D *texture, unsigned int capacity = kDefaultSpriteBatchCapacity);
    // The image through the texture cache; null (logged) when it cannot be loaded.
    static CCSpriteBatchNode *create(const char *fileImage, unsigned int capacity = kDefaultSpriteBatchCapacity);

    bool initWithTexture(CCTexture2D *texture, unsigned int capacity);
    // False when the image cannot be loaded.
    bool initWithFile(const char *fileImage, unsigned int capacity);
    // An empty texture and the default capacity.
    virtual bool init() override;

    // Retained. The sprites keep a plain pointer to it, so it is meant to be set before sprites join.
    CCTextureAtlas *getTextureAtlas() { return m_pobTextureAtlas; }
    void setTextureAtlas(CCTextureAtlas *textureAtlas);
    // Every batched sprite in atlas order.
    CCArray *getDescendants() { return m_pobDescendants; }

    // Grows the atlas by the batch rule: (capacity + 1) x 4 / 3.
    void increaseAtlasCapacity();
    // Puts a sprite and its subtree at the end of the atlas.
    void appendChild(CCSprite *sprite);
    // Puts a sprite at an atlas index and its subtree in order after it.
    void insertChild(CCSprite *sprite, unsigned int index);
    // Takes the sprite's quad (and its subtree's) out of the atlas; the sprite becomes stand-alone.
    void removeSpriteFromAtlas(CCSprite *sprite);
    // Atlas indices from a walk in draw order, without moving quads; returns the next free index.
    // `parent` is a batched sprite or the batch node itself.
    unsigned int rebuildIndexInOrder(CCNode *parent, unsigned int index);
    unsigned int highestAtlasIndexInChild(CCSprite *sprite);
    unsigned int lowestAtlasIndexInChild(CCSprite *sprite);
    // Where a sprite just added to its parent belongs in the atlas.
    unsigned int atlasIndexForChild(CCSprite *sprite, int z);
    // Asks for a re-sort at the next visit.
    void reorderBatch(bool reorder);
    void removeChildAtIndex(unsigned int index, bool doCleanup);
    // Whether a node and its subtree may join this batch: sprites drawn from the batch node's texture
    // (else logged with `operation`, the caller's name). Batched sprites ask it for their children too.
    bool acceptsChild(CCNode *child, const char *operation);

    // For tile layers: the quad only, at `index`, without joining the descendants or children.
    void insertQuadFromSprite(CCSprite *sprite, unsigned int index);
    // For tile layers: a child and descendant at atlas index `z`, without a quad.
    CCSpriteBatchNode *addSpriteWithoutQuad(CCSprite *child, unsigned int z, int aTag);

    // The atlas's texture.
    virtual CCTexture2D *getTexture() override;
    virtual void setTexture(CCTexture2D *texture) override;
    virtual void setBlendFunc(ccBlendFunc blendFunc) override { m_blendFunc = blendFunc; }
    virtual ccBlendFunc getBlendFunc() override { return m_blendFunc; }

    // Children must be sprites drawn from this batch node's texture; anything else is refused (logged).
    virtual void addChild(CCNode *child, int zOrder, int tag) override;
    using CCNode::addChild;
    virtual void reorderChild(CCNode *child, int zOrder) override;
    virtual void removeChild(CCNode *child, bool cleanup) override;
    using CCNode::removeChild;
    virtual void removeAllChildrenWithCleanup(bool cleanup) override;
    // Sorts the children and moves the quads into draw order, when a reorder is pending.
    virtual void sortAllChildren() override;
    // The descendants' quads in one call; nothing without quads or without a texture.
    virtual void draw() override;
    // Never visits the children one by one: they are all drawn by draw().
    virtual void visit() override;

protected:
    void updateAtlasIndex(CCSprite *sprite, int *curIndex);
    void swap(int oldIndex, int newIndex);
    void updateBlendFunc();

    CCTextureAtlas *m_pobTextureAtlas; // retained
    ccBlendFunc m_blendFunc;
    CCArray *m_pobDescendants; // owned; batched sprites in atlas order

private:
    CCSpriteBatchNode(const CCSpriteBatchNode &) = delete;
    CCSpriteBatchNode &operator=(const CCSpriteBatchNode &) = delete;

    // Grows until `index` fits and a place is free.
    void growFor(unsigned int index);
    // Whether the node has its atlas and sprite list: a node made by its constructor alone (a script's
    // new bitmap-font label before init) has neither, and refuses, logged, what would need them.
    bool isReady(const char *operation) const;
};

} // namespace tern2d
