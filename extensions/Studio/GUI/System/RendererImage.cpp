/*
 * Re-initialises a sprite node the caller already has from an image, and stretches a node to a
 * wanted size by setting its scale.
 */
#include "Studio/GUI/System/RendererImage.h"

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "platform/CCCommon.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace ui {

using extension::CCScale9Sprite;

bool loadRendererImage(CCNode *renderer, const char *name, TextureResType type, const char *owner)
{
    if (!renderer || !name || !*name) {
        return false;
    }
    bool loaded = false;
    // The nine-slice class is tried first, then the plain sprite. A renderer of neither class
    // leaves `loaded` false and is reported like a failed load.
    if (CCScale9Sprite *scale9 = dynamic_cast<CCScale9Sprite *>(renderer)) {
        loaded = type == UI_TEX_TYPE_PLIST ? scale9->initWithSpriteFrameName(name) : scale9->initWithFile(name);
    } else if (CCSprite *sprite = dynamic_cast<CCSprite *>(renderer)) {
        loaded = type == UI_TEX_TYPE_PLIST ? sprite->initWithSpriteFrameName(name) : sprite->initWithFile(name);
    }
    if (!loaded) {
        CCLog("%s: cannot load the %s \"%s\"", owner, type == UI_TEX_TYPE_PLIST ? "sprite frame" : "image", name);
    }
    return loaded;
}

bool scaleRendererToSize(CCNode *renderer, const CCSize &content, const CCSize &size)
{
    if (content.width <= 0 || content.height <= 0) {
        renderer->setScale(1.0f);
        return false;
    }
    // Content of 50 x 20 stretched to 100 x 10 gets the scales 2 and 0.5, so proportions are not
    // kept.
    renderer->setScaleX(size.width / content.width);
    renderer->setScaleY(size.height / content.height);
    return true;
}

} // namespace ui
} // namespace tern2d
