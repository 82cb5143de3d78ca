// Small interfaces that nodes implement beside their node base: colour and opacity, blend function,
// texture, and text.
#pragma once

#include "include/ccTypes.h"

namespace tern2d {

class CCTexture2D;

// Colour and opacity of a node, each kept twice: the real value it was given and the displayed value it
// is drawn with (the real value times the parent's displayed value when cascading is on). Nodes and their
// children find one another's colour through a run-time type test for this interface.
class CCRGBAProtocol
{
public:
    virtual void setColor(const ccColor3B &color) = 0;
    virtual const ccColor3B &getColor() = 0;
    virtual const ccColor3B &getDisplayedColor() = 0;
    virtual GLubyte getDisplayedOpacity() = 0;
    virtual GLubyte getOpacity() = 0;
    virtual void setOpacity(GLubyte opacity) = 0;
    // Nodes whose vertex colours are premultiplied by their opacity.
    virtual void setOpacityModifyRGB(bool value) = 0;
    virtual bool isOpacityModifyRGB() = 0;
    virtual bool isCascadeColorEnabled() = 0;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled) = 0;
    // Called by the parent with its displayed colour.
    virtual void updateDisplayedColor(const ccColor3B &parentColor) = 0;
    virtual bool isCascadeOpacityEnabled() = 0;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) = 0;
    // Called by the parent with its displayed opacity.
    virtual void updateDisplayedOpacity(GLubyte parentOpacity) = 0;

protected:
    // Objects are owned and destroyed through their node base, never through this interface.
    ~CCRGBAProtocol() {}
};

// A node drawn with one blend function.
class CCBlendProtocol
{
public:
    virtual void setBlendFunc(ccBlendFunc blendFunc) = 0;
    virtual ccBlendFunc getBlendFunc() = 0;

protected:
    ~CCBlendProtocol() {}
};

// A node drawn with one texture and one blend function.
class CCTextureProtocol : public CCBlendProtocol
{
public:
    virtual CCTexture2D *getTexture() = 0;
    virtual void setTexture(CCTexture2D *texture) = 0;

protected:
    ~CCTextureProtocol() {}
};

// A node that shows a text.
class CCLabelProtocol
{
public:
    virtual void setString(const char *label) = 0;
    virtual const char *getString() = 0;

protected:
    ~CCLabelProtocol() {}
};

} // namespace tern2d
