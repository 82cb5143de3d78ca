/*
 * Draws a tree of sprites that share one texture through a single texture atlas. A sprite that
 * joins by addChild gets an entry in m_pobDescendants, a quad in the atlas and an atlas index, and
 * these have to name the same place. New sprites go to the end and raise the reorder flag; the
 * next visit sorts the child lists, moves the quads into draw order, lets dirty sprites rewrite
 * their quads and then draws the atlas. Tile layers take a second path, through the last two
 * methods, which registers quads and sprites separately and keeps the indices the caller chose.
 */
#include "sprite_nodes/CCSpriteBatchNode.h"

#include "cocoa/CCArray.h"
#include "effects/CCGrid.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSprite.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

namespace {

// The cast is unchecked, so the array may hold nothing but sprites, and the caller keeps the index
// in range.
CCSprite *spriteAt(CCArray *array, unsigned int index) { return static_cast<CCSprite *>(array->objectAtIndex(index)); }

// A node can have no child array at all, which counts as zero children.
unsigned int childCount(CCNode *node)
{
    CCArray *children = node->getChildren();
    return children ? children->count() : 0;
}

} // namespace

// Leaves the atlas and the descendant list null. Until an init method has created them, operations
// guarded by isReady() only log and return.
CCSpriteBatchNode::CCSpriteBatchNode()
    : m_pobTextureAtlas(nullptr)
    , m_blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
    , m_pobDescendants(nullptr)
{
}

CCSpriteBatchNode::~CCSpriteBatchNode()
{
    // A sprite that outlives its batch node (retained elsewhere) must not keep writing into the atlas.
    if (m_pobDescendants) {
        // The list holds nested sprites as well as direct children, so one flat loop reaches the
        // whole subtree.
        for (CCObject *object : *m_pobDescendants)
            static_cast<CCSprite *>(object)->setBatchNode(nullptr);
    }
    CC_SAFE_RELEASE(m_pobTextureAtlas);
    CC_SAFE_RELEASE(m_pobDescendants);
}

// ---- Creation -----------------------------------------------------------------------------------------------

CCSpriteBatchNode *CCSpriteBatchNode::createWithTexture(CCTexture2D *texture, unsigned int capacity)
{
    CCSpriteBatchNode *batchNode = new CCSpriteBatchNode();
    // initWithTexture has a single path and it returns true, so the result has nothing to tell. A
    // null texture still gives a batch node, and draw() skips it.
    batchNode->initWithTexture(texture, capacity);
    batchNode->autorelease();
    return batchNode;
}

CCSpriteBatchNode *CCSpriteBatchNode::create(const char *fileImage, unsigned int capacity)
{
    // A batch node whose image is missing could only ever draw nothing: the caller learns of it at once.
    CCSpriteBatchNode *batchNode = new CCSpriteBatchNode();
    if (!batchNode->initWithFile(fileImage, capacity)) {
        CCLog("CCSpriteBatchNode::create: cannot load the image \"%s\"", fileImage ? fileImage : "(null)");
        // Not autoreleased yet, so this function is still the sole owner and deletes it directly.
        delete batchNode;
        return nullptr;
    }
    batchNode->autorelease();
    return batchNode;
}

bool CCSpriteBatchNode::initWithFile(const char *fileImage, unsigned int capacity)
{
    // A null name never reaches the cache; it counts as an image that could not be loaded. On
    // failure initWithTexture is not called, so the atlas and the lists are not created.
    CCTexture2D *texture = fileImage ? CCTextureCache::sharedTextureCache()->addImage(fileImage) : nullptr;
    return texture && initWithTexture(texture, capacity);
}

