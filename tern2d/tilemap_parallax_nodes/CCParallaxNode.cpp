/*
 * Scrolls layered children at different speeds by moving them against the node's own motion.
 * addChild stores a CCPointObject with the ratio and offset of each child beside the ordinary
 * child list, and visit uses these records to place the children again before the normal traversal
 * draws them. The records hold plain pointers to the children, so a record has to go no later than
 * its child does; both removal methods therefore drop records first.
 */
#include "tilemap_parallax_nodes/CCParallaxNode.h"

#include "platform/CCCommon.h"

namespace tern2d {

// ---- CCPointObject -----------------------------------------------------------------------------------------

CCPointObject *CCPointObject::pointWithCCPoint(const CCPoint &ratio, const CCPoint &offset)
{
    CCPointObject *record = new CCPointObject();
    record->initWithCCPoint(ratio, offset);
    record->autorelease();
    return record;
}

bool CCPointObject::initWithCCPoint(const CCPoint &ratio, const CCPoint &offset)
{
    m_tRatio = ratio;
    m_tOffset = offset;
    m_pChild = nullptr;
    return true;
}

// ---- CCParallaxNode ----------------------------------------------------------------------------------------

CCParallaxNode::CCParallaxNode()
    // Anywhere the node is unlikely to start, so that the first visit places the children.
    : m_tLastPosition(-100, -100)
    , m_pParallaxArray(ccArrayNew(5))
{
}

CCParallaxNode::~CCParallaxNode()
{
    if (m_pParallaxArray)
        ccArrayFree(m_pParallaxArray);
}

CCParallaxNode *CCParallaxNode::create()
{
    CCParallaxNode *node = new CCParallaxNode();
    node->autorelease();
    return node;
}

void CCParallaxNode::setParallaxArray(ccArray *parallaxArray)
{
    // Handing back the current array must not free it, since the node goes on using that pointer.
    // A null array is accepted, and addChild then makes a new one when needed.
    if (parallaxArray == m_pParallaxArray)
        return;
    if (m_pParallaxArray)
        ccArrayFree(m_pParallaxArray);
    m_pParallaxArray = parallaxArray;
}

void CCParallaxNode::addChild(CCNode *child, unsigned int z, int tag)
{
    (void)child;
    (void)z;
    (void)tag;
    CCLog("CCParallaxNode::addChild: a parallax child needs a ratio and an offset; not added");
}

void CCParallaxNode::addChild(CCNode *child, unsigned int z, const CCPoint &ratio, const CCPoint &offset)
{
    if (!child) {
        CCLog("CCParallaxNode::addChild: null child refused");
        return;
    }
    // The record does not retain its child: it may only name a node this node holds, or a visit would move
    // a node that another parent (or nobody) keeps.
    if (child->getParent()) {
        CCLog("CCParallaxNode::addChild: the child already has a parent; not added");
        return;
    }
    // The cast selects the node tree's own overload with a signed z; the unsigned one with a tag
    // is refused by this class.
    CCNode::addChild(child, static_cast<int>(z), child->getTag());
    if (child->getParent() != this)
        return; // refused by the node tree (logged there)
    if (!m_pParallaxArray)
        m_pParallaxArray = ccArrayNew(5);
    CCPointObject *record = CCPointObject::pointWithCCPoint(ratio, offset);
    record->setChild(child);
    // The array takes its own reference, which keeps the autoreleased record alive after this
    // call.
    ccArrayAppendObjectWithResize(m_pParallaxArray, record);

    const CCPoint &pos = getPosition();
    child->setPosition(CCPoint(pos.x * ratio.x + offset.x, pos.y * ratio.y + offset.y));
}

void CCParallaxNode::removeChild(CCNode *child, bool cleanup)
{
    // The record goes before the base call, which may drop the last reference to the child and
    // leave the record's pointer dangling. A child without a record simply finds no match.
    if (m_pParallaxArray) {
        for (unsigned int i = 0; i < m_pParallaxArray->count; ++i) {
            CCPointObject *record = static_cast<CCPointObject *>(m_pParallaxArray->items[i]);
            if (record->getChild() == child) {
                ccArrayRemoveObjectAtIndex(m_pParallaxArray, i, true);
                break;
            }
        }
    }
    CCNode::removeChild(child, cleanup);
}

void CCParallaxNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (m_pParallaxArray)
        ccArrayRemoveAllObjects(m_pParallaxArray);
    CCNode::removeAllChildrenWithCleanup(cleanup);
}

CCPoint CCParallaxNode::absolutePosition()
{
    // Only positions are summed; scale and rotation of the ancestors play no part.
    CCPoint ret = getPosition();
    for (CCNode *node = getParent(); node; node = node->getParent())
        ret = ret + node->getPosition();
    return ret;
}

void CCParallaxNode::visit()
{
    const CCPoint pos = absolutePosition();
    if (!pos.equals(m_tLastPosition) && m_pParallaxArray) {
        for (unsigned int i = 0; i < m_pParallaxArray->count; ++i) {
            CCPointObject *record = static_cast<CCPointObject *>(m_pParallaxArray->items[i]);
            const CCPoint &ratio = record->getRatio(), &offset = record->getOffset();
            // Subtracting pos cancels the movement that the node's transform adds back. With pos.x
            // 100, ratio 0.5 and offset 20 the child goes to 20 + 50 - 100 = -30, so it appears at
            // 70, having moved half as far as the node.
            const float x = offset.x + (pos.x * ratio.x - pos.x);
            const float y = offset.y + (pos.y * ratio.y - pos.y);
            record->getChild()->setPosition(CCPoint(x, y));
        }
        m_tLastPosition = pos;
    }
    CCNode::visit();
}

} // namespace tern2d
