/*
 * Creates CCLayerGradient nodes and sets both ends of the gradient, its direction and its
 * blending. Colour and opacity each have two names, one per end, told apart within a single
 * handler. Names not claimed go to CCLayerLoader and from there to CCNodeLoader.
 */
#include "CCBReader/CCLayerGradientLoader.h"

#include <cstring>

#include "layers_scenes_transitions_nodes/CCLayerGradient.h"

namespace tern2d {
namespace extension {

CCLayerGradientLoader *CCLayerGradientLoader::loader()
{
    CCLayerGradientLoader *ret = new CCLayerGradientLoader();
    // The caller must retain the loader if it is to outlive the current autorelease pool.
    ret->autorelease();
    return ret;
}

CCNode *CCLayerGradientLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    return CCLayerGradient::create();
}

void CCLayerGradientLoader::onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName,
                                                   ccColor3B color, CCBReader *reader)
{
    // Plain "color" is not claimed here: the base is CCLayerLoader, not CCLayerColorLoader, so
    // that name ends in the unexpected-property log.
    if (std::strcmp(propertyName, "startColor") == 0) {
        if (CCLayerGradient *layer = nodeAs<CCLayerGradient>(node, propertyName))
            layer->setStartColor(color);
    } else if (std::strcmp(propertyName, "endColor") == 0) {
        if (CCLayerGradient *layer = nodeAs<CCLayerGradient>(node, propertyName))
            layer->setEndColor(color);
    } else {
        CCLayerLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
    }
}

void CCLayerGradientLoader::onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName,
                                                 unsigned char byte, CCBReader *reader)
{
    // Opacity is kept apart from colour because ccColor3B has no alpha, so each end needs its own
    // byte. As with colours, plain "opacity" falls through and is logged.
    if (std::strcmp(propertyName, "startOpacity") == 0) {
        if (CCLayerGradient *layer = nodeAs<CCLayerGradient>(node, propertyName))
            layer->setStartOpacity(byte);
    } else if (std::strcmp(propertyName, "endOpacity") == 0) {
        if (CCLayerGradient *layer = nodeAs<CCLayerGradient>(node, propertyName))
            layer->setEndOpacity(byte);
    } else {
        CCLayerLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
    }
}

void CCLayerGradientLoader::onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                                      ccBlendFunc blendFunc, CCBReader *reader)
{
    if (std::strcmp(propertyName, "blendFunc") == 0) {
        if (CCLayerGradient *layer = nodeAs<CCLayerGradient>(node, propertyName))
            layer->setBlendFunc(blendFunc);
        return;
    }
    CCLayerLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void CCLayerGradientLoader::onHandlePropTypePoint(CCNode *node, CCNode *parent, const char *propertyName,
                                                  CCPoint point, CCBReader *reader)
{
    // The vector comes from parsePropTypePoint as two raw floats, with no type code and no scaling
    // against the container; a stored (0, -1) reaches the layer as (0, -1).
    if (std::strcmp(propertyName, "vector") == 0) {
        if (CCLayerGradient *layer = nodeAs<CCLayerGradient>(node, propertyName))
            layer->setVector(point);
        return;
    }
    CCLayerLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

} // namespace extension
} // namespace tern2d