bool CCSpriteBatchNode::init()
{
    // An empty texture with no image data. draw() recognises it by its texture name 0 and draws
    // nothing.
    CCTexture2D *texture = new CCTexture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool CCSpriteBatchNode::initWithTexture(CCTexture2D *texture, unsigned int capacity)
{
    // Zero asks for the default capacity, which sizes the atlas and both arrays alike.
    if (capacity == 0)
        capacity = kDefaultSpriteBatchCapacity;
    m_blendFunc.src = GL_ONE;
    m_blendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;

    CC_SAFE_RELEASE(m_pobTextureAtlas);
    m_pobTextureAtlas = new CCTextureAtlas();
    m_pobTextureAtlas->initWithTexture(texture, capacity);

    // Reads the texture through the atlas, so it has to come after the atlas is created. It may
    // replace the premultiplied factors set above.
    updateBlendFunc();

    CC_SAFE_RELEASE(m_pChildren);
    m_pChildren = new CCArray();
    m_pChildren->initWithCapacity(capacity);
    CC_SAFE_RELEASE(m_pobDescendants);
    m_pobDescendants = new CCArray();
    m_pobDescendants->initWithCapacity(capacity);

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

// Tests both members because one can exist without the other: setTextureAtlas accepts an atlas
// before initWithTexture has made the descendant list.
bool CCSpriteBatchNode::isReady(const char *operation) const
{
    if (m_pobTextureAtlas && m_pobDescendants)
        return true;
    CCLog("%s: the batch node has not been initialised", operation);
    return false;
}

// ---- Texture and atlas ----------------------------------------------------------------------------------------

CCTexture2D *CCSpriteBatchNode::getTexture()
{
    // The batch node keeps no texture pointer of its own; the atlas holds it.
    return m_pobTextureAtlas ? m_pobTextureAtlas->getTexture() : nullptr;
}

void CCSpriteBatchNode::setTexture(CCTexture2D *texture)
{
    if (!isReady("CCSpriteBatchNode::setTexture"))
        return;
    m_pobTextureAtlas->setTexture(texture);
    updateBlendFunc();
}

// Only ever switches to the straight-alpha factors: a later premultiplied texture keeps them.
void CCSpriteBatchNode::updateBlendFunc()
{
    CCTexture2D *texture = getTexture();
    // With no texture there is no alpha format to go by, and the factors stay as they are.
    if (texture && !texture->hasPremultipliedAlpha()) {
        m_blendFunc.src = GL_SRC_ALPHA;
        m_blendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

void CCSpriteBatchNode::setTextureAtlas(CCTextureAtlas *textureAtlas)
{
    // Null is ignored, so this call cannot take the atlas away from an initialised batch node.
    if (textureAtlas == m_pobTextureAtlas || !textureAtlas)
        return;
    textureAtlas->retain();
    // The sprites hold a plain pointer to the atlas: they follow, rather than keep the released one.
    if (m_pobDescendants) {
        for (CCObject *object : *m_pobDescendants)
            static_cast<CCSprite *>(object)->setTextureAtlas(textureAtlas);
    }
    CC_SAFE_RELEASE(m_pobTextureAtlas);
    m_pobTextureAtlas = textureAtlas;
}

void CCSpriteBatchNode::increaseAtlasCapacity()
{
    if (!isReady("CCSpriteBatchNode::increaseAtlasCapacity"))
        return;
    // Grows by about a third: 29 quads become 30 * 4 / 3 = 40. The added one keeps small atlases
    // growing under integer division: 0, 1 and 2 become 1, 2 and 4, where without it each would
    // stay at its old size.
    const unsigned int quantity = (m_pobTextureAtlas->getCapacity() + 1) * 4 / 3;
    if (!m_pobTextureAtlas->resizeCapacity(quantity))
        CCLog("CCSpriteBatchNode: out of memory growing the atlas to %u quads", quantity);
}

// Makes `index` a valid place and leaves at least one place free. With capacity 29 and index 50 it
// grows twice, to 40 and then 54. The loop also ends when a resize brings no gain, since it would
// otherwise never finish.
void CCSpriteBatchNode::growFor(unsigned int index)
{
    while (index >= m_pobTextureAtlas->getCapacity() ||
           m_pobTextureAtlas->getTotalQuads() == m_pobTextureAtlas->getCapacity()) {
        const unsigned int before = m_pobTextureAtlas->getCapacity();
        increaseAtlasCapacity();
        if (m_pobTextureAtlas->getCapacity() <= before)
            return; // out of memory: the atlas refuses the insertion that follows
    }
}

// ---- Children ----------------------------------------------------------------------------------------------

bool CCSpriteBatchNode::acceptsChild(CCNode *child, const char *operation)
{
    if (!child)
        return true; // the node's own operation refuses it
    CCSprite *sprite = dynamic_cast<CCSprite *>(child);
    if (!sprite) {
        CCLog("%s: only sprites can join a batch node", operation);
        return false;
    }
    // The batch draws every quad with its own texture; a sprite cut from another would show garbage.
    CCTexture2D *mine = getTexture();
    CCTexture2D *theirs = sprite->getTexture();
    // Compares the GL texture names, not the pointers, so two texture objects with the same name
    // match. A missing texture on either side is refused.
    if (!mine || !theirs || mine->getName() != theirs->getName()) {
        CCLog("%s: the sprite does not use the batch node's texture", operation);
        return false;
    }
    // The sprite's subtree joins too, so it has to meet the same terms.
    if (CCArray *children = sprite->getChildren()) {
        for (CCObject *object : *children) {
            // One unsuitable node anywhere below refuses the whole subtree. The check runs before
            // addChild changes anything, so a refusal leaves no half-joined sprites.
            if (!acceptsChild(static_cast<CCNode *>(object), operation))
                return false;
        }
    }
    return true;
}

void CCSpriteBatchNode::addChild(CCNode *child, int zOrder, int tag)
{
    if (!acceptsChild(child, "CCSpriteBatchNode::addChild"))
        return;
    CCNode::addChild(child, zOrder, tag);
    // The sprite gets a quad only once the base class has made this node its parent. acceptsChild
    // has already established that the child is a sprite.
    if (child && child->getParent() == this)
        appendChild(static_cast<CCSprite *>(child));
}

void CCSpriteBatchNode::reorderChild(CCNode *child, int zOrder)
{
    // An unchanged z order needs no new sort. Null is passed on to the base class.
    if (child && zOrder == child->getZOrder())
        return;
    CCNode::reorderChild(child, zOrder);
}

void CCSpriteBatchNode::removeChild(CCNode *child, bool cleanup)
{
    if (!child || child->getParent() != this)
        return;
    // Comes before the base class call, which may drop the last reference to the child.
    removeSpriteFromAtlas(static_cast<CCSprite *>(child));
    CCNode::removeChild(child, cleanup);
}

void CCSpriteBatchNode::removeChildAtIndex(unsigned int index, bool doCleanup)
{
    // `index` is a position in the child list, not an atlas index; the two differ as soon as an
    // earlier child has children of its own.
    if (!m_pChildren || index >= m_pChildren->count())
        return;
    removeChild(static_cast<CCNode *>(m_pChildren->objectAtIndex(index)), doCleanup);
}

void CCSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!isReady("CCSpriteBatchNode::removeAllChildrenWithCleanup"))
        return;
    // Detaches nested sprites too, and does so while the list still holds them. Sprites retained
    // elsewhere then no longer refer to this node or its atlas when the list and the quads are
    // cleared.
    for (CCObject *object : *m_pobDescendants)
        static_cast<CCSprite *>(object)->setBatchNode(nullptr);
    CCNode::removeAllChildrenWithCleanup(cleanup);
    m_pobDescendants->removeAllObjects();
    m_pobTextureAtlas->removeAllQuads();
}

void CCSpriteBatchNode::reorderBatch(bool reorder)
{
    // True makes the next sortAllChildren() renumber the sprites; false keeps the present order
    // until something raises the flag again.
    m_bReorderChildDirty = reorder;
}

// ---- Atlas bookkeeping ---------------------------------------------------------------------------------------

void CCSpriteBatchNode::appendChild(CCSprite *sprite)
{
    if (!isReady("CCSpriteBatchNode::appendChild"))
        return;
    if (!sprite) {
        CCLog("CCSpriteBatchNode::appendChild: the sprite is null");
        return;
    }
    // The sprite goes to the end whatever its z order; this flag makes the next visit move it to
    // its place in draw order.
    m_bReorderChildDirty = true;
    sprite->setBatchNode(this);
    // The quad was computed for a sprite outside the batch. Marking it dirty has updateTransform()
    // recompute it relative to this node before it is drawn.
    sprite->setDirty(true);

    if (m_pobTextureAtlas->getTotalQuads() == m_pobTextureAtlas->getCapacity())
        increaseAtlasCapacity();

    m_pobDescendants->addObject(sprite);
    // The list position is also the atlas index: with five sprites batched, the new one becomes
    // entry 5 and quad 5.
    const unsigned int index = m_pobDescendants->count() - 1;
    sprite->setAtlasIndex(index);
    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);

    // Only sprites have a quad; a script may have given the sprite other children.
    if (CCArray *children = sprite->getChildren()) {
        // Each child goes through the same steps, including the capacity check. Children land
        // behind their parent even with a negative z order, which the pending sort corrects.
        for (CCObject *object : *children) {
            if (CCSprite *child = dynamic_cast<CCSprite *>(object))
                appendChild(child);
        }
    }
}

// Puts a sprite at a chosen place instead of the end. It does not raise the reorder flag, so the
// caller has to pass an index that already fits the draw order.
void CCSpriteBatchNode::insertChild(CCSprite *sprite, unsigned int index)
{
    if (!isReady("CCSpriteBatchNode::insertChild"))
        return;
    if (!sprite) {
        CCLog("CCSpriteBatchNode::insertChild: the sprite is null");
        return;
    }
    // An index equal to the count is allowed and appends.
    if (index > m_pobDescendants->count()) {
        CCLog("CCSpriteBatchNode::insertChild: index %u is beyond the %u batched sprites", index,
              m_pobDescendants->count());
        return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);

    if (m_pobTextureAtlas->getTotalQuads() == m_pobTextureAtlas->getCapacity())
        increaseAtlasCapacity();

    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);
    m_pobDescendants->insertObject(sprite, index);
    // Later sprites move up by one: inserting at 2 among five turns indices 2, 3 and 4 into 3, 4
    // and 5. Adding one, rather than assigning `i`, keeps the gaps that tile layers leave between
    // indices.
    for (unsigned int i = index + 1; i < m_pobDescendants->count(); ++i) {
        CCSprite *later = spriteAt(m_pobDescendants, i);
        later->setAtlasIndex(later->getAtlasIndex() + 1);
    }

    if (CCArray *children = sprite->getChildren()) {
        // List order matters here: atlasIndexForChild works from the previous brother's index, so
        // that brother has to be in place already.
        for (CCObject *object : *children) {
            if (CCSprite *child = dynamic_cast<CCSprite *>(object))
                insertChild(child, atlasIndexForChild(child, child->getZOrder()));
        }
    }
}

