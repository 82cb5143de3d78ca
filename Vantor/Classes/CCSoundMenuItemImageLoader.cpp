/*
 * Plugs sound menu items into the editor document reader. createCCNode supplies a default-built
 * item, then the integer handler stores mSoundId on it and hands other integer names to the base
 * loader.
 */
#include "CCSoundMenuItemImageLoader.h"

#include <cstring>

#include "CCSoundMenuItemImage.h"

using namespace tern2d;
using namespace tern2d::extension;

CCSoundMenuItemImageLoader *CCSoundMenuItemImageLoader::loader()
{
    CCSoundMenuItemImageLoader *ret = new CCSoundMenuItemImageLoader();
    ret->autorelease();
    return ret;
}

CCNode *CCSoundMenuItemImageLoader::createCCNode(CCNode *, CCBReader *)
{
    return CCSoundMenuItemImage::create();
}

void CCSoundMenuItemImageLoader::onHandlePropTypeInteger(CCNode *node, CCNode *parent, const char *propertyName,
                                                         int integer, CCBReader *reader)
{
    if (std::strcmp(propertyName, "mSoundId") == 0) {
        if (CCSoundMenuItemImage *item = dynamic_cast<CCSoundMenuItemImage *>(node)) {
            item->mSoundId = integer;
        }
        // Returns even when the cast fails, so the base loader is not given this name.
        return;
    }
    CCMenuItemImageLoader::onHandlePropTypeInteger(node, parent, propertyName, integer, reader);
}
