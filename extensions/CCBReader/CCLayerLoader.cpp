/*
 * Creates CCLayer nodes and applies their input switches. The flags arrive decoded from
 * CCNodeLoader::parseProperty, and loaders derived from this one inherit the handling.
 */
#include "CCBReader/CCLayerLoader.h"

#include <cstring>

#include "layers_scenes_transitions_nodes/CCLayer.h"

namespace tern2d {
namespace extension {

CCLayerLoader *CCLayerLoader::loader()
{
    CCLayerLoader *ret = new CCLayerLoader();
    // A caller that keeps the loader must retain it.
    ret->autorelease();
    return ret;
}

CCNode *CCLayerLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    return CCLayer::create();
}

void CCLayerLoader::onHandlePropTypeCheck(CCNode *node, CCNode *parent, const char *propertyName, bool check,
                                          CCBReader *reader)
{
    if (std::strcmp(propertyName, "isTouchEnabled") == 0) {
        if (CCLayer *layer = nodeAs<CCLayer>(node, propertyName))
            layer->setTouchEnabled(check);
    } else if (std::strcmp(propertyName, "isAccelerometerEnabled") == 0) {
        if (CCLayer *layer = nodeAs<CCLayer>(node, propertyName))
            layer->setAccelerometerEnabled(check);
    } else if (std::strcmp(propertyName, "isMouseEnabled") == 0 ||
               std::strcmp(propertyName, "isKeyboardEnabled") == 0) {
        // Desktop-only switches of the editor: nothing here takes them.
    } else {
        // The base sets "visible" and "ignoreAnchorPointForPosition" and stores any other flag as
        // a custom property. The mouse and keyboard names are matched above so that they do not
        // end up there.
        CCNodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
    }
}

} // namespace extension
} // namespace tern2d