void CCSpriteBatchNode::removeSpriteFromAtlas(CCSprite *sprite)
{
    if (!isReady("CCSpriteBatchNode::removeSpriteFromAtlas"))
        return;
    if (!sprite)
        return;
    // Kept alive while its subtree is taken out, whoever else lets go of it meanwhile.
    sprite->retain();
    // A sprite without a quad has index 0xFFFFFFFF, which fails this test. The index must be read
    // before setBatchNode(nullptr) below resets it.
    if (sprite->getAtlasIndex() < m_pobTextureAtlas->getTotalQuads())
        m_pobTextureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    sprite->setBatchNode(nullptr);

    // Searched for rather than taken from the atlas index, because in a tile layer the list
    // position and the atlas index can differ.
    const unsigned int position = m_pobDescendants->indexOfObject(sprite);
    if (position != CC_INVALID_INDEX) {
        m_pobDescendants->removeObjectAtIndex(position);
        // Closes the gap in the numbering: after entry 1 of four is removed, indices 2 and 3
        // become 1 and 2.
        for (unsigned int i = position; i < m_pobDescendants->count(); ++i) {
            CCSprite *later = spriteAt(m_pobDescendants, i);
            later->setAtlasIndex(later->getAtlasIndex() - 1);
        }
    }

    // The children stay attached to the sprite as nodes; only their place in the batch is given
    // up.
    if (CCArray *children = sprite->getChildren()) {
        for (CCObject *object : *children) {
            if (CCSprite *child = dynamic_cast<CCSprite *>(object))
                removeSpriteFromAtlas(child);
        }
    }
    sprite->release();
}

