// Loading an image into a widget's renderer, plain sprite or nine-slice sprite alike.
#pragma once

#include "Studio/GUI/BaseClasses/Widget.h"

namespace tern2d {
namespace ui {

// (Re)initialises `renderer` (a CCSprite or a CCScale9Sprite) from the image file (local) or from the
// sprite frame of the shared frame cache (plist). A null or empty name, a file that cannot be loaded or
// a frame not in the cache leaves the renderer untouched and answers false; the last two are logged
// with `owner` (the widget's class name). Main thread only.
bool loadRendererImage(CCNode *renderer, const char *name, TextureResType type, const char *owner);

// Scale (1, 1) when a side of `content` is not above 0; otherwise the scale that stretches `content` to
// `size`. Answers whether it stretched.
bool scaleRendererToSize(CCNode *renderer, const CCSize &content, const CCSize &size);

} // namespace ui
} // namespace tern2d
