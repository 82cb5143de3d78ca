// Loads "CCMenuItemImage" records: the normal, selected and disabled frames, then the item's selector
// and enabled flag.
#pragma once

#include "CCBReader/CCMenuItemLoader.h"

namespace tern2d {
namespace extension {

class CCMenuItemImageLoader : public CCMenuItemLoader
{
public:
    static CCMenuItemImageLoader *loader();

protected:
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
    virtual void onHandlePropTypeSpriteFrame(CCNode *node, CCNode *parent, const char *propertyName,
                                             CCSpriteFrame *spriteFrame, CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
