/*
 * Holds the values passed between scripts and native methods, and the process-wide table in which
 * those methods are found. Values are built by the static functions, which set the kind together
 * with the field belonging to it; the other fields keep their defaults. Methods must be registered
 * before a script call can find them.
 */
#include "tern2d_support/platform/linux/CCNativeClassRegistry.h"

namespace tern2d {

CCNativeValue CCNativeValue::number(double value, char typeCode)
{
    CCNativeValue v;
    v.m_kind = kNumber;
    v.m_number = value;
    v.m_typeCode = typeCode;
    return v;
}

CCNativeValue CCNativeValue::string(const std::string &text)
{
    CCNativeValue v;
    v.m_kind = kString;
    v.m_text = text;
    return v;
}

CCNativeValue CCNativeValue::dictionary(const Dictionary &entries)
{
    CCNativeValue v;
    v.m_kind = kDictionary;
    // Copies of the value share this one constant dictionary, so copying a nested value stays
    // cheap.
    v.m_entries = std::make_shared<const Dictionary>(entries);
    return v;
}

CCNativeValue CCNativeValue::other(const std::string &description)
{
    CCNativeValue v;
    v.m_kind = kOther;
    v.m_text = description;
    return v;
}

const CCNativeValue::Dictionary &CCNativeValue::entries() const
{
    static const Dictionary empty;
    return m_entries ? *m_entries : empty;
}

CCNativeClassRegistry *CCNativeClassRegistry::sharedRegistry()
{
    static CCNativeClassRegistry registry;
    return &registry;
}

void CCNativeClassRegistry::registerMethod(const std::string &className, const std::string &selector,
                                           const std::string &returnType, Method method)
{
    // Creates the class on its first selector.
    m_classes[className][selector] = Entry{returnType, std::move(method)};
}

void CCNativeClassRegistry::removeClass(const std::string &className)
{
    // Ends the life of the class's entries, and with it pointers findMethod gave out for them.
    m_classes.erase(className);
}

bool CCNativeClassRegistry::hasClass(const std::string &className) const
{
    return m_classes.count(className) != 0;
}

const CCNativeClassRegistry::Entry *CCNativeClassRegistry::findMethod(const std::string &className,
                                                                      const std::string &selector) const
{
    // Uses find, since operator[] would add an empty class that hasClass then reports as present.
    auto cls = m_classes.find(className);
    if (cls == m_classes.end()) {
        return nullptr;
    }
    auto method = cls->second.find(selector);
    return method == cls->second.end() ? nullptr : &method->second;
}

} // namespace tern2d
