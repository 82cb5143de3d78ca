#include "openal/CDNotificationCenter.h"

#include <algorithm>

namespace TernAudio {

const char *const kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";
const char *const kCDN_BadAlContext = "kCDN_BadAlContext";
const char *const kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";

CDNotificationCenter *CDNotificationCenter::defaultCenter()
{
    static CDNotificationCenter center;
    return &center;
}

int CDNotificationCenter::addObserver(const std::string &name, Handler handler)
{
    if (name.empty() || !handler) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(listLock);
    auto observer = std::make_shared<Observer>();
    observer->id = ++lastId;
    observer->name = name;
    observer->handler = std::move(handler);
    observers.push_back(observer);
    return observer->id;
}

void CDNotificationCenter::removeObserver(int observerId)
{
    std::shared_ptr<Observer> observer;
    {
        std::lock_guard<std::mutex> guard(listLock);
        auto it = std::find_if(observers.begin(), observers.end(),
                               [observerId](const std::shared_ptr<Observer> &o) { return o->id == observerId; });
        if (it == observers.end()) {
            return;
        }
        observer = *it;
        observers.erase(it);
    }
    // Waits for a call in progress on another thread.
    std::lock_guard<std::recursive_mutex> calling(observer->calling);
    observer->removed = true;
}

void CDNotificationCenter::postNotification(const std::string &name)
{
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard<std::mutex> guard(listLock);
        for (const auto &observer : observers) {
            if (observer->name == name) {
                matching.push_back(observer);
            }
        }
    }
    for (const auto &observer : matching) {
        std::lock_guard<std::recursive_mutex> calling(observer->calling);
        if (!observer->removed) {
            observer->handler();
        }
    }
}

} // namespace TernAudio
