#include "Studio/Trigger/ObjectFactory.h"

#include <utility>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Trigger/RegisteredTypes.h"
#include "support/component/CCComponent.h"

namespace tern2d {
namespace extension {

ObjectFactory::TInfo::TInfo() : _fun(nullptr) {}

ObjectFactory::TInfo::TInfo(const std::string &type, Instance instance) : _class(type), _fun(instance)
{
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TInfo::TInfo(const TInfo &other) : _class(other._class), _fun(other._fun) {}

ObjectFactory::TInfo &ObjectFactory::TInfo::operator=(const TInfo &other)
{
    _class = other._class;
    _fun = other._fun;
    return *this;
}

ObjectFactory::TInfo::~TInfo()
{
    _class.clear();
    _fun = nullptr;
}

ObjectFactory::~ObjectFactory() = default;

ObjectFactory *ObjectFactory::getInstance()
{
    // Reached first from the static registrations, in whatever order the linker put them.
    static ObjectFactory *instance = new ObjectFactory();
    // Refers to the table of registering classes so that every link using the factory has them all
    // (see RegisteredTypes.h); only the address is taken, so the order of static initialisation is free.
    const void *volatile registered = kRegisteredTypes;
    (void)registered;
    return instance;
}

void ObjectFactory::registerType(const TInfo &info)
{
    m_typeMap.insert(std::make_pair(info._class, info));
}

// A lookup inserts nothing, so a name asked for before its class registered can still register.
CCObject *ObjectFactory::createObject(const std::string &name)
{
    const auto found = m_typeMap.find(name);
    if (found == m_typeMap.end() || !found->second._fun) {
        return nullptr;
    }
    return found->second._fun();
}

ui::Widget *ObjectFactory::createGUI(const std::string &name)
{
    std::string className = name;
    if (name == "Panel") {
        className = "Layout";
    } else if (name == "TextArea") {
        className = "Label";
    } else if (name == "TextButton") {
        className = "Button";
    }
    return dynamic_cast<ui::Widget *>(createObject(className));
}

CCComponent *ObjectFactory::createComponent(const std::string &name)
{
    std::string className = name;
    if (name == "CCSprite" || name == "CCTMXTiledMap" || name == "CCParticleSystemQuad" || name == "CCArmature" ||
        name == "GUIComponent") {
        className = "CCComRender";
    } else if (name == "CCComAudio" || name == "CCBackgroundAudio") {
        className = "CCComAudio";
    }
    return dynamic_cast<CCComponent *>(createObject(className));
}

} // namespace extension
} // namespace tern2d
