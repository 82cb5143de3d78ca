/*
 * Applies the callback and the enabled flag that menu item records share. parsePropTypeBlock has
 * resolved the callback to a target and handler before the block handler runs.
 */
#include "CCBReader/CCMenuItemLoader.h"

#include <cstring>

#include "menu_nodes/CCMenuItem.h"

namespace tern2d {
namespace extension {

void CCMenuItemLoader::onHandlePropTypeBlock(CCNode *node, CCNode *parent, const char *propertyName,
                                             BlockData *blockData, CCBReader *reader)
{
    if (std::strcmp(propertyName, "block") == 0) {
        CCMenuItem *item = nodeAs<CCMenuItem>(node, propertyName);
        // An unresolved selector leaves the item without a target.
        if (item && blockData)
            item->setTarget(blockData->mTarget, blockData->mSELMenuHandler);
        // Returning here also for null data matters: the parser gives null for a property without
        // a callback, and the base would log that as unexpected.
        return;
    }
    CCNodeLoader::onHandlePropTypeBlock(node, parent, propertyName, blockData, reader);
}

void CCMenuItemLoader::onHandlePropTypeCheck(CCNode *node, CCNode *parent, const char *propertyName, bool check,
                                             CCBReader *reader)
{
    if (std::strcmp(propertyName, "isEnabled") == 0) {
        if (CCMenuItem *item = nodeAs<CCMenuItem>(node, propertyName))
            item->setEnabled(check);
        // Other flags, such as "visible", go on to the base.
        return;
    }
    CCNodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

} // namespace extension
} // namespace tern2d
