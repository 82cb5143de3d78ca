// The tutorial mask: darkens its whole area except rectangular holes, through which the player sees
// the controls a tutorial step points at. Blocking taps outside the holes is left to the scripts.
#pragma once

#include "layers_scenes_transitions_nodes/CCLayer.h"

namespace tern2d {
class CCClippingNode;
class CCDrawNode;
class CCLayerColor;
} // namespace tern2d

// Main thread only.
class UserGuideLayer : public tern2d::CCLayer
{
public:
    UserGuideLayer();

    // Autoreleased; null when initialisation fails. The alpha's 8 bits are taken as they are.
    static UserGuideLayer *create(char alpha, float width, float height);
    // A black layer of the given alpha and size, drawn only outside the holes.
    virtual bool init(unsigned char alpha, float width, float height);

    // Adds a hole, in the layer's coordinates; overlapping holes make one hole of their union.
    void addChipRect(const tern2d::CCRect &rect);
    // Removes every hole.
    void clearChip();

    tern2d::CCClippingNode *getClipper() { return m_pClipper; }
    tern2d::CCLayerColor *getDarkLayer() { return m_pDarkLayer; }

    using tern2d::CCLayer::init;

private:
    tern2d::CCDrawNode *m_pStencil;      // held by the clipper
    tern2d::CCClippingNode *m_pClipper;  // the layer's only child
    tern2d::CCLayerColor *m_pDarkLayer;  // a child of the clipper
};
