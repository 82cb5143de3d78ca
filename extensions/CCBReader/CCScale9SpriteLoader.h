// Loads "CCScale9Sprite" records: the frame, its insets, preferred size, colour and opacity.
#pragma once

#include "CCBReader/CCNodeLoader.h"

namespace tern2d {
namespace extension {

// Adds nine-slice properties on top of CCNodeLoader. Size and blending are overridden partly to
// hold properties back from the base loader, so removing either override would change what a
// record does to the node.
class CCScale9SpriteLoader : public CCNodeLoader
{
public:
    // Each call makes a separate, autoreleased loader.
    static CCScale9SpriteLoader *loader();

protected:
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
    // spriteFrame may be null; the current frame is then kept.
    virtual void onHandlePropTypeSpriteFrame(CCNode *node, CCNode *parent, const char *propertyName,
                                             CCSpriteFrame *spriteFrame, CCBReader *reader) override;
    virtual void onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName, ccColor3B color,
                                        CCBReader *reader) override;
    virtual void onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName, unsigned char byte,
                                      CCBReader *reader) override;
    // Swallows "blendFunc" and passes other names on.
    virtual void onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                           ccBlendFunc blendFunc, CCBReader *reader) override;
    // Only "preferedSize" has an effect here; "contentSize" is ignored.
    virtual void onHandlePropTypeSize(CCNode *node, CCNode *parent, const char *propertyName, CCSize size,
                                      CCBReader *reader) override;
    // Covers the four insets, one per call.
    virtual void onHandlePropTypeFloat(CCNode *node, CCNode *parent, const char *propertyName, float value,
                                       CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
