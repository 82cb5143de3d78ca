// Loads "CCLayerGradient" records: the two end colours and opacities, the direction and blending.
#pragma once

#include "CCBReader/CCLayerLoader.h"

namespace tern2d {
namespace extension {

// Sits beside CCLayerColorLoader rather than below it, so the single "color" and "opacity" names
// are not accepted for gradients.
class CCLayerGradientLoader : public CCLayerLoader
{
public:
    // Returns an autoreleased loader.
    static CCLayerGradientLoader *loader();

protected:
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
    // Takes "startColor" and "endColor".
    virtual void onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName, ccColor3B color,
                                        CCBReader *reader) override;
    // Takes "startOpacity" and "endOpacity", each a byte from 0 to 255.
    virtual void onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName, unsigned char byte,
                                      CCBReader *reader) override;
    virtual void onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                           ccBlendFunc blendFunc, CCBReader *reader) override;
    // Takes "vector" unscaled; "anchorPoint" still reaches the base.
    virtual void onHandlePropTypePoint(CCNode *node, CCNode *parent, const char *propertyName, CCPoint point,
                                       CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
