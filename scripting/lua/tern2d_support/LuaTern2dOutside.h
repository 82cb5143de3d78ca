// Bindings of the engine package whose call needs more than the engine operation: the generated binding
// calls these in place of the method (`tolua_outside` in the .pkg files), with the Lua state where the
// check needs it. Also the headers of the classes these bindings reach.
#pragma once

#include "tolua++.h"

#include "platform/CCEGLViewProtocol.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "platform/linux/CCApplication.h"
#include "platform/linux/CCEGLView.h"
#include "support/user_default/CCUserDefault.h"
#include "misc_nodes/CCRenderTexture.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace tern2d_lua {

// CCImage:initWithImageData: the bytes of a full userdata are its block, and a longer length is cut to the
// block's size; a light userdata's pointer and length are taken as given.
bool initWithImageData(tern2d::CCImage *self, lua_State *L, void *data, int length,
                       tern2d::CCImage::EImageFormat format, int width, int height, int bitsPerComponent);

// CCImage:getData: the pixel bytes up to the first zero byte, read within the pixels (they hold no
// terminating zero of their own); null for an image without pixels. Valid until the next call.
const char *getData(tern2d::CCImage *self);

// CCEGLViewProtocol:setTouchDelegate: the view calls its delegate for every touch without a check, so nil
// is refused with a Lua error.
void setTouchDelegate(tern2d::CCEGLViewProtocol *self, lua_State *L, tern2d::EGLTouchDelegate *delegate);

// CCSprite:setTextureAtlas: the sprite keeps no reference, so the state remembers which sprites a script
// pointed at the atlas; when the atlas dies (forgetTextureAtlas) those still pointing at it lose it.
void setTextureAtlas(tern2d::CCSprite *self, lua_State *L, tern2d::CCTextureAtlas *atlas);
// Called for every dying engine object that scripts reached.
void forgetTextureAtlas(lua_State *L, tern2d::CCObject *object);

// CCSpriteBatchNode:createWithTexture: nil for a nil texture (the engine makes a batch that draws nothing).
tern2d::CCSpriteBatchNode *batchNodeWithTexture(tern2d::CCTexture2D *texture,
                                                unsigned int capacity = tern2d::kDefaultSpriteBatchCapacity);

// CCTextureAtlas:setQuads: the quad is copied into the atlas's own buffer as its first quad (the atlas
// would otherwise adopt, and later free, memory it does not own).
void setQuads(tern2d::CCTextureAtlas *self, tern2d::ccV3F_C4B_T2F_Quad *quad);

// CCTexture2D:keepData answers the pointer as a light userdata (a full userdata's block address);
// releaseData frees only a light userdata that keepData answered for a light userdata, and nothing that is
// Lua's memory.
void *keepData(tern2d::CCTexture2D *self, lua_State *L, void *data, unsigned int length);
void releaseData(tern2d::CCTexture2D *self, lua_State *L, void *data);

// CCRenderTexture:newCCImage: the image is flipped; the script owns its one reference.
tern2d::CCImage *newCCImage(tern2d::CCRenderTexture *self);

} // namespace tern2d_lua

// The process's one application object is not the script's to destroy: delete raises a Lua error, and the
// collector (which runs for no application value, since none is script-owned) leaves it alone.
void tolua_delete_object(lua_State *L, tern2d::CCApplication *self);
void tolua_collect_object(lua_State *L, tern2d::CCApplication *self);
