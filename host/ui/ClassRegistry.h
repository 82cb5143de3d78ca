// Classes looked up by name at run time: a table of names to factories of one base type, for callers
// that hold class names as data (the URL table of the SDK's web pages). Any thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace host {
namespace ui {

template <class Base>
class ClassRegistry
{
public:
    using Factory = std::function<std::shared_ptr<Base>()>;

    // Registers `factory` under `name`. False for an empty name or factory and for a name already taken
    // (the first registration stays).
    static bool registerClass(const std::string &name, Factory factory)
    {
        if (name.empty() || !factory) {
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex());
        return table().emplace(name, std::move(factory)).second;
    }

    static bool hasClass(const std::string &name)
    {
        std::lock_guard<std::mutex> lock(mutex());
        return table().count(name) != 0;
    }

    // A new instance of the class of that name; null when no class has it.
    static std::shared_ptr<Base> create(const std::string &name)
    {
        Factory factory;
        {
            std::lock_guard<std::mutex> lock(mutex());
            const auto found = table().find(name);
            if (found == table().end()) {
                return nullptr;
            }
            factory = found->second;
        }
        return factory();
    }

private:
    static std::map<std::string, Factory> &table()
    {
        static std::map<std::string, Factory> classes;
        return classes;
    }
    static std::mutex &mutex()
    {
        static std::mutex lock;
        return lock;
    }
};

} // namespace ui
} // namespace host
