#include "CCBReader/CCSpriteLoader.h"

#include <cstring>

#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace extension {

CCSpriteLoader *CCSpriteLoader::loader()
{
    CCSpriteLoader *ret = new CCSpriteLoader();
    ret->autorelease();
    return ret;
}

CCNode *CCSpriteLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    return CCSprite::create();
}

// Each handler falls back to the base when the node is not a sprite (a placeholder's embedded root takes
// the placeholder's extra properties through this loader).
void CCSpriteLoader::onHandlePropTypeSpriteFrame(CCNode *node, CCNode *parent, const char *propertyName,
                                                 CCSpriteFrame *spriteFrame, CCBReader *reader)
{
    CCSprite *sprite = dynamic_cast<CCSprite *>(node);
    if (sprite && std::strcmp(propertyName, "displayFrame") == 0) {
        if (spriteFrame)
            sprite->setDisplayFrame(spriteFrame);
        return;
    }
    CCNodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

void CCSpriteLoader::onHandlePropTypeFlip(CCNode *node, CCNode *parent, const char *propertyName, bool *flip,
                                          CCBReader *reader)
{
    CCSprite *sprite = dynamic_cast<CCSprite *>(node);
    if (sprite && std::strcmp(propertyName, "flip") == 0) {
        sprite->setFlipX(flip[0]);
        sprite->setFlipY(flip[1]);
        return;
    }
    CCNodeLoader::onHandlePropTypeFlip(node, parent, propertyName, flip, reader);
}

void CCSpriteLoader::onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName, ccColor3B color,
                                            CCBReader *reader)
{
    CCSprite *sprite = dynamic_cast<CCSprite *>(node);
    if (sprite && std::strcmp(propertyName, "color") == 0) {
        sprite->setColor(color);
        return;
    }
    CCNodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void CCSpriteLoader::onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName, unsigned char byte,
                                          CCBReader *reader)
{
    CCSprite *sprite = dynamic_cast<CCSprite *>(node);
    if (sprite && std::strcmp(propertyName, "opacity") == 0) {
        sprite->setOpacity(byte);
        return;
    }
    CCNodeLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void CCSpriteLoader::onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                               ccBlendFunc blendFunc, CCBReader *reader)
{
    CCSprite *sprite = dynamic_cast<CCSprite *>(node);
    if (sprite && std::strcmp(propertyName, "blendFunc") == 0) {
        sprite->setBlendFunc(blendFunc);
        return;
    }
    CCNodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

} // namespace extension
} // namespace tern2d
