// Loads "CCLayerColor" records: a colour layer's colour, opacity and blending.
#pragma once

#include "CCBReader/CCLayerLoader.h"

namespace tern2d {
namespace extension {

// Deriving from CCLayerLoader keeps the touch and accelerometer switches working; the overrides
// add the colour properties on top.
class CCLayerColorLoader : public CCLayerLoader
{
public:
    // Returns an autoreleased loader.
    static CCLayerColorLoader *loader();

protected:
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
    virtual void onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName, ccColor3B color,
                                        CCBReader *reader) override;
    // Takes "opacity" as the stored byte, 0 to 255, without conversion.
    virtual void onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName, unsigned char byte,
                                      CCBReader *reader) override;
    virtual void onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                           ccBlendFunc blendFunc, CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
