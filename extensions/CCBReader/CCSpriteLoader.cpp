/*
 * Creates plain sprites and applies frame, flipping, colour, opacity and blending from the record.
 * Each handler takes over a single property name and passes the others to the same handler of
 * CCNodeLoader. Because nodeAs can give null, the setters are guarded, yet a recognised name is
 * consumed in either case.
 */
#include "CCBReader/CCSpriteLoader.h"

#include <cstring>

#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace extension {

CCSpriteLoader *CCSpriteLoader::loader()
{
    CCSpriteLoader *ret = new CCSpriteLoader();
    // Leaves ownership to the autorelease pool; registering the loader in a library adds the
    // reference that keeps it alive.
    ret->autorelease();
    return ret;
}

CCNode *CCSpriteLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    // Starts without an image; "displayFrame" supplies it if the record has a usable one.
    return CCSprite::create();
}

void CCSpriteLoader::onHandlePropTypeSpriteFrame(CCNode *node, CCNode *parent, const char *propertyName,
                                                 CCSpriteFrame *spriteFrame, CCBReader *reader)
{
    if (std::strcmp(propertyName, "displayFrame") == 0) {
        CCSprite *sprite = nodeAs<CCSprite>(node, propertyName);
        // A null frame is skipped, so the sprite keeps what it shows.
        if (sprite && spriteFrame)
            sprite->setDisplayFrame(spriteFrame);
        return;
    }
    CCNodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

// flip must point to two bools, horizontal first and vertical second. For example, true and false
// mirror the sprite left to right only.
void CCSpriteLoader::onHandlePropTypeFlip(CCNode *node, CCNode *parent, const char *propertyName, bool *flip,
                                          CCBReader *reader)
{
    if (std::strcmp(propertyName, "flip") == 0) {
        if (CCSprite *sprite = nodeAs<CCSprite>(node, propertyName)) {
            // Both axes are written each time, so a false clears an earlier flip on that axis.
            sprite->setFlipX(flip[0]);
            sprite->setFlipY(flip[1]);
        }
        return;
    }
    CCNodeLoader::onHandlePropTypeFlip(node, parent, propertyName, flip, reader);
}

void CCSpriteLoader::onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName, ccColor3B color,
                                            CCBReader *reader)
{
    // Sets the three colour channels only; opacity comes separately, through onHandlePropTypeByte.
    if (std::strcmp(propertyName, "color") == 0) {
        if (CCSprite *sprite = nodeAs<CCSprite>(node, propertyName))
            sprite->setColor(color);
        return;
    }
    CCNodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void CCSpriteLoader::onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName, unsigned char byte,
                                          CCBReader *reader)
{
    // The full byte range is accepted, so no check is needed before the setter.
    if (std::strcmp(propertyName, "opacity") == 0) {
        if (CCSprite *sprite = nodeAs<CCSprite>(node, propertyName))
            sprite->setOpacity(byte);
        return;
    }
    CCNodeLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void CCSpriteLoader::onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                               ccBlendFunc blendFunc, CCBReader *reader)
{
    // Unlike the nine-slice loader, which ignores this property, a plain sprite takes the blending
    // from the record.
    if (std::strcmp(propertyName, "blendFunc") == 0) {
        if (CCSprite *sprite = nodeAs<CCSprite>(node, propertyName))
            sprite->setBlendFunc(blendFunc);
        return;
    }
    CCNodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

} // namespace extension
} // namespace tern2d
