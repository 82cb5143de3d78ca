#include "tern2d_support/LuaTern2dOutside.h"

#include <algorithm>
#include <string>

#include "platform/CCCommon.h"
#include "tolua/tolua_owned.h"

namespace {

// Registry keys: atlas address -> weak-keyed set of the sprite userdata a script gave it; kept pointers.
const char kAtlasUsersKey = 0;
const char kKeptKey = 0;
int s_atlasUsers = 0; // atlases with a set, so that a dying object costs nothing while there are none

void pushRegistryTable(lua_State *L, const char *key)
{
    lua_pushlightuserdata(L, const_cast<char *>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char *>(key));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace

namespace tern2d_lua {

bool initWithImageData(tern2d::CCImage *self, lua_State *L, void *data, int length,
                       tern2d::CCImage::EImageFormat format, int width, int height, int bitsPerComponent)
{
    // Argument 2 is the data (argument 1 the image). The bytes are the block of a full userdata, not a
    // pointer stored in it.
    if (lua_type(L, 2) == LUA_TUSERDATA) {
        data = lua_touserdata(L, 2);
        const size_t block = lua_objlen(L, 2);
        length = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(length, 0)), block));
    }
    return self->initWithImageData(data, length, format, width, height, bitsPerComponent);
}

const char *getData(tern2d::CCImage *self)
{
    const unsigned char *pixels = self->getData();
    if (!pixels) {
        return nullptr;
    }
    // Four bytes a pixel; the copy ends at the first zero byte or with the pixels, never beyond them.
    static std::string text;
    const size_t bytes = static_cast<size_t>(self->getWidth()) * self->getHeight() * 4;
    const unsigned char *end = std::find(pixels, pixels + bytes, 0);
    text.assign(reinterpret_cast<const char *>(pixels), static_cast<size_t>(end - pixels));
    return text.c_str();
}

void setTouchDelegate(tern2d::CCEGLViewProtocol *self, lua_State *L, tern2d::EGLTouchDelegate *delegate)
{
    if (!delegate) {
        luaL_error(L, "a touch delegate is required, nil refused in function 'setTouchDelegate'");
        return;
    }
    self->setTouchDelegate(delegate);
}

void setTextureAtlas(tern2d::CCSprite *self, lua_State *L, tern2d::CCTextureAtlas *atlas)
{
    self->setTextureAtlas(atlas);
    if (!atlas) {
        return;
    }
    const int top = lua_gettop(L);
    pushRegistryTable(L, &kAtlasUsersKey);
    if (toluafix_pushweaktable(L, -1, atlas)) {
        ++s_atlasUsers;
    }
    // Argument 1 is the sprite's userdata: it lives (rooted) as long as the sprite does.
    lua_pushvalue(L, 1);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_settop(L, top);
}

void forgetTextureAtlas(lua_State *L, tern2d::CCObject *object)
{
    // Called from the object's base destructor, where its class can no longer be told: the address decides.
    if (s_atlasUsers == 0 || !object) {
        return;
    }
    const int top = lua_gettop(L);
    pushRegistryTable(L, &kAtlasUsersKey);
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        --s_atlasUsers;
        const int users = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, users) != 0) {
            lua_pop(L, 1);
            // A detached userdata (its sprite died) holds null.
            void **slot = static_cast<void **>(lua_touserdata(L, -1));
            tern2d::CCSprite *sprite = slot ? static_cast<tern2d::CCSprite *>(*slot) : nullptr;
            if (sprite && static_cast<tern2d::CCObject *>(sprite->getTextureAtlas()) == object) {
                sprite->setTextureAtlas(nullptr);
            }
        }
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, users - 1);
    }
    lua_settop(L, top);
}

tern2d::CCSpriteBatchNode *batchNodeWithTexture(tern2d::CCTexture2D *texture, unsigned int capacity)
{
    return texture ? tern2d::CCSpriteBatchNode::createWithTexture(texture, capacity) : nullptr;
}

void setQuads(tern2d::CCTextureAtlas *self, tern2d::ccV3F_C4B_T2F_Quad *quad)
{
    if (!quad || self->getCapacity() == 0) {
        tern2d::CCLog("CCTextureAtlas::setQuads: no quad or no room, nothing copied");
        return;
    }
    self->updateQuad(quad, 0);
}

void *keepData(tern2d::CCTexture2D *self, lua_State *L, void *, unsigned int length)
{
    void *data = lua_touserdata(L, 2);
    if (data && lua_type(L, 2) == LUA_TLIGHTUSERDATA) {
        pushRegistryTable(L, &kKeptKey);
        lua_pushlightuserdata(L, data);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    return self->keepData(data, length);
}

void releaseData(tern2d::CCTexture2D *self, lua_State *L, void *)
{
    void *data = lua_type(L, 2) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, 2) : nullptr;
    if (!data) {
        return;
    }
    pushRegistryTable(L, &kKeptKey);
    lua_pushlightuserdata(L, data);
    lua_rawget(L, -2);
    const bool kept = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if (!kept) {
        lua_pop(L, 1);
        tern2d::CCLog("CCTexture2D::releaseData: not memory keepData was given, not freed");
        return;
    }
    lua_pushlightuserdata(L, data);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    self->releaseData(data);
}

tern2d::CCImage *newCCImage(tern2d::CCRenderTexture *self)
{
    return self->newCCImage(true);
}

} // namespace tern2d_lua

void tolua_delete_object(lua_State *L, tern2d::CCApplication *)
{
    luaL_error(L, "the application lives for the whole process, not destroyed in function 'delete'");
}

void tolua_collect_object(lua_State *, tern2d::CCApplication *)
{
}
