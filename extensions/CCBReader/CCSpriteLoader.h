// Loads "CCSprite" records: the frame shown, flips, colour, opacity and blending.
#pragma once

#include "CCBReader/CCNodeLoader.h"

namespace tern2d {
namespace extension {

// Hooks into CCNodeLoader by overriding createCCNode, which supplies the node, and one protected
// handler per property type, which receives that node as its first argument. Several properties
// can share a type, so propertyName is what tells them apart inside a handler. The override
// keyword makes the compiler reject a signature that drifts from the base; without it such a
// handler would simply not be called.
class CCSpriteLoader : public CCNodeLoader
{
public:
    static CCSpriteLoader *loader();

protected:
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
    virtual void onHandlePropTypeSpriteFrame(CCNode *node, CCNode *parent, const char *propertyName,
                                             CCSpriteFrame *spriteFrame, CCBReader *reader) override;
    virtual void onHandlePropTypeFlip(CCNode *node, CCNode *parent, const char *propertyName, bool *flip,
                                      CCBReader *reader) override;
    virtual void onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName, ccColor3B color,
                                        CCBReader *reader) override;
    virtual void onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName, unsigned char byte,
                                      CCBReader *reader) override;
    virtual void onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                           ccBlendFunc blendFunc, CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
