// Classes by name: the build's Info.plist names the statistics delegate ("Statistics_Delegate"), the
// platform delegate ("Platform_Type") and the payment delegate ("Platform_Pay_Type"), and each such
// class registers here, under its name, the function that answers its shared instance. A name nobody
// registered answers null. Any thread.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

// The Info.plist keys that name a class.
namespace CVClassKeys {
inline constexpr const char *kStatisticsDelegate = "Statistics_Delegate";
inline constexpr const char *kPlatformType = "Platform_Type";
inline constexpr const char *kPlatformPayType = "Platform_Pay_Type";
} // namespace CVClassKeys

template <class Base>
class CVClassRegistry
{
public:
    // Answers the class's shared instance (which lives for the process).
    using SharedInstance = std::function<Base *()>;

    // Registers (or replaces) the class of that name.
    static void registerClass(const std::string &name, SharedInstance shared)
    {
        std::lock_guard<std::mutex> lock(mutex());
        classes()[name] = std::move(shared);
    }
    static void unregisterClass(const std::string &name)
    {
        std::lock_guard<std::mutex> lock(mutex());
        classes().erase(name);
    }
    static bool isRegistered(const std::string &name)
    {
        std::lock_guard<std::mutex> lock(mutex());
        return classes().count(name) != 0;
    }
    // The shared instance of the class of that name; null when none is registered.
    static Base *sharedInstanceOf(const std::string &name)
    {
        SharedInstance shared;
        {
            std::lock_guard<std::mutex> lock(mutex());
            const auto found = classes().find(name);
            if (found == classes().end())
                return nullptr;
            shared = found->second;
        }
        return shared ? shared() : nullptr;
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::map<std::string, SharedInstance> &classes()
    {
        static std::map<std::string, SharedInstance> map;
        return map;
    }
};
