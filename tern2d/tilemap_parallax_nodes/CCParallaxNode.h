// A node whose children scroll at their own ratios of its movement, for layered backgrounds: each
// parallax child sits at its offset plus the node's displacement times its ratio, minus the displacement
// itself (which the node's own transform adds back). Main thread only.
#pragma once

#include "base_nodes/CCNode.h"
#include "support/data_support/ccCArray.h"

namespace tern2d {

// One parallax child's ratio and offset.
class CCPointObject : public CCObject
{
public:
    CCPointObject() : m_tRatio(CCPointZero), m_tOffset(CCPointZero), m_pChild(nullptr) {}

    // Autoreleased, without a child.
    static CCPointObject *pointWithCCPoint(const CCPoint &ratio, const CCPoint &offset);
    bool initWithCCPoint(const CCPoint &ratio, const CCPoint &offset);

    virtual const CCPoint &getRatio() { return m_tRatio; }
    virtual void setRatio(const CCPoint &ratio) { m_tRatio = ratio; }
    virtual const CCPoint &getOffset() { return m_tOffset; }
    virtual void setOffset(const CCPoint &offset) { m_tOffset = offset; }
    // Not retained: the parallax node holds the child.
    virtual CCNode *getChild() { return m_pChild; }
    virtual void setChild(CCNode *child) { m_pChild = child; }

protected:
    CCPoint m_tRatio;
    CCPoint m_tOffset;
    CCNode *m_pChild;
};

class CCParallaxNode : public CCNode
{
public:
    CCParallaxNode();
    // Frees the parallax array.
    virtual ~CCParallaxNode();

    static CCParallaxNode *create();

    // One record per parallax child, in order of adding.
    virtual ccArray *getParallaxArray() { return m_pParallaxArray; }
    // Takes the array over (the old one is freed).
    virtual void setParallaxArray(ccArray *parallaxArray);

    // Adds a child that moves by `ratio` of this node's displacement from `offset`; it keeps its own tag.
    virtual void addChild(CCNode *child, unsigned int z, const CCPoint &ratio, const CCPoint &offset);
    // Refused (logged): a parallax child needs a ratio and an offset. The node tree's own addChild with a
    // signed z still adds an ordinary child that does not scroll.
    virtual void addChild(CCNode *child, unsigned int z, int tag);
    using CCNode::addChild;

    virtual void removeChild(CCNode *child, bool cleanup) override;
    using CCNode::removeChild;
    virtual void removeAllChildrenWithCleanup(bool cleanup) override;
    // Places the parallax children when the absolute position has changed since the last visit, then
    // visits as any node.
    virtual void visit() override;

protected:
    // This node's position plus those of all its ancestors.
    CCPoint absolutePosition();

    CCPoint m_tLastPosition;
    ccArray *m_pParallaxArray; // one reference per CCPointObject

private:
    CCParallaxNode(const CCParallaxNode &) = delete;
    CCParallaxNode &operator=(const CCParallaxNode &) = delete;
};

} // namespace tern2d
