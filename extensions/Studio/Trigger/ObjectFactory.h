// The registry that turns a class name from an editor file into a new object: widgets and their
// readers from UI files, components from scene files, conditions and actions from trigger files.
#pragma once

#include <map>
#include <string>

namespace tern2d {

class CCComponent;
class CCObject;

namespace ui {
class Widget;
}

namespace extension {

// Every creatable class registers itself before main through a static `Type` record. Registration and
// lookups run on the main thread (static initialisation included); there is no lock.
class ObjectFactory
{
public:
    typedef CCObject *(*Instance)();

    // A class name and its creation function. Building one from a name and a function registers it at
    // once; copies do not register.
    struct TInfo
    {
        TInfo();
        TInfo(const std::string &type, Instance instance);
        TInfo(const TInfo &other);
        TInfo &operator=(const TInfo &other);
        ~TInfo();

        std::string _class;
        Instance _fun;
    };

    virtual ~ObjectFactory();

    // Created on the first call and kept for the whole run.
    static ObjectFactory *getInstance();

    // The first registration of a name wins: a later one under the same name changes nothing.
    void registerType(const TInfo &info);
    // A new object of the class registered under the name; null (silently) for an unknown name.
    CCObject *createObject(const std::string &name);
    // The old editor's widget names are translated first ("Panel", "TextArea", "TextButton").
    ui::Widget *createGUI(const std::string &name);
    // The scene file's node kinds are translated to the component that renders or plays them first.
    CCComponent *createComponent(const std::string &name);

private:
    ObjectFactory() = default;

    std::map<std::string, TInfo> m_typeMap;
};

} // namespace extension
} // namespace tern2d
