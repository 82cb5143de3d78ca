/*
 * Keeps particle systems in an array sorted by z beside one texture atlas whose quad ranges follow
 * the same order, and draws the whole atlas with one blend function and shader. Adding, reordering
 * and removing a child each change both the array and the quads, then call updateAllAtlasIndexes()
 * to recompute where every range starts from the array order. Array and atlas must therefore
 * change together, or a system would address quads of its neighbour. A system's link to the batch
 * is set as the last step of adding and cleared on removal, on removing all children and in the
 * destructor.
 */
#include "particle_nodes/CCParticleBatchNode.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "cocoa/CCArray.h"
#include "effects/CCGrid.h"
#include "kazmath/GL/matrix.h"
#include "particle_nodes/CCParticleSystem.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

// The null atlas marks a batch that is not initialised yet: addChild() refuses children, and
// draw() and setTexture() return early while it is null.
CCParticleBatchNode::CCParticleBatchNode()
    : m_pTextureAtlas(nullptr)
    , m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
{
}

CCParticleBatchNode::~CCParticleBatchNode()
{
    // A system that outlives its batch node must not keep pointing at it: it draws on its own again.
    if (m_pChildren) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i)
            systemAt(i)->setBatchNode(nullptr);
    }
    // Released only after the loop, so the atlas still exists while each system is being detached.
    CC_SAFE_RELEASE(m_pTextureAtlas);
}

