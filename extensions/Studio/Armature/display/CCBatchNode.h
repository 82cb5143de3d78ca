// A node whose armature children share one texture atlas per texture: their skins write into its
// atlases and it draws each atlas once per run of armatures that use it.
#pragma once

#include "base_nodes/CCNode.h"
#include "cocoa/CCDictionary.h"

namespace tern2d {
class CCTexture2D;
class CCTextureAtlas;
namespace extension {

class CCBatchNode : public CCNode
{
public:
    static CCBatchNode *create();

    ~CCBatchNode() override;

    bool init() override;
    using CCNode::addChild;
    void addChild(CCNode *child, int zOrder, int tag) override;
    using CCNode::removeChild;
    void removeChild(CCNode *child, bool cleanup) override;
    void visit() override;
    void draw() override;

    // The atlas of the texture's GL name, made with capacity 4 on first use.
    virtual CCTextureAtlas *getTexureAtlasWithTexture(CCTexture2D *texture);

private:
    CCTextureAtlas *m_pAtlas = nullptr;               // the one being filled; not retained
    CCDictionary *m_pTextureAtlasDic = nullptr;       // CCTextureAtlas by GL name, retained
};

} // namespace extension
} // namespace tern2d
