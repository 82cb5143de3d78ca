// A colour layer whose corners blend from a start colour to an end colour along a direction.
#pragma once

#include "layers_scenes_transitions_nodes/CCLayerColor.h"

namespace tern2d {

// The start colour is the layer's own colour (setStartColor is setColor) and sits at the tail of the
// vector; the end colour at its head. The start and end opacities scale with the layer's displayed
// opacity. A zero vector leaves the layer one plain colour. Main thread only.
class CCLayerGradient : public CCLayerColor
{
public:
    CCLayerGradient();
    virtual ~CCLayerGradient();

    // Opaque black to opaque black, downwards.
    static CCLayerGradient *create();
    // Downwards: the start colour at the top, the end colour at the bottom.
    static CCLayerGradient *create(const ccColor4B &start, const ccColor4B &end);
    static CCLayerGradient *create(const ccColor4B &start, const ccColor4B &end, const CCPoint &vector);

    virtual bool init() override;
    virtual bool initWithColor(const ccColor4B &start, const ccColor4B &end);
    // The layer's own opacity is 255: start.a and end.a become the start and end opacities.
    virtual bool initWithColor(const ccColor4B &start, const ccColor4B &end, const CCPoint &vector);
    using CCLayerColor::initWithColor;

    virtual const ccColor3B &getStartColor();
    virtual void setStartColor(const ccColor3B &color);
    virtual const ccColor3B &getEndColor();
    virtual void setEndColor(const ccColor3B &color);
    virtual GLubyte getStartOpacity();
    virtual void setStartOpacity(GLubyte opacity);
    virtual GLubyte getEndOpacity();
    virtual void setEndOpacity(GLubyte opacity);
    virtual const CCPoint &getVector();
    virtual void setVector(const CCPoint &vector);
    // On: the unit direction is stretched so that the extreme corners reach exactly the start and end
    // colours (for diagonal vectors this changes nothing).
    virtual void setCompressedInterpolation(bool compressed);
    virtual bool isCompressedInterpolation();

protected:
    virtual void updateColor() override;

    ccColor3B m_endColor;
    GLubyte m_cStartOpacity;
    GLubyte m_cEndOpacity;
    CCPoint m_AlongVector;
    bool m_bCompressedInterpolation;
};

} // namespace tern2d