// Numbers a subtree in draw order and returns the next free index: children with negative z order,
// the parent, then the rest. Starting at 4, a sprite with children at z -1 and 2 gives 4 to the
// first child, 5 to itself, 6 to the second, and returns 7. Only the indices change; quads and the
// descendant list stay where they are.
unsigned int CCSpriteBatchNode::rebuildIndexInOrder(CCNode *parent, unsigned int index)
{
    // Scripts reach this with any sprite: nodes that are not sprites hold no atlas index and are passed by.
    if (!parent)
        return index;
    CCArray *children = parent->getChildren();
    if (children) {
        for (CCObject *object : *children) {
            CCSprite *child = dynamic_cast<CCSprite *>(object);
            if (child && child->getZOrder() < 0)
                index = rebuildIndexInOrder(child, index);
        }
    }
    // The batch node can be the root of the walk but has no quad, so it uses up no index.
    if (parent != this) {
        if (CCSprite *sprite = dynamic_cast<CCSprite *>(parent)) {
            sprite->setAtlasIndex(index);
            ++index;
        }
    }
    if (children) {
        for (CCObject *object : *children) {
            CCSprite *child = dynamic_cast<CCSprite *>(object);
            if (child && child->getZOrder() >= 0)
                index = rebuildIndexInOrder(child, index);
        }
    }
    return index;
}

