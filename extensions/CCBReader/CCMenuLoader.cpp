/*
 * Creates CCMenu nodes and leaves every property to the inherited layer and node handlers.
 */
#include "CCBReader/CCMenuLoader.h"

#include "menu_nodes/CCMenu.h"

namespace tern2d {
namespace extension {

CCMenuLoader *CCMenuLoader::loader()
{
    CCMenuLoader *ret = new CCMenuLoader();
    ret->autorelease();
    return ret;
}

CCNode *CCMenuLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    return CCMenu::create();
}

} // namespace extension
} // namespace tern2d
