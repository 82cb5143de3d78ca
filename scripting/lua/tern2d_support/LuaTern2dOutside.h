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

} // namespace tern2d_lua

// The process's one application object is not the script's to destroy: delete raises a Lua error, and the
// collector (which runs for no application value, since none is script-owned) leaves it alone.
void tolua_delete_object(lua_State *L, tern2d::CCApplication *self);
void tolua_collect_object(lua_State *L, tern2d::CCApplication *self);
