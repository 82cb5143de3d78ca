/*
 * Keeps a list of observers and calls those that match a posted name and object, on the thread
 * that posts. A post records the name and copies the matching observers under the mutex, then
 * calls them one at a time with the mutex released, so handlers may add, remove or post
 * themselves. Removal both erases an observer from the list and flags it, since a post under way
 * works from its own copy. The record of posted names is separate from the observers and outlasts
 * them.
 */
#include "dispatch/NotificationCenter.h"

#include <algorithm>

namespace host {

// Names are matched by their characters, not by address, so an equal string built elsewhere
// reaches the same observers.
const char *const UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char *const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char *const UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char *const UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char *const UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char *const UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char *const UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

const char *const UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
const char *const UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
const char *const UIApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
const char *const UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
const char *const UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
const char *const UITextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
const char *const UIApplicationWillChangeStatusBarFrameNotification =
    "UIApplicationWillChangeStatusBarFrameNotification";
const char *const UIApplicationStatusBarFrameUserInfoKey = "UIApplicationStatusBarFrameUserInfoKey";

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Never destroyed: observers may still be removed by objects that outlive static destruction.
    static NotificationCenter *const center = new NotificationCenter();
    return *center;
}

int NotificationCenter::addObserver(const std::string &name, Handler handler)
{
    // Checked before wrapping, because the lambda below is itself a non-empty handler and would
    // pass the other overload's check.
    if (!handler)
        return 0;
    return addObserver(name, nullptr, [handler](const Notification &) { handler(); });
}

int NotificationCenter::addObserver(const std::string &name, const void *sender, NotificationHandler handler)
{
    if (name.empty() || !handler)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Shared ownership lets a handler remove itself: the running post still holds the observer, so
    // the closure is not destroyed in the middle of its own call.
    auto observer = std::make_shared<Observer>();
    // Incremented before use, so the first id is 1 and 0 stays free to mean refused.
    observer->id = ++m_lastId;
    observer->name = name;
    observer->sender = sender;
    observer->handler = std::move(handler);
    m_observers.push_back(observer);
    return observer->id;
}

void NotificationCenter::removeObserver(int observerId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it) {
        // The flag stops a post that has already copied this observer but not yet reached it;
        // erasing it from the list would not affect that copy.
        if ((*it)->id == observerId) {
            (*it)->removed = true;
            m_observers.erase(it);
            return;
        }
    }
}

void NotificationCenter::postNotification(const std::string &name)
{
    postNotification(name, nullptr);
}

void NotificationCenter::postNotification(const std::string &name, const void *object)
{
    postNotification(name, object, {});
}

void NotificationCenter::postNotification(const std::string &name, const void *object,
                                          std::map<std::string, std::any> userInfo)
{
    const Notification notification{name, object, std::move(userInfo)};
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before the handlers run and even when nobody observes the name, so hasPosted()
        // already answers true inside a handler.
        m_posted.insert(name);
        for (const auto &observer : m_observers) {
            // An observer with sender A hears a post with object A, but not one with object B or
            // with none; a null sender matches all three.
            if (observer->name == name && (!observer->sender || observer->sender == object))
                targets.push_back(observer);
        }
    }
    for (const auto &observer : targets) {
        bool removed;
        {
            // Taken again for each observer, just to read the flag, and released before the
            // handler runs: held across the call, it would deadlock a handler that calls back into
            // the centre.
            std::lock_guard<std::mutex> lock(m_mutex);
            removed = observer->removed;
        }
        if (!removed)
            observer->handler(notification);
    }
}

bool NotificationCenter::hasPosted(const std::string &name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_posted.count(name) > 0;
}

void NotificationCenter::forget()
{
    // Observers stay registered; just the record of names is emptied.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_posted.clear();
}

} // namespace host
