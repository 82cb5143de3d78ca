/*
 * Supplies the multicolour label as the node for an editor record, while the inherited text label
 * loader handles its properties.
 */
#include "CCMultiColorLabelTTFLoader.h"

#include "CCMultiColorLabelTTF.h"

using namespace tern2d;
using namespace tern2d::extension;

CCMultiColorLabelTTFLoader *CCMultiColorLabelTTFLoader::loader()
{
    CCMultiColorLabelTTFLoader *ret = new CCMultiColorLabelTTFLoader();
    ret->autorelease();
    return ret;
}

CCNode *CCMultiColorLabelTTFLoader::createCCNode(CCNode *, CCBReader *)
{
    return CCMultiColorLabelTTF::create();
}
