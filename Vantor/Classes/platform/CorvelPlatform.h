// The native event queue and the game client's side of the platform bridge. A static class, never
// instantiated.
//
// Native events wait in one first-in first-out queue until the scripts poll them with GetCurrentEvent;
// AddNativeEvent may be called from any thread. Handlers registered per event kind are only kept alive
// and released: nothing calls them, events reach the scripts by polling alone.
//
// The platform-side operations (CorvelPlatform_linux.cpp) reach the developer layer through
// Platform_CallBack and run on the main thread; their answers come back as queued Lua calls through the
// three hand-over operations, which run on the caller's thread.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "Mutex.h"

// One native event: its type and its payload, a JSON text or empty.
struct PlatformEventInfo
{
    int eventType = 0;
    std::string paramCode;
};

// Fixed to int: scripts may record handlers under any number, not only the two named kinds.
enum CORVEL_PLATFORM_EVENT : int
{
    CORVEL_PLATFORM_EVENT_NATIVE_CALLBACK = 0,
    CORVEL_PLATFORM_EVENT_MAX = 1,
};

// The login facts of a chosen area, read from the developer layer's answer.
struct AreaLoginFacts
{
    std::string roleId;
    std::string roleName;
    std::string loginSign;
};

class CorvelPlatform
{
public:
    CorvelPlatform() = delete;

    // Also makes the platform classes that scripts call by name known to the native class bridge.
    static void Init();
    static void Destroy();

    // ---- Native events ----
    // Appends one event; any thread.
    static void AddNativeEvent(int eventType, const std::string &paramCode);
    // Takes the oldest event off the queue into the one current record and returns that record, or null
    // (leaving the record as it was) when the queue is empty. The record is overwritten by the next
    // successful poll. Main thread.
    static PlatformEventInfo *GetCurrentEvent();

    // ---- Script handlers, one per kind; main thread ----
    // Releases the kind's previous handler through the script engine, then stores this one.
    static void registerScriptHandler(CORVEL_PLATFORM_EVENT kind, int handler);
    static void unregisterScriptHandler(CORVEL_PLATFORM_EVENT kind);
    // The stored id, 0 when there is none. Calls nothing.
    static int dispatchScriptHandlerforEvent(CORVEL_PLATFORM_EVENT kind);

    // ---- Hand-overs into the game manager ----
    static void onLoginSuccess(std::string roleId, std::string roleName, std::string loginSign);
    static void onProductConfigResults(std::string text);
    static void roleNameCheckResult(std::string name, int result);

    // ---- Platform side ----
    static std::string getGameSource();
    // The writable documents directory.
    static std::string getResPath();
    // Asks the developer layer for the area's login facts and queues RequestLogin with them (empty texts
    // when it answers nothing usable), then reads the price list into the game manager.
    static void onAreaSelected(int areaId);
    static void onPromoteCode(int code);
    static void onBuyToys(const char *text);
    static void onPay(const char *productId);
    static void onOpenMemberCenter();
    static void showAnnounce(int x, int y, int width, int height, bool showVBar, bool showHBar, int areaId,
                             int type);
    static void closeWebView();
    // Accepts any name at once without asking the developer layer: queues RoleNameCheckResult(name, 1).
    static void checkRoleName(const char *name);
    static void onExit();
    static void InstallCrashHandler();
    // "%02X:%02X:%02X:%02X:%02X:%02X", or "" when there is no such address.
    static std::string getMacAddress();

    // Registers the platform classes scripts reach by name (CCLuaObjcBridge): the phone's run time knew
    // them from the start, here launch names them before any script runs.
    static void registerNativeClasses();

    // The three text members "roleId", "roleName" and "loginSign" of an area answer; a text that does not
    // parse, a missing member or one that is not a text gives "".
    static AreaLoginFacts readAreaAnswer(const char *text);

private:
    static std::deque<PlatformEventInfo> m_allEvent; // guarded by s_eventMutex
    static PlatformEventInfo m_currentEvent;         // written under s_eventMutex, read on the main thread
    static Mutex s_eventMutex;
    static std::map<CORVEL_PLATFORM_EVENT, int> m_scriptDispatchTable;
    static bool s_isInit;
};