// Follows the last child downwards until a sprite has no children or its last child is not a
// sprite, and returns the index found there. It trusts the order of the child lists and does not
// compare indices.
unsigned int CCSpriteBatchNode::highestAtlasIndexInChild(CCSprite *sprite)
{
    if (!sprite)
        return 0;
    while (childCount(sprite) > 0) {
        CCSprite *last = dynamic_cast<CCSprite *>(sprite->getChildren()->lastObject());
        if (!last)
            break;
        sprite = last;
    }
    return sprite->getAtlasIndex();
}

// The same descent along the first children. A sprite without children returns its own index.
unsigned int CCSpriteBatchNode::lowestAtlasIndexInChild(CCSprite *sprite)
{
    if (!sprite)
        return 0;
    while (childCount(sprite) > 0) {
        CCSprite *first = dynamic_cast<CCSprite *>(sprite->getChildren()->objectAtIndex(0));
        if (!first)
            break;
        sprite = first;
    }
    return sprite->getAtlasIndex();
}

// Finds the place a sprite's quad should take from its position among its brothers. It needs the
// previous brother and the parent to have valid atlas indices already.
unsigned int CCSpriteBatchNode::atlasIndexForChild(CCSprite *sprite, int z)
{
    if (!isReady("CCSpriteBatchNode::atlasIndexForChild"))
        return 0;
    if (!sprite)
        return m_pobDescendants->count();
    CCNode *parentNode = sprite->getParent();
    CCArray *brothers = parentNode ? parentNode->getChildren() : nullptr;
    const unsigned int childIndex = brothers ? brothers->indexOfObject(sprite) : CC_INVALID_INDEX;
    if (childIndex == CC_INVALID_INDEX) {
        // Not a child of anything here: the end is the only place that disturbs nothing.
        return m_pobDescendants->count();
    }
    // Null either for a first child or when the brother before it is not a sprite; the tests below
    // tell the two apart by childIndex.
    CCSprite *previous = childIndex > 0 ? dynamic_cast<CCSprite *>(brothers->objectAtIndex(childIndex - 1)) : nullptr;

    // Direct children follow one another subtree by subtree: if the previous one ends at index 6,
    // this one gets 7.
    if (parentNode == this)
        return childIndex == 0 || !previous ? 0 : highestAtlasIndexInChild(previous) + 1;

    CCSprite *parent = dynamic_cast<CCSprite *>(parentNode);
    if (!parent || (childIndex > 0 && !previous))
        return m_pobDescendants->count();
    // A first child drawn behind its parent takes the parent's own index, and the insertion then
    // pushes the parent up. With the parent at 4, z -1 gives 4 and z 0 gives 5.
    if (childIndex == 0)
        return z < 0 ? parent->getAtlasIndex() : parent->getAtlasIndex() + 1;
    // Both brothers lie on the same side of the parent, so the parent's quad does not come between
    // them.
    if ((previous->getZOrder() < 0) == (z < 0))
        return highestAtlasIndexInChild(previous) + 1;
    // In a sorted list this is the first child in front of the parent, following brothers drawn
    // behind it.
    return parent->getAtlasIndex() + 1;
}

