#pragma once

#include "platform/linux/CCApplication.h"

// The engine's application object: its launch wires the engine, the Lua runtime, the game manager and
// the entry script together. Exactly one exists while the game runs; it is made before the launch and
// destroyed while the GL context and the Lua engine still exist (its destruction ends the audio engine
// and the loader library, which a static object would outlive).
class AppDelegate : public tern2d::CCApplication {
public:
    // The design canvas the game is laid out in.
    static constexpr float kDesignWidth = 640.0f;
    static constexpr float kDesignHeight = 960.0f;
    // The marker file whose presence switches resource descrambling on.
    static constexpr const char* kDescrambleMarker = "res/nd";
    // The entry script, as the Lua engine runs it.
    static constexpr const char* kEntryChunk = "require \"res/scripts/start.lua\"";

    AppDelegate() = default;
    // Ends the audio engine, purges the shared loader library and the native event queue.
    ~AppDelegate() override;

    // The launch: the platform queue, the director on the shared GL view at 30 frames a second with the
    // design resolution (fixed width), the documents directory in the file and Lua search paths, the
    // script proxies and the Lua engine, descrambling by the marker file, the game manager's bindings
    // and global, the documents directory first, the entry script, the game manager's update every
    // frame. True even when the entry script fails; false only when the host set no surface for the view.
    bool applicationDidFinishLaunching() override;
    // Stops the director's animation: no frames are drawn.
    void applicationDidEnterBackground() override;
    // Starts it again.
    void applicationWillEnterForeground() override;
};
