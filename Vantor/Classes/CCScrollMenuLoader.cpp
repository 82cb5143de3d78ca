/*
 * Makes an empty scrolling menu for an editor record; the parent and reader arguments are not
 * needed.
 */
#include "CCScrollMenuLoader.h"

#include "CCScrollMenu.h"

using namespace tern2d;
using namespace tern2d::extension;

CCScrollMenuLoader *CCScrollMenuLoader::loader()
{
    CCScrollMenuLoader *ret = new CCScrollMenuLoader();
    ret->autorelease();
    return ret;
}

CCNode *CCScrollMenuLoader::createCCNode(CCNode *, CCBReader *)
{
    return CCScrollMenu::create();
}
