// A tagged value that native code pushes into Lua: a number, flag, text, engine object, or a table built
// from a dictionary or a list of such values.
#pragma once

#include <list>
#include <map>
#include <string>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCLuaValue;

typedef std::map<std::string, CCLuaValue> CCLuaValueDict;
typedef std::list<CCLuaValue> CCLuaValueArray;

enum CCLuaValueType {
    CCLuaValueTypeInt = 0,
    CCLuaValueTypeFloat = 1,
    CCLuaValueTypeBoolean = 2,
    CCLuaValueTypeString = 3,
    CCLuaValueTypeDict = 4,
    CCLuaValueTypeArray = 5,
    CCLuaValueTypeCCObject = 6,
};

// Holds its own copy of a text, dictionary or list, and a reference to an object (retained while held).
class CCLuaValue
{
public:
    static CCLuaValue intValue(int value);
    static CCLuaValue floatValue(float value);
    static CCLuaValue booleanValue(bool value);
    static CCLuaValue stringValue(const char *value);
    static CCLuaValue stringValue(const std::string &value);
    static CCLuaValue dictValue(const CCLuaValueDict &dict);
    static CCLuaValue arrayValue(const CCLuaValueArray &array);
    // `object` must not be null; `objectTypename` is the Lua class it is pushed as.
    static CCLuaValue ccobjectValue(CCObject *object, const char *objectTypename);
    static CCLuaValue ccobjectValue(CCObject *object, const std::string &objectTypename);

    // The integer 0.
    CCLuaValue();
    CCLuaValue(const CCLuaValue &other);
    CCLuaValue &operator=(const CCLuaValue &other);
    ~CCLuaValue();

    CCLuaValueType getType() const { return type; }
    const std::string &getObjectTypename() const { return *ccobjectType; }

    int intValue() const { return field.intValue; }
    float floatValue() const { return field.floatValue; }
    bool booleanValue() const { return field.booleanValue; }
    const std::string &stringValue() const { return *field.stringValue; }
    const CCLuaValueDict &dictValue() const { return *field.dictValue; }
    const CCLuaValueArray &arrayValue() const { return *field.arrayValue; }
    CCObject *ccobjectValue() const { return field.ccobjectValue; }

private:
    void copy(const CCLuaValue &other);
    void clear();

    union {
        int intValue;
        float floatValue;
        bool booleanValue;
        std::string *stringValue;
        CCLuaValueDict *dictValue;
        CCLuaValueArray *arrayValue;
        CCObject *ccobjectValue;
    } field;
    CCLuaValueType type;
    std::string *ccobjectType; // set for objects only
};

} // namespace tern2d
