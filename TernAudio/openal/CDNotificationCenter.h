// The audio engine's named notifications and the small centre that delivers them to native observers.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TernAudio {

// Posted by the audio manager once it has been built.
extern const char *const kCDN_AudioManagerInitialised;
// Posted by the sound engine when a play failed while no OpenAL context was current.
extern const char *const kCDN_BadAlContext;
// Posted by the sound engine's loader thread when an asynchronous buffer load has finished.
extern const char *const kCDN_AsynchLoadComplete;

// Notifications carry only their name. Observers are called synchronously on the posting thread, which
// for kCDN_AsynchLoadComplete is a loader thread: an observer that touches main-thread state hands the
// work over itself. Any thread may add, remove or post. A handler must not wait for a thread that is
// posting (that thread may be waiting for the handler to return).
class CDNotificationCenter
{
public:
    typedef std::function<void()> Handler;

    // The process-wide centre.
    static CDNotificationCenter *defaultCenter();

    // Answers an id for removeObserver (never 0). An empty name or handler is refused with 0.
    int addObserver(const std::string &name, Handler handler);
    // After this returns the handler is not running on another thread and will not be called again; a
    // handler may remove itself. Unknown ids are ignored.
    void removeObserver(int observerId);
    // Calls every observer of `name` that was registered when the post began, in registration order.
    void postNotification(const std::string &name);

private:
    struct Observer
    {
        int id;
        std::string name;
        Handler handler;
        // Held while the handler runs; recursive so that a handler can post or remove itself.
        std::recursive_mutex calling;
        bool removed = false;
    };

    std::mutex listLock;
    std::vector<std::shared_ptr<Observer>> observers;
    int lastId = 0;
};

} // namespace TernAudio
