// A node that draws its children only where its stencil node draws (or, inverted, only where it does
// not), using one bit of the stencil buffer per nesting level. Main (GL) thread only.
#pragma once

#include "base_nodes/CCNode.h"

namespace tern2d {

class CCClippingNode : public CCNode
{
public:
    CCClippingNode();
    // Releases the stencil.
    virtual ~CCClippingNode();

    // Null stencil allowed: then the node draws nothing, or everything when inverted.
    static CCClippingNode *create(CCNode *stencil);

    virtual bool init();
    // Holds the stencil (replacing any earlier one) and clears the inverted flag; true.
    virtual bool init(CCNode *stencil);

    // The stencil is not a child: it follows this node into and out of the running scene.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();

    // Clips when the framebuffer being drawn into has a stencil bit left for this nesting level, and
    // otherwise draws the children unclipped.
    virtual void visit();

    CCNode *getStencil() const { return m_pStencil; }
    bool isInverted() const { return m_bInverted; }
    // Takes effect at the next draw.
    void setInverted(bool inverted) { m_bInverted = inverted; }

protected:
    CCNode *m_pStencil; // retained, may be null
    bool m_bInverted;

private:
    void visitClipped(int layer);
};

} // namespace tern2d
