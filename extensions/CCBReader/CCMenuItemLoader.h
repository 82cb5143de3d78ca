// The base of menu item loaders: the item's selector and enabled flag. Never registered itself.
#pragma once

#include "CCBReader/CCNodeLoader.h"

namespace tern2d {
namespace extension {

class CCMenuItemLoader : public CCNodeLoader
{
protected:
    virtual void onHandlePropTypeBlock(CCNode *node, CCNode *parent, const char *propertyName, BlockData *blockData,
                                       CCBReader *reader) override;
    virtual void onHandlePropTypeCheck(CCNode *node, CCNode *parent, const char *propertyName, bool check,
                                       CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