// ---- Sorting -----------------------------------------------------------------------------------------------

void CCSpriteBatchNode::sortAllChildren()
{
    if (!m_bReorderChildDirty)
        return;
    CCNode::sortAllChildren();

    if (m_pChildren && m_pChildren->count() > 0) {
        // The child lists have to be in order first, because updateAtlasIndex takes the draw order
        // straight from them.
        for (CCObject *object : *m_pChildren)
            static_cast<CCNode *>(object)->sortAllChildren();
        // One counter runs through all the subtrees: if the first holds three sprites they take 0
        // to 2, and the next subtree starts at 3.
        int index = 0;
        for (CCObject *object : *m_pChildren)
            updateAtlasIndex(static_cast<CCSprite *>(object), &index);
    }
    m_bReorderChildDirty = false;
}

// Walks a subtree in draw order, moving each sprite's quad to the next free place.
void CCSpriteBatchNode::updateAtlasIndex(CCSprite *sprite, int *curIndex)
{
    // Gives a sprite the next place and advances the counter. The old index is saved first because
    // swap() needs it to know where the displaced sprite goes.
    auto place = [this, curIndex](CCSprite *s) {
        const int oldIndex = static_cast<int>(s->getAtlasIndex());
        s->setAtlasIndex(*curIndex);
        s->setOrderOfArrival(0);
        if (oldIndex != *curIndex)
            swap(oldIndex, *curIndex);
        ++*curIndex;
    };

    CCArray *children = sprite->getChildren();
    if (!children || children->count() == 0) {
        place(sprite);
        return;
    }
    bool placed = false;
    // The list is sorted, so if the first child is not negative none is, and the sprite is drawn
    // before all of them.
    if (static_cast<CCSprite *>(children->objectAtIndex(0))->getZOrder() >= 0) {
        place(sprite);
        placed = true;
    }
    for (CCObject *object : *children) {
        CCSprite *child = static_cast<CCSprite *>(object);
        // The sprite goes in just before its first non-negative child. With children at z -2, -1
        // and 3, the places run 0, 1, then 2 for the sprite and 3 for the last child.
        if (!placed && child->getZOrder() >= 0) {
            place(sprite);
            placed = true;
        }
        updateAtlasIndex(child, curIndex);
    }
    // All children have a negative z order, so the sprite is drawn after them.
    if (!placed)
        place(sprite);
}

// The walk fills the places 0, 1, 2 ... in order, so an exchange only disturbs places not yet filled.
void CCSpriteBatchNode::swap(int oldIndex, int newIndex)
{
    const int count = static_cast<int>(m_pobDescendants->count());
    const int quadCount = static_cast<int>(m_pobTextureAtlas->getTotalQuads());
    // Both places must exist in the list and in the atlas. The index of a sprite without a quad
    // arrives here as -1 and is turned away too.
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count || oldIndex >= quadCount ||
        newIndex >= quadCount)
        return; // bookkeeping of a sprite placed by hand (tile layers); nothing consistent to exchange

    ccV3F_C4B_T2F_Quad *quads = m_pobTextureAtlas->getQuads();
    // The displaced sprite is looked up before the exchange, while it still sits at newIndex. For
    // A, B, C with C moving to 0, A gets index 2, and both list and quads end up as C, B, A.
    spriteAt(m_pobDescendants, newIndex)->setAtlasIndex(oldIndex);
    m_pobDescendants->exchangeObjectAtIndex(oldIndex, newIndex);
    const ccV3F_C4B_T2F_Quad held = quads[oldIndex];
    quads[oldIndex] = quads[newIndex];
    quads[newIndex] = held;
}