// `capacity` counts quads, one for each particle, not systems. After a failed init the object is
// deleted directly, since it was never put in the autorelease pool; the destructor copes with the
// atlas and children still being null.
CCParticleBatchNode *CCParticleBatchNode::createWithTexture(CCTexture2D *texture, unsigned int capacity)
{
    CCParticleBatchNode *batch = new CCParticleBatchNode();
    if (batch->initWithTexture(texture, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

CCParticleBatchNode *CCParticleBatchNode::create(const char *imagePath, unsigned int capacity)
{
    CCParticleBatchNode *batch = new CCParticleBatchNode();
    if (batch->initWithFile(imagePath, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

bool CCParticleBatchNode::initWithFile(const char *imagePath, unsigned int capacity)
{
    // A null path never reaches the cache; it ends in the same logged failure as an image that
    // does not load.
    CCTexture2D *texture = imagePath ? CCTextureCache::sharedTextureCache()->addImage(imagePath) : nullptr;
    if (!texture) {
        CCLog("CCParticleBatchNode: no texture from \"%s\"", imagePath ? imagePath : "(null)");
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool CCParticleBatchNode::initWithTexture(CCTexture2D *texture, unsigned int capacity)
{
    // Its children draw with the batch's texture: without one there is nothing to batch.
    if (!texture) {
        CCLog("CCParticleBatchNode: no texture given");
        return false;
    }
    CCTextureAtlas *atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return false;
    }
    // The old atlas is let go only once the new one is ready, so a failed call leaves the node as
    // it was. The reference from `new` passes to the member, hence no extra retain.
    CC_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = atlas;

    if (!m_pChildren) {
        m_pChildren = new CCArray();
        m_pChildren->initWithCapacity(capacity);
    }
    // Not adapted to the texture here: the first child brings its own blend function.
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

// The cast is unchecked. It holds because addChild() lets in nothing but quad particle systems;
// the caller must make sure that the children array exists and `index` is in range.
CCParticleSystem *CCParticleBatchNode::systemAt(unsigned int index)
{
    return static_cast<CCParticleSystem *>(m_pChildren->objectAtIndex(index));
}

// ---- Children ---------------------------------------------------------------------------------------------------

void CCParticleBatchNode::addChild(CCNode *child)
{
    if (!child) {
        CCLog("CCParticleBatchNode::addChild: no child given");
        return;
    }
    addChild(child, child->getZOrder(), child->getTag());
}

void CCParticleBatchNode::addChild(CCNode *child, int zOrder)
{
    if (!child) {
        CCLog("CCParticleBatchNode::addChild: no child given");
        return;
    }
    addChild(child, zOrder, child->getTag());
}

// The other two overloads end here, so these checks guard every way of adding. All refusals come
// before the first change to the children, which leaves array and atlas untouched when a system is
// turned down.
void CCParticleBatchNode::addChild(CCNode *child, int zOrder, int tag)
{
    // Anything else would write its quads over other systems' or draw outside the atlas.
    CCParticleSystemQuad *system = dynamic_cast<CCParticleSystemQuad *>(child);
    if (!system) {
        CCLog("CCParticleBatchNode::addChild: only quad particle systems can be batched");
        return;
    }
    if (system->getParent()) {
        CCLog("CCParticleBatchNode::addChild: the system already has a parent");
        return;
    }
    if (system->getBatchNode()) {
        CCLog("CCParticleBatchNode::addChild: the system belongs to another batch node");
        return;
    }
    if (!m_pTextureAtlas) {
        CCLog("CCParticleBatchNode::addChild: the batch node was not initialised");
        return;
    }
    // Room first: a failed resize must not leave a child whose range lies outside the atlas.
    const unsigned int needed = m_pTextureAtlas->getTotalQuads() + system->getTotalParticles();
    // The atlas grows to exactly what is needed: with 400 quads in use and a capacity of 500, a
    // system of 250 particles resizes it to 650.
    if (needed > m_pTextureAtlas->getCapacity() && !m_pTextureAtlas->resizeCapacity(needed)) {
        CCLog("CCParticleBatchNode::addChild: no memory for %u quads", needed);
        return;
    }

    // Tested before the child goes into the array, as the count would no longer be 0 afterwards.
    // Later children do not change the batch's blend function.
    if (!m_pChildren || m_pChildren->count() == 0)
        setBlendFunc(system->getBlendFunc());

    const unsigned int pos = addChildHelper(system, zOrder, tag);
    unsigned int atlasIndex = 0;
    // The range starts where the previous child's ends. With children of 100 and 50 particles, a
    // system placed at position 1 gets index 0 + 100 = 100; at position 0 it gets 0.
    if (pos != 0) {
        CCParticleSystem *previous = systemAt(pos - 1);
        atlasIndex = previous->getAtlasIndex() + previous->getTotalParticles();
    }
    insertChild(system, atlasIndex);
    // Linked last, when the system's range is reserved and its atlas index is final.
    system->setBatchNode(this);
}

// Touches only the array and the node fields; the caller still has to reserve the quads. In a
// running batch the child's onEnter() is called here, before it has an atlas range or a batch
// node.
unsigned int CCParticleBatchNode::addChildHelper(CCParticleSystem *child, int z, int tag)
{
    if (!m_pChildren) {
        m_pChildren = new CCArray();
        m_pChildren->initWithCapacity(4);
    }
    const unsigned int pos = searchNewPositionInChildrenForZ(z);
    m_pChildren->insertObject(child, pos);
    child->setTag(tag);
    child->_setZOrder(z);
    child->setParent(this);
    if (m_bRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    return pos;
}

// Finds the first child with a greater z, which relies on the array being sorted. For z values 0,
// 1, 1, 2 a new child of z 1 gets position 3, behind its equals; with no greater z it goes to the
// end.
unsigned int CCParticleBatchNode::searchNewPositionInChildrenForZ(int z)
{
    const unsigned int count = m_pChildren ? m_pChildren->count() : 0;
    for (unsigned int i = 0; i < count; ++i) {
        if (static_cast<CCNode *>(m_pChildren->objectAtIndex(i))->getZOrder() > z)
            return i;
    }
    return count;
}

void CCParticleBatchNode::insertChild(CCParticleSystem *system, unsigned int index)
{
    if (!system || !m_pTextureAtlas)
        return;
    system->setAtlasIndex(index);
    const unsigned int amount = system->getTotalParticles();
    const unsigned int totalQuads = m_pTextureAtlas->getTotalQuads();

    // addChild() has already made room, so this branch serves direct callers. The old total equals
    // `newCapacity - amount`, so the fill covers just the newly reserved quads.
    if (totalQuads + amount > m_pTextureAtlas->getCapacity()) {
        const unsigned int newCapacity = totalQuads + amount;
        if (!m_pTextureAtlas->resizeCapacity(newCapacity)) {
            CCLog("CCParticleBatchNode::insertChild: no memory for %u quads", newCapacity);
            return;
        }
        m_pTextureAtlas->fillWithEmptyQuadsFromIndex(newCapacity - amount, amount);
    }
    // Make room: the quads from `index` to the end move up by the system's range.
    if (index + amount != m_pTextureAtlas->getTotalQuads())
        m_pTextureAtlas->moveQuadsFromIndex(index, index + amount);
    m_pTextureAtlas->increaseTotalQuadsWith(amount);
    updateAllAtlasIndexes();
}

// Start indexes are running sums of the particle totals: systems of 100, 50 and 30 particles get
// 0, 100 and 150. Only the numbers change here; moving the quads to match is up to the caller.
void CCParticleBatchNode::updateAllAtlasIndexes()
{
    if (!m_pChildren)
        return;
    unsigned int index = 0;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCParticleSystem *system = systemAt(i);
        system->setAtlasIndex(index);
        index += system->getTotalParticles();
    }
}

// Gives the child's present position and the one it should have for `z`, the latter counted as if
// the child had already been taken out. Example: with z values 0, 1, 2, moving the first child to
// z 1 finds the greater z at 2, less one for the gap it leaves, so it goes from 0 to 1. Moving the
// last child to z 0 finds position 1 before meeting the child, so nothing is subtracted.
void CCParticleBatchNode::getCurrentIndex(unsigned int *oldIndex, unsigned int *newIndex, CCNode *child, int z)
{
    bool foundCurrent = false;
    bool foundNew = false;
    const unsigned int count = m_pChildren->count();
    unsigned int minusOne = 0;
    *oldIndex = 0;
    *newIndex = 0;
    for (unsigned int i = 0; i < count; ++i) {
        CCNode *node = static_cast<CCNode *>(m_pChildren->objectAtIndex(i));
        if (node->getZOrder() > z && !foundNew) {
            *newIndex = i;
            foundNew = true;
            if (foundCurrent && foundNew)
                break;
        }
        if (node == child) {
            *oldIndex = i;
            foundCurrent = true;
            // The child leaves its place before it is inserted again.
            if (!foundNew)
                minusOne = 1;
            if (foundCurrent && foundNew)
                break;
        }
    }
    if (!foundNew)
        *newIndex = count;
    *newIndex -= minusOne;
}

void CCParticleBatchNode::reorderChild(CCNode *child, int zOrder)
{
    if (!child || child->getParent() != this || !m_pChildren || !m_pChildren->containsObject(child)) {
        CCLog("CCParticleBatchNode::reorderChild: the node is not a child of this batch node");
        return;
    }
    // An unchanged z keeps the child's place among its equals instead of sending it behind them.
    if (zOrder == child->getZOrder())
        return;
    CCParticleSystem *system = static_cast<CCParticleSystem *>(child);

    if (m_pChildren->count() > 1) {
        unsigned int oldIndex = 0;
        unsigned int newIndex = 0;
        getCurrentIndex(&oldIndex, &newIndex, child, zOrder);
        if (oldIndex != newIndex) {
            // Removing the system from the array drops the array's reference; this one keeps it
            // alive until it is inserted again.
            system->retain();
            m_pChildren->removeObjectAtIndex(oldIndex);
            m_pChildren->insertObject(system, newIndex);
            system->release();

            // Only the array has changed so far, so the system still holds its old start index; it
            // must be read before the renumbering overwrites it. Example: moving a system of 100
            // particles behind one of 50 reads 0 here and 50 afterwards, and its 100 quads move
            // from 0 to 50.
            const unsigned int oldAtlasIndex = system->getAtlasIndex();
            updateAllAtlasIndexes();
            const unsigned int newAtlasIndex = system->getAtlasIndex();
            m_pTextureAtlas->moveQuadsFromIndex(oldAtlasIndex, system->getTotalParticles(), newAtlasIndex);
            system->updateWithNoTime();
        }
    }
    // Set even when the position stays the same, because later insertions compare against this
    // value.
    system->_setZOrder(zOrder);
}

void CCParticleBatchNode::removeChild(CCNode *child, bool cleanup)
{
    if (!child || !m_pChildren || !m_pChildren->containsObject(child))
        return;
    CCParticleSystem *system = static_cast<CCParticleSystem *>(child);
    // The system is still needed for its atlas range after the base class has dropped it from the
    // array, which may have held the last reference.
    system->retain();
    CCNode::removeChild(system, cleanup);

    // The system's index is still the one from before the removal, so it names the range to cut
    // out. Renumbering must wait until this is done.
    m_pTextureAtlas->removeQuadsAtIndex(system->getAtlasIndex(), system->getTotalParticles());
    // The freed range at the end of the atlas is collapsed, so no stale particle lingers there.
    m_pTextureAtlas->fillWithEmptyQuadsFromIndex(m_pTextureAtlas->getTotalQuads(), system->getTotalParticles());
    system->setBatchNode(nullptr);
    updateAllAtlasIndexes();
    system->release();
}

void CCParticleBatchNode::removeChildAtIndex(unsigned int index, bool cleanup)
{
    if (!m_pChildren || index >= m_pChildren->count()) {
        CCLog("CCParticleBatchNode::removeChildAtIndex: no child at %u", index);
        return;
    }
    // Goes through removeChild() so that the child's quads leave the atlas along with it.
    removeChild(static_cast<CCNode *>(m_pChildren->objectAtIndex(index)), cleanup);
}

void CCParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Detached first, while the array still holds the systems; after the base call they may be
    // gone.
    if (m_pChildren) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i)
            systemAt(i)->setBatchNode(nullptr);
    }
    CCNode::removeAllChildrenWithCleanup(cleanup);
    if (m_pTextureAtlas)
        m_pTextureAtlas->removeAllQuads();
}

// Checked against the capacity, not the quads in use, so a reserved slot beyond the current total
// is accepted too. All four corners collapse to x = y = 0, which leaves no area to fill; depth,
// colours and texture coordinates stay.
void CCParticleBatchNode::disableParticle(unsigned int particleIndex)
{
    if (!m_pTextureAtlas || particleIndex >= m_pTextureAtlas->getCapacity())
        return;
    ccV3F_C4B_T2F_Quad &quad = m_pTextureAtlas->getQuads()[particleIndex];
    quad.br.vertices.x = quad.br.vertices.y = 0;
    quad.tr.vertices.x = quad.tr.vertices.y = 0;
    quad.tl.vertices.x = quad.tl.vertices.y = 0;
    quad.bl.vertices.x = quad.bl.vertices.y = 0;
}

// ---- Drawing ----------------------------------------------------------------------------------------------------

void CCParticleBatchNode::visit()
{
    // Returns before the matrix push, so push and pop stay balanced for a hidden node.
    if (!m_bVisible)
        return;
    kmGLPushMatrix();
    CCGridBase *grid = m_pGrid && m_pGrid->isActive() ? m_pGrid : nullptr;
    if (grid) {
        // Held across the drawing, so that afterDraw() reaches the same grid that beforeDraw() was
        // called on even if the node's grid is replaced meanwhile.
        grid->retain();
        grid->beforeDraw();
        transformAncestors();
    }
    transform();
    draw();
    if (grid) {
        grid->afterDraw(this);
        grid->release();
    }
    kmGLPopMatrix();
}

void CCParticleBatchNode::draw()
{
    if (!m_pTextureAtlas || m_pTextureAtlas->getTotalQuads() == 0 || !m_pShaderProgram)
        return;
    ccGLEnable(m_eGLServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    // One blend function covers the whole atlas; a child's own setting is not consulted here.
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    m_pTextureAtlas->drawQuads();
}

// ---- Texture ----------------------------------------------------------------------------------------------------

CCTexture2D *CCParticleBatchNode::getTexture()
{
    return m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr;
}

void CCParticleBatchNode::setTexture(CCTexture2D *texture)
{
    if (!m_pTextureAtlas)
        return;
    m_pTextureAtlas->setTexture(texture);
    // Only the exact default pair is adapted; a blend function chosen by the caller or taken from
    // the first child stays if it differs from that pair.
    if (texture && !texture->hasPremultipliedAlpha() && m_tBlendFunc.src == GL_ONE &&
        m_tBlendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

void CCParticleBatchNode::setTextureAtlas(CCTextureAtlas *atlas)
{
    // Retained: the batch node releases its atlas when it goes, so a borrowed one would be released once
    // too often.
    CC_SAFE_RETAIN(atlas);
    // Released after the retain above, so passing the atlas already in use cannot destroy it.
    CC_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = atlas;
}

} // namespace tern2d
