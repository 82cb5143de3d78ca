// The native classes scripts can call by name through CCLuaObjcBridge. The phone platform found classes and
// methods through its run-time lookup; here native code registers them, by class name and selector name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tern2d {

// A value passed between scripts and native class methods: null, a number object with its type code
// ('c' a one-byte flag, 'i' an integer, 'f' a float, ...), a text, a dictionary of values, or some other
// object, which scripts receive as its description.
class CCNativeValue
{
public:
    typedef std::map<std::string, CCNativeValue> Dictionary;

    enum Kind {
        kNull,
        kNumber,
        kString,
        kDictionary,
        kOther,
    };

    CCNativeValue() = default;
    static CCNativeValue number(double value, char typeCode);
    static CCNativeValue boolean(bool value) { return number(value ? 1 : 0, 'c'); }
    static CCNativeValue integer(int value) { return number(value, 'i'); }
    static CCNativeValue floating(float value) { return number(value, 'f'); }
    static CCNativeValue string(const std::string &text);
    static CCNativeValue dictionary(const Dictionary &entries);
    static CCNativeValue other(const std::string &description);

    Kind kind() const { return m_kind; }
    char typeCode() const { return m_typeCode; }
    double numberValue() const { return m_number; }
    // The text of a string, the description of another object.
    const std::string &text() const { return m_text; }
    // Empty unless the value is a dictionary.
    const Dictionary &entries() const;

private:
    Kind m_kind = kNull;
    char m_typeCode = 0;
    double m_number = 0;
    std::string m_text;
    std::shared_ptr<const Dictionary> m_entries;
};

// Class name -> selector name -> method. Main thread only.
class CCNativeClassRegistry
{
public:
    // A class method. `arguments` is null when the script passed no argument table.
    typedef std::function<CCNativeValue(const CCNativeValue::Dictionary *arguments)> Method;

    struct Entry
    {
        // The result's type code: "v" none, "@" an object, "c" a one-byte flag, "i" an integer, "f" a float;
        // scripts receive nil for any other code.
        std::string returnType;
        Method method;
    };

    static CCNativeClassRegistry *sharedRegistry();

    // A selector that takes the argument dictionary ends with ':' ("buy:"); one without arguments does not.
    // Registering a selector again replaces it.
    void registerMethod(const std::string &className, const std::string &selector, const std::string &returnType,
                        Method method);
    void removeClass(const std::string &className);

    bool hasClass(const std::string &className) const;
    // Null when the class has no such selector.
    const Entry *findMethod(const std::string &className, const std::string &selector) const;

private:
    std::map<std::string, std::map<std::string, Entry>> m_classes;
};

} // namespace tern2d
