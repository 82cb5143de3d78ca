// Hand-written bindings of the widget and animation package: widget, armature, timeline and background
// loading events delivered to Lua functions, and layout margins as tables. A bridge wraps one Lua function
// (its handler id) and is the engine object's target; the owner's script-object dictionary keeps it alive
// (the engines do not retain their targets), the background loader keeps its own until it called back.
#pragma once

#include "Studio/ActionTimeline/ActionTimeline.h"
#include "Studio/ActionTimeline/Frame.h"
#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/CCBone.h"
#include "Studio/Armature/animation/CCArmatureAnimation.h"
#include "cocoa/CCObject.h"

extern "C" {
#include "lua.h"
}

namespace tern2d {

class CCLuaStack;

// What the three bridges share: the handler and the state it belongs to. A bridge releases its handler when
// it dies, and delivers nothing once that state closed or while its handler is 0.
class LuaStudioBridge : public CCObject
{
public:
    ~LuaStudioBridge() override;

    // Takes over `handler`, a handler id of the state L.
    void setHandler(lua_State *L, int handler);
    int getHandler() const { return m_handler; }

protected:
    // Calls the handler with the values `push` pushes onto the stack (it answers their count). The stack
    // gets back its height on entry, and the bridge lives on until the call returned.
    template <class Push> void deliver(Push push);

private:
    int m_handler = 0;
    unsigned long m_stackSerial = 0;
};

class LuaStudioEventListener : public LuaStudioBridge
{
public:
    // Handler 0, autoreleased.
    static LuaStudioEventListener *create();

    // handler(sender, eventType)
    virtual void eventCallbackFunc(CCObject *sender, int eventType);

    // The widgets' listener signatures, each with its own event enumeration.
    template <class Event> void widgetEvent(CCObject *sender, Event type)
    {
        eventCallbackFunc(sender, static_cast<int>(type));
    }
};

class LuaArmatureWrapper : public LuaStudioBridge
{
public:
    // handler(armature, movementType, movementID)
    virtual void movementEventCallback(extension::CCArmature *armature, extension::MovementEventType type,
                                       const char *movementID);
    // handler(bone, frameEventName, originFrameIndex, currentFrameIndex)
    virtual void frameEventCallback(extension::CCBone *bone, const char *frameEventName, int originFrameIndex,
                                    int currentFrameIndex);
    // handler(progress)
    virtual void addArmatureFileInfoAsyncCallback(float progress);
};

class LuaActionTimelineWrapper : public LuaStudioBridge
{
public:
    // handler(frame)
    virtual void frameEventCallback(studio::timeline::Frame *frame);
};

} // namespace tern2d

// Sets the functions into the widget, layout parameter, armature and timeline class tables registered before
// (a class without a table is skipped); returns 0.
int register_all_tern2d_studio_manual(lua_State *L);
