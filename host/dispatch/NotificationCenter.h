// The platform's notification centre for native observers: named notifications posted by the app's
// life cycle (launch, active, resign, background, foreground, terminate, memory warning) and delivered synchronously, in
// registration order, on the posting thread (the main thread for the life cycle).
#pragma once

#include <any>
#include <functional>
#include <map>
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
extern const char *const UIApplicationWillEnterForegroundNotification;
extern const char *const UIApplicationDidReceiveMemoryWarningNotification;
// Posted by the view tree's text fields and text views after each typed change, with the view as object.
extern const char *const UITextFieldTextDidChangeNotification;
extern const char *const UITextViewTextDidChangeNotification;
// Posted by a text field, with itself as object, when it becomes first responder and when it resigns.
extern const char *const UITextFieldTextDidBeginEditingNotification;
extern const char *const UITextFieldTextDidEndEditingNotification;
// Posted by a text view, with itself as object, when it becomes first responder.
extern const char *const UITextViewTextDidBeginEditingNotification;
// Posted without an object on the main thread when the status bar's interface orientation changes.
extern const char *const UIApplicationDidChangeStatusBarOrientationNotification;
// Posted without an object on the main thread before the status bar takes a new frame; the user
// information holds the new frame (a ui::Rect) under UIApplicationStatusBarFrameUserInfoKey.
extern const char *const UIApplicationWillChangeStatusBarFrameNotification;
extern const char *const UIApplicationStatusBarFrameUserInfoKey;

// One delivery: the name and the object it was posted with (null: none). The object is compared by
// address only and never dereferenced by the centre.
struct Notification
{
    std::string name;
    const void *object = nullptr;
    // Values the poster adds, by key; empty for most notifications.
    std::map<std::string, std::any> userInfo = {};
};

class NotificationCenter
{
public:
    using Handler = std::function<void()>;
    using NotificationHandler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // An id for removeObserver (never 0); an empty name or handler is refused with 0. Any thread.
    int addObserver(const std::string &name, Handler handler);
    // The same for handlers that read the notification: with `sender` null they hear every post of
    // `name`, otherwise only the posts made with that object.
    int addObserver(const std::string &name, const void *sender, NotificationHandler handler);
    // Unknown ids are ignored; a handler may remove itself.
    void removeObserver(int observerId);
    // Calls every observer of `name` registered when the post began.
    void postNotification(const std::string &name);
    // With an object: observers of any sender and observers of that object hear it.
    void postNotification(const std::string &name, const void *object);
    // With an object (may be null) and user information.
    void postNotification(const std::string &name, const void *object, std::map<std::string, std::any> userInfo);
    // Whether `name` has been posted at least once in this process (a late observer of the launch
    // asks it); forget() clears the record for tests.
    bool hasPosted(const std::string &name) const;
    void forget();

private:
    struct Observer
    {
        int id;
        std::string name;
        const void *sender = nullptr;
        NotificationHandler handler;
        bool removed = false;
    };

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Observer>> m_observers;
    std::set<std::string> m_posted;
    int m_lastId = 0;
};

} // namespace host
