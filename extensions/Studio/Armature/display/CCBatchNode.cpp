#include "Studio/Armature/display/CCBatchNode.h"

#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/display/CCSkin.h"
#include "effects/CCGrid.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

namespace tern2d {
namespace extension {

namespace {

// Points every skin of the armature's bones at the atlas `atlasFor` gives for its texture.
template <class AtlasFor> void repointSkins(CCArmature *armature, AtlasFor atlasFor)
{
    CCDICT_FOREACH(armature->getBoneDic(), element)
    {
        CCBone *bone = static_cast<CCBone *>(element->getObject());
        for (CCObject *object : *bone->getDisplayManager()->getDecorativeDisplayList()) {
            if (CCSkin *skin = dynamic_cast<CCSkin *>(static_cast<CCDecorativeDisplay *>(object)->getDisplay())) {
                skin->setTextureAtlas(atlasFor(skin->getTexture()));
                // Batched quads are in the batch node's space, others in the armature's: place the skin
                // in its new space now rather than when the armature next moves.
                skin->updateArmatureTransform();
            }
        }
    }
}

} // namespace

CCBatchNode *CCBatchNode::create()
{
    CCBatchNode *batchNode = new CCBatchNode();
    if (batchNode->init()) {
        batchNode->autorelease();
        return batchNode;
    }
    delete batchNode;
    return nullptr;
}

CCBatchNode::~CCBatchNode()
{
    // Armatures that outlive this node (held elsewhere) must not keep its atlases: they go back to their own.
    if (m_pChildren) {
        for (CCObject *object : *m_pChildren) {
            if (CCArmature *armature = dynamic_cast<CCArmature *>(object)) {
                if (armature->getBatchNode() == this) {
                    armature->setBatchNode(nullptr);
                    repointSkins(armature, [armature](CCTexture2D *texture) {
                        return armature->getTexureAtlasWithTexture(texture);
                    });
                }
            }
        }
    }
    CC_SAFE_RELEASE(m_pTextureAtlasDic);
}

bool CCBatchNode::init()
{
    const bool ok = CCNode::init();
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    CC_SAFE_RELEASE(m_pTextureAtlasDic);
    m_pTextureAtlasDic = new CCDictionary();
    return ok;
}

void CCBatchNode::addChild(CCNode *child, int zOrder, int tag)
{
    CCNode::addChild(child, zOrder, tag);
    CCArmature *armature = dynamic_cast<CCArmature *>(child);
    if (armature && armature->getParent() == this) {
        armature->setBatchNode(this);
        repointSkins(armature, [this](CCTexture2D *texture) { return getTexureAtlasWithTexture(texture); });
    }
}

void CCBatchNode::removeChild(CCNode *child, bool cleanup)
{
    CCArmature *armature = dynamic_cast<CCArmature *>(child);
    if (armature && armature->getParent() == this) {
        armature->setBatchNode(nullptr);
        repointSkins(armature,
                     [armature](CCTexture2D *texture) { return armature->getTexureAtlasWithTexture(texture); });
    }
    CCNode::removeChild(child, cleanup);
}

void CCBatchNode::visit()
{
    if (!m_bVisible) {
        return;
    }
    kmGLPushMatrix();
    CCGridBase *grid = m_pGrid && m_pGrid->isActive() ? m_pGrid : nullptr;
    if (grid) {
        grid->beforeDraw();
    }
    transform();
    sortAllChildren();
    draw();
    m_uOrderOfArrival = 0;
    if (grid) {
        grid->afterDraw(this);
    }
    kmGLPopMatrix();
}

void CCBatchNode::draw()
{
    ccGLEnable(m_eGLServerState);
    if (m_pShaderProgram) {
        m_pShaderProgram->use();
        m_pShaderProgram->setUniformsForBuiltins();
    }
    if (!m_pChildren) {
        return;
    }
    for (CCObject *object : *m_pChildren) {
        CCNode *child = static_cast<CCNode *>(object);
        CCArmature *armature = dynamic_cast<CCArmature *>(child);
        if (!armature) {
            child->visit();
            continue;
        }
        // The armature continues the run: it flushes the pending quads itself when its first skin uses
        // another atlas, so an atlas left over from its last frame never costs a draw.
        armature->setTextureAtlas(m_pAtlas);
        armature->visit();
        m_pAtlas = armature->getTextureAtlas();
    }
    if (m_pAtlas) {
        m_pAtlas->drawQuads();
        m_pAtlas->removeAllQuads();
    }
}

CCTextureAtlas *CCBatchNode::getTexureAtlasWithTexture(CCTexture2D *texture)
{
    if (!texture) {
        return nullptr;
    }
    const long key = static_cast<long>(texture->getName());
    CCTextureAtlas *atlas = static_cast<CCTextureAtlas *>(m_pTextureAtlasDic->objectForKey(key));
    if (!atlas) {
        atlas = CCTextureAtlas::createWithTexture(texture, 4);
        if (atlas) {
            m_pTextureAtlasDic->setObject(atlas, key);
        }
    }
    return atlas;
}

} // namespace extension
} // namespace tern2d
