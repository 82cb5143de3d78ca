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

    // The stencil bit of the innermost stencil-clipped draw under way; -1 between frames. Every node
    // that clips by stencil (the widget set's panels too) takes the next bit from here, so either kind
    // nested in the other keeps the outer one's bit.
    static int getStencilLayer();
    static void setStencilLayer(int layer);
    // Asked of the framebuffer bound now, at every clipped draw: a render texture made without a
    // stencil buffer has none even when the screen has eight.
    static int currentStencilBits();

protected:
    CCNode *m_pStencil; // retained, may be null
    bool m_bInverted;

private:
    void visitClipped(int layer);
};

} // namespace tern2d
