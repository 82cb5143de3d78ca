// A layer that fills its content size with one colour and opacity.
#pragma once

#include "layers_scenes_transitions_nodes/CCLayer.h"

namespace tern2d {

// Drawn as a four-vertex triangle strip with a colour per corner, in node space: 0 = (0, 0),
// 1 = (width, 0), 2 = (0, height), 3 = (width, height). The corner colours follow the displayed colour
// and opacity when the layer's own setters (or updateColor) run, not when a parent cascades into it.
// Main thread only; drawing needs the GL context.
class CCLayerColor : public CCLayerRGBA, public CCBlendProtocol
{
public:
    CCLayerColor();
    virtual ~CCLayerColor();

    // Transparent black, window size.
    static CCLayerColor *create();
    static CCLayerColor *create(const ccColor4B &color, float width, float height);
    // Window size.
    static CCLayerColor *create(const ccColor4B &color);

    virtual bool init() override;
    // Blends with source alpha; takes the colour and opacity from `color`.
    virtual bool initWithColor(const ccColor4B &color, float width, float height);
    virtual bool initWithColor(const ccColor4B &color);

    virtual ccBlendFunc getBlendFunc() override;
    virtual void setBlendFunc(ccBlendFunc blendFunc) override;

    // Moves the corners with the size; corner 0 stays at the origin.
    virtual void setContentSize(const CCSize &size) override;
    void changeWidthAndHeight(GLfloat width, GLfloat height);
    void changeWidth(GLfloat width);
    void changeHeight(GLfloat height);

    virtual void setColor(const ccColor3B &color) override;
    virtual void setOpacity(GLubyte opacity) override;

    virtual void draw() override;

    // Corner i's position and colour as drawn.
    const ccVertex2F &getSquareVertex(unsigned int corner) const { return m_pSquareVertices[corner & 3]; }
    const ccColor4F &getSquareColor(unsigned int corner) const { return m_pSquareColors[corner & 3]; }

protected:
    // Every corner takes the displayed colour and opacity.
    virtual void updateColor();

    ccVertex2F m_pSquareVertices[4];
    ccColor4F m_pSquareColors[4];
    ccBlendFunc m_tBlendFunc;
};

} // namespace tern2d
