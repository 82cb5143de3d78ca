/*
 * Creates CCLayerColor nodes and sets their colour, opacity and blending. Each handler claims one
 * name and passes the others to CCLayerLoader, which does not override these three types, so they
 * end in CCNodeLoader and are logged.
 */
#include "CCBReader/CCLayerColorLoader.h"

#include <cstring>

#include "layers_scenes_transitions_nodes/CCLayerColor.h"

namespace tern2d {
namespace extension {

CCLayerColorLoader *CCLayerColorLoader::loader()
{
    CCLayerColorLoader *ret = new CCLayerColorLoader();
    // The new reference is handed to the autorelease pool; a caller that stores the loader must
    // retain it.
    ret->autorelease();
    return ret;
}

CCNode *CCLayerColorLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    return CCLayerColor::create();
}

void CCLayerColorLoader::onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName,
                                                ccColor3B color, CCBReader *reader)
{
    if (std::strcmp(propertyName, "color") == 0) {
        if (CCLayerColor *layer = nodeAs<CCLayerColor>(node, propertyName))
            layer->setColor(color);
        // A node of another class is skipped, yet the property counts as handled and does not go
        // up to the base.
        return;
    }
    CCLayerLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void CCLayerColorLoader::onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName,
                                              unsigned char byte, CCBReader *reader)
{
    if (std::strcmp(propertyName, "opacity") == 0) {
        // If the property is animated, parsePropTypeByte has already stored this byte as its base
        // value.
        if (CCLayerColor *layer = nodeAs<CCLayerColor>(node, propertyName))
            layer->setOpacity(byte);
        return;
    }
    CCLayerLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void CCLayerColorLoader::onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                                   ccBlendFunc blendFunc, CCBReader *reader)
{
    if (std::strcmp(propertyName, "blendFunc") == 0) {
        if (CCLayerColor *layer = nodeAs<CCLayerColor>(node, propertyName))
            layer->setBlendFunc(blendFunc);
        return;
    }
    CCLayerLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

} // namespace extension
} // namespace tern2d
