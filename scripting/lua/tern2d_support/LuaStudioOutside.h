// Script functions of the widget and animation package that are not the native operation as it stands: a text
// element refuses a nil text or font name, and the scene reader, reached by plain push, detaches its
// userdata when a script ends it and refuses to end the shared reader behind its shared pointer; a timeline
// is pointed only at an action that holds it.
#pragma once

#include "tern2d_support/LuaStudioWidgets.h"

#include "Studio/ActionTimeline/ActionTimeline.h"
#include "Studio/ActionTimeline/Timeline.h"
#include "Studio/Reader/SceneReader.h"

namespace tern2d {
namespace lua_studio {

bool richElementTextInit(RichElementText *self, int tag, const ccColor3B &color, GLubyte opacity, const char *text,
                         const char *fontName, float fontSize);
RichElementText *richElementTextCreate(int tag, const ccColor3B &color, GLubyte opacity, const char *text,
                                       const char *fontName, float fontSize);

// The native purge, which ends the shared reader whichever reader it is called on, after detaching the
// shared reader's userdata.
void sceneReaderPurge(extension::SceneReader *self, lua_State *L);

// A timeline's pointer to its action is cleared only by an action that holds the timeline: given any other
// action, it would be left pointing at a dead one, so only null or an action holding the timeline is taken
// (anything else is logged and ignored).
void timelineSetActionTimeline(studio::timeline::Timeline *self, studio::timeline::ActionTimeline *action);

} // namespace lua_studio

namespace extension {

// The generated delete and collector of SceneReader, found by argument-dependent lookup: the shared reader
// is never destroyed through them (delete raises a Lua error, the collector leaves it), any other reader is
// destroyed with its userdata detached.
void tolua_delete_object(lua_State *L, SceneReader *self);
void tolua_collect_object(lua_State *L, SceneReader *self);

} // namespace extension
} // namespace tern2d
