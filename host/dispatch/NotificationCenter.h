// The platform's notification centre for native observers: named notifications posted by the app's
// life cycle (launch, active, resign, background, terminate) and delivered synchronously, in
// registration order, on the posting thread (the main thread for the life cycle).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace host {

extern const char *const UIApplicationDidFinishLaunchingNotification;
extern const char *const UIApplicationDidBecomeActiveNotification;
extern const char *const UIApplicationWillResignActiveNotification;
extern const char *const UIApplicationDidEnterBackgroundNotification;
extern const char *const UIApplicationWillTerminateNotification;

class NotificationCenter
{
public:
    using Handler = std::function<void()>;

    static NotificationCenter &defaultCenter();

    // An id for removeObserver (never 0); an empty name or handler is refused with 0. Any thread.
    int addObserver(const std::string &name, Handler handler);
    // Unknown ids are ignored; a handler may remove itself.
    void removeObserver(int observerId);
    // Calls every observer of `name` registered when the post began.
    void postNotification(const std::string &name);
    // Whether `name` has been posted at least once in this process (a late observer of the launch
    // asks it); forget() clears the record for tests.
    bool hasPosted(const std::string &name) const;
    void forget();

private:
    struct Observer
    {
        int id;
        std::string name;
        Handler handler;
        bool removed = false;
    };

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Observer>> m_observers;
    std::set<std::string> m_posted;
    int m_lastId = 0;
};

} // namespace host
