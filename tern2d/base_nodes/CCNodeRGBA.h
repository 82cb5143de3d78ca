// A node with a colour and an opacity that can cascade to its children.
#pragma once

#include "base_nodes/CCNode.h"
#include "include/CCProtocols.h"

namespace tern2d {

class CCArray;

// The cascade arithmetic shared by every colour node (CCNodeRGBA, CCLayerRGBA).
namespace rgba_cascade {
// parent x own / 255 in double precision, truncated: 128 under 128 gives 64.
GLubyte scaleChannel(GLubyte parent, GLubyte own);
// The displayed opacity / colour of `parent` when it is a colour node that cascades it, else full.
GLubyte parentOpacity(CCNode *parent);
ccColor3B parentColor(CCNode *parent);
// Hands a displayed opacity / colour to each child that implements CCRGBAProtocol.
void passOpacityTo(CCArray *children, GLubyte displayed);
void passColorTo(CCArray *children, const ccColor3B &displayed);
} // namespace rgba_cascade

// Keeps the real colour and opacity it was given and the displayed ones it is drawn with. With cascading
// on, the displayed value is the real one times the parent's displayed value / 255, and every change is
// pushed on to the children that implement CCRGBAProtocol. Main thread only.
class CCNodeRGBA : public CCNode, public CCRGBAProtocol
{
public:
    CCNodeRGBA();
    virtual ~CCNodeRGBA();

    static CCNodeRGBA *create();
    // Back to opaque white without cascading.
    virtual bool init() override;

    virtual GLubyte getOpacity() override;
    virtual GLubyte getDisplayedOpacity() override;
    virtual void setOpacity(GLubyte opacity) override;
    virtual void updateDisplayedOpacity(GLubyte parentOpacity) override;
    // Only stores the flag: the displayed values change at the next set or update from the parent.
    virtual bool isCascadeOpacityEnabled() override;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) override;

    virtual const ccColor3B &getColor() override;
    virtual const ccColor3B &getDisplayedColor() override;
    virtual void setColor(const ccColor3B &color) override;
    virtual void updateDisplayedColor(const ccColor3B &parentColor) override;
    // Only stores the flag, as for opacity.
    virtual bool isCascadeColorEnabled() override;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled) override;

    // A plain node does not premultiply: the setter is ignored and the answer is false.
    virtual void setOpacityModifyRGB(bool value) override;
    virtual bool isOpacityModifyRGB() override;

protected:
    GLubyte m_cDisplayedOpacity;
    GLubyte m_cRealOpacity;
    ccColor3B m_tDisplayedColor;
    ccColor3B m_tRealColor;
    bool m_bCascadeColorEnabled;
    bool m_bCascadeOpacityEnabled;
};

} // namespace tern2d