// ---- Drawing ------------------------------------------------------------------------------------------------

void CCSpriteBatchNode::visit()
{
    // A hidden batch node skips the sort as well; the reorder flag stays raised until it is
    // visible again.
    if (!m_bVisible)
        return;
    kmGLPushMatrix();
    // An active grid captures the batch; it is drawn back with the ancestors' transforms.
    CCGridBase *grid = m_pGrid && m_pGrid->isActive() ? m_pGrid : nullptr;
    if (grid) {
        // Keeps the grid alive until its matching afterDraw, even if the node lets go of it while
        // drawing.
        grid->retain();
        grid->beforeDraw();
        transformAncestors();
    }
    // Sorting has to precede draw(), which sends the quads in atlas order. The children are not
    // visited one by one: their quads are relative to this node, so its transform serves them all.
    sortAllChildren();
    transform();
    draw();
    if (grid) {
        grid->afterDraw(this);
        grid->release();
    }
    kmGLPopMatrix();
    setOrderOfArrival(0);
}

void CCSpriteBatchNode::draw()
{
    if (!m_pobTextureAtlas || m_pobTextureAtlas->getTotalQuads() == 0)
        return;
    // Without a texture (or with the empty one of init) there is nothing to show.
    CCTexture2D *texture = m_pobTextureAtlas->getTexture();
    if (!texture || texture->getName() == 0 || !m_pShaderProgram)
        return;

    ccGLEnable(m_eGLServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();

    if (m_pChildren) {
        // Dirty sprites write their quads into the atlas here, so this must come before
        // drawQuads(). Each call recurses, which is why the direct children are enough.
        for (CCObject *object : *m_pChildren)
            static_cast<CCNode *>(object)->updateTransform();
    }

    ccGLBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    m_pobTextureAtlas->drawQuads();
}

// ---- Tile layers ---------------------------------------------------------------------------------------------

void CCSpriteBatchNode::insertQuadFromSprite(CCSprite *sprite, unsigned int index)
{
    if (!isReady("CCSpriteBatchNode::insertQuadFromSprite"))
        return;
    if (!sprite)
        return;
    // Makes room first, since a tile's index may lie well beyond the present capacity.
    growFor(index);
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);
    // The quad's vertices are computed relative to the batch node now.
    sprite->setDirty(true);
    // Writes the final quad at once. The sprite is not added as a child here, so draw() would not
    // reach it to do so later.
    sprite->updateTransform();
}

// Registers a sprite as a child and descendant without inserting a quad for it. `z` serves as both
// z order and atlas index, so it has to be the index of the tile's quad.
CCSpriteBatchNode *CCSpriteBatchNode::addSpriteWithoutQuad(CCSprite *child, unsigned int z, int aTag)
{
    if (!isReady("CCSpriteBatchNode::addSpriteWithoutQuad"))
        return this;
    if (!child)
        return this;
    // Tiles arrive as quads, in order: no deferred sort.
    CCNode::addChild(child, static_cast<int>(z), aTag);
    if (child->getParent() == this) {
        child->setAtlasIndex(z);
        unsigned int i = 0;
        // Keeps the list ascending by atlas index, gaps included: with indices 2, 5 and 9 present,
        // a sprite with index 7 goes in at position 2.
        for (CCObject *object : *m_pobDescendants) {
            if (static_cast<CCSprite *>(object)->getAtlasIndex() >= z)
                break;
            ++i;
        }
        m_pobDescendants->insertObject(child, i);
    }
    // A sort would renumber the sprites 0, 1, 2 and so on, and they would lose the indices that
    // tie them to their tiles' quads.
    reorderBatch(false);
    return this;
}

} // namespace tern2d
