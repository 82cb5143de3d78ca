/*
 * Puts checks in front of the native text element, scene reader and timeline operations that
 * scripts call. The scene reader functions all turn on one shared reader: purge ends it, while
 * delete and the collector leave it alone and destroy other readers only. Wherever a reader is
 * ended, its userdata is detached first.
 */
#include "tern2d_support/LuaStudioOutside.h"

#include "platform/CCCommon.h"
#include "tolua/tolua_owned.h"

namespace tern2d {
namespace lua_studio {

bool richElementTextInit(RichElementText *self, int tag, const ccColor3B &color, GLubyte opacity, const char *text,
                         const char *fontName, float fontSize)
{
    if (!text || !fontName) {
        return false;
    }
    return self->init(tag, color, opacity, text, fontName, fontSize);
}

RichElementText *richElementTextCreate(int tag, const ccColor3B &color, GLubyte opacity, const char *text,
                                       const char *fontName, float fontSize)
{
    if (!text || !fontName) {
        return nullptr;
    }
    return RichElementText::create(tag, color, opacity, text, fontName, fontSize);
}

void sceneReaderPurge(extension::SceneReader *self, lua_State *L)
{
    toluafix_remove_plain_object(L, extension::SceneReader::existingSharedReader());
    self->purge();
}

void timelineSetActionTimeline(studio::timeline::Timeline *self, studio::timeline::ActionTimeline *action)
{
    // An action without a list of timelines counts as not holding this one. A null action passes
    // the test and is set.
    CCArray *held = action ? action->getTimelines() : nullptr;
    if (action && !(held && held->containsObject(self))) {
        CCLog("Timeline::setActionTimeline: the action does not hold this timeline; ignored");
        return;
    }
    self->setActionTimeline(action);
}

} // namespace lua_studio

namespace extension {

void tolua_delete_object(lua_State *L, SceneReader *self)
{
    if (self == SceneReader::existingSharedReader()) {
        luaL_error(L, "the shared scene reader is ended by purge, not destroyed in function 'delete'");
        return;
    }
    toluafix_remove_plain_object(L, self);
    delete self;
}

void tolua_collect_object(lua_State *L, SceneReader *self)
{
    // Collection can start in the middle of unrelated script code, so this returns quietly where
    // delete raises an error.
    if (self == SceneReader::existingSharedReader()) {
        return;
    }
    toluafix_remove_plain_object(L, self);
    delete self;
}

} // namespace extension
} // namespace tern2d
