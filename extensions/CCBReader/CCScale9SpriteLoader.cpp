/*
 * Creates nine-slice sprites and applies the properties read for them. Handlers recognise
 * properties by name, narrow the node with nodeAs and call one setter; other names go to
 * CCNodeLoader. Two properties, "blendFunc" and "contentSize", are deliberately consumed without
 * any effect, so that the base loader does not get to apply them.
 */
#include "CCBReader/CCScale9SpriteLoader.h"

#include <cstring>

#include "GUI/CCControlExtension/CCScale9Sprite.h"

namespace tern2d {
namespace extension {

CCScale9SpriteLoader *CCScale9SpriteLoader::loader()
{
    CCScale9SpriteLoader *ret = new CCScale9SpriteLoader();
    // The reference from new is handed to the autorelease pool, so a caller that wants to keep the
    // loader must retain it.
    ret->autorelease();
    return ret;
}

CCNode *CCScale9SpriteLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    // Created without a frame; the image arrives later through the "spriteFrame" property.
    return CCScale9Sprite::create();
}

void CCScale9SpriteLoader::onHandlePropTypeSpriteFrame(CCNode *node, CCNode *parent, const char *propertyName,
                                                       CCSpriteFrame *spriteFrame, CCBReader *reader)
{
    if (std::strcmp(propertyName, "spriteFrame") == 0) {
        CCScale9Sprite *sprite = nodeAs<CCScale9Sprite>(node, propertyName);
        // Both have to be present: a null frame leaves the sprite as it was, and the property
        // still counts as handled.
        if (sprite && spriteFrame)
            sprite->setSpriteFrame(spriteFrame);
        return;
    }
    CCNodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

void CCScale9SpriteLoader::onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName,
                                                  ccColor3B color, CCBReader *reader)
{
    // The colour is set on the nine-slice sprite as a whole, through its own setColor.
    if (std::strcmp(propertyName, "color") == 0) {
        if (CCScale9Sprite *sprite = nodeAs<CCScale9Sprite>(node, propertyName))
            sprite->setColor(color);
        return;
    }
    CCNodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void CCScale9SpriteLoader::onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName,
                                                unsigned char byte, CCBReader *reader)
{
    // The byte is passed on unscaled, from 0 to 255.
    if (std::strcmp(propertyName, "opacity") == 0) {
        if (CCScale9Sprite *sprite = nodeAs<CCScale9Sprite>(node, propertyName))
            sprite->setOpacity(byte);
        return;
    }
    CCNodeLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void CCScale9SpriteLoader::onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                                     ccBlendFunc blendFunc, CCBReader *reader)
{
    if (std::strcmp(propertyName, "blendFunc") == 0)
        return; // the nine parts keep their own blending
    CCNodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void CCScale9SpriteLoader::onHandlePropTypeSize(CCNode *node, CCNode *parent, const char *propertyName, CCSize size,
                                                CCBReader *reader)
{
    // Has to return rather than fall through, since the call at the end would hand the size to the
    // base loader.
    if (std::strcmp(propertyName, "contentSize") == 0)
        return; // a nine-slice sprite is sized by "preferedSize"
    // The spelling with one "r" is the name looked for in the record, while the setter has two.
    // Correcting the string would stop the property from being recognised.
    if (std::strcmp(propertyName, "preferedSize") == 0) {
        if (CCScale9Sprite *sprite = nodeAs<CCScale9Sprite>(node, propertyName))
            sprite->setPreferredSize(size);
        return;
    }
    CCNodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void CCScale9SpriteLoader::onHandlePropTypeFloat(CCNode *node, CCNode *parent, const char *propertyName, float value,
                                                 CCBReader *reader)
{
    // Pairs each inset name with its setter. Being static and const, the table is built once and
    // shared by all calls.
    static const struct
    {
        const char *name;
        void (CCScale9Sprite::*set)(float);
    } insets[] = {
        {"insetLeft", &CCScale9Sprite::setInsetLeft},
        {"insetTop", &CCScale9Sprite::setInsetTop},
        {"insetRight", &CCScale9Sprite::setInsetRight},
        {"insetBottom", &CCScale9Sprite::setInsetBottom},
    };
    for (const auto &inset : insets) {
        if (std::strcmp(propertyName, inset.name) == 0) {
            // Each inset is set by itself, so a record may carry some of the four and leave the
            // others alone. For example, "insetTop" with 12 calls setInsetTop(12) and nothing
            // else.
            if (CCScale9Sprite *sprite = nodeAs<CCScale9Sprite>(node, propertyName))
                (sprite->*inset.set)(value);
            return;
        }
    }
    CCNodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

} // namespace extension
} // namespace tern2d
