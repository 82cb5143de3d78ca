/*
 * Creates CCMenuItemImage nodes and gives them a sprite frame per state. A table pairs each
 * property name with its setter, and names outside it go to the menu item base.
 */
#include "CCBReader/CCMenuItemImageLoader.h"

#include <cstring>

#include "menu_nodes/CCMenuItem.h"

namespace tern2d {
namespace extension {

CCMenuItemImageLoader *CCMenuItemImageLoader::loader()
{
    CCMenuItemImageLoader *ret = new CCMenuItemImageLoader();
    ret->autorelease();
    return ret;
}

CCNode *CCMenuItemImageLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    return CCMenuItemImage::create();
}

void CCMenuItemImageLoader::onHandlePropTypeSpriteFrame(CCNode *node, CCNode *parent, const char *propertyName,
                                                        CCSpriteFrame *spriteFrame, CCBReader *reader)
{
    // To support another frame property, add a row here; the loop needs no change.
    static const struct
    {
        const char *name;
        void (CCMenuItemImage::*set)(CCSpriteFrame *);
    } frames[] = {
        {"normalSpriteFrame", &CCMenuItemImage::setNormalSpriteFrame},
        {"selectedSpriteFrame", &CCMenuItemImage::setSelectedSpriteFrame},
        {"disabledSpriteFrame", &CCMenuItemImage::setDisabledSpriteFrame},
    };
    for (const auto &frame : frames) {
        if (std::strcmp(propertyName, frame.name) == 0) {
            CCMenuItemImage *item = nodeAs<CCMenuItemImage>(node, propertyName);
            // The frame is null when the stored file name is empty or no frame was found. The
            // setter is then skipped and the item keeps what it had for that state.
            if (item && spriteFrame)
                (item->*frame.set)(spriteFrame);
            return;
        }
    }
    CCMenuItemLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

} // namespace extension
} // namespace tern2d
