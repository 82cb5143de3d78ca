// Events of another event loop that share the main thread with the game: the web engine's (GLib's) main
// context. The engine registers its pump when it starts; every frame and every wait of the game that lets
// the window live runs it once (the main queue's drain, the window's event polling, the clipboard's
// waits), so nothing below the engine needs to know of it. Main thread only.
#pragma once

#include <functional>

namespace host {

class EventPump
{
public:
    using Pump = std::function<void()>;

    // Installs the pump; an empty one removes it.
    static void set(Pump pump);
    // Runs the pump once, without blocking; nothing when none is installed, and nothing from inside the pump
    // itself (a handler it runs that drains the main queue).
    static void run();
};

} // namespace host
