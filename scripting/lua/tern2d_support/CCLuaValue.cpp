/*
 * Builds, copies and frees a tagged value whose union holds either a plain number or flag, or a
 * pointer it is responsible for. The tag decides which member is valid, so copy and clear switch
 * on it and must stay in step: what one allocates or retains, the other deletes or releases. A
 * value starts as the integer 0, which owns nothing, and the named constructors fill it from
 * there.
 */
#include "tern2d_support/CCLuaValue.h"

namespace tern2d {

CCLuaValue CCLuaValue::intValue(int value)
{
    CCLuaValue v;
    v.type = CCLuaValueTypeInt;
    v.field.intValue = value;
    return v;
}

CCLuaValue CCLuaValue::floatValue(float value)
{
    CCLuaValue v;
    v.type = CCLuaValueTypeFloat;
    v.field.floatValue = value;
    return v;
}

CCLuaValue CCLuaValue::booleanValue(bool value)
{
    CCLuaValue v;
    v.type = CCLuaValueTypeBoolean;
    v.field.booleanValue = value;
    return v;
}

CCLuaValue CCLuaValue::stringValue(const char *value)
{
    // A null pointer becomes empty text, since std::string cannot be built from null.
    return stringValue(std::string(value ? value : ""));
}

CCLuaValue CCLuaValue::stringValue(const std::string &value)
{
    CCLuaValue v;
    v.type = CCLuaValueTypeString;
    v.field.stringValue = new std::string(value);
    return v;
}

CCLuaValue CCLuaValue::dictValue(const CCLuaValueDict &dict)
{
    CCLuaValue v;
    v.type = CCLuaValueTypeDict;
    // Copies the whole map and, through the copy constructor, each value in it; nested objects
    // gain a reference for every copy.
    v.field.dictValue = new CCLuaValueDict(dict);
    return v;
}

CCLuaValue CCLuaValue::arrayValue(const CCLuaValueArray &array)
{
    CCLuaValue v;
    v.type = CCLuaValueTypeArray;
    v.field.arrayValue = new CCLuaValueArray(array);
    return v;
}

CCLuaValue CCLuaValue::ccobjectValue(CCObject *object, const char *objectTypename)
{
    return ccobjectValue(object, std::string(objectTypename ? objectTypename : "CCObject"));
}

CCLuaValue CCLuaValue::ccobjectValue(CCObject *object, const std::string &objectTypename)
{
    CCLuaValue v;
    v.type = CCLuaValueTypeCCObject;
    v.field.ccobjectValue = object;
    if (object) {
        object->retain();
    }
    // Allocated even when the object is null, because copy dereferences it for each value of this
    // type.
    v.ccobjectType = new std::string(objectTypename);
    return v;
}

CCLuaValue::CCLuaValue()
    : type(CCLuaValueTypeInt)
    , ccobjectType(nullptr)
{
    field.intValue = 0;
}

CCLuaValue::CCLuaValue(const CCLuaValue &other)
    : type(CCLuaValueTypeInt)
    , ccobjectType(nullptr)
{
    field.intValue = 0;
    copy(other);
}

CCLuaValue &CCLuaValue::operator=(const CCLuaValue &other)
{
    // Without this test, assigning a value to itself would free its text or table in clear and
    // then copy from the freed memory.
    if (this != &other) {
        clear();
        copy(other);
    }
    return *this;
}

CCLuaValue::~CCLuaValue()
{
    clear();
}

// Overwrites the union without freeing anything, so the value must own nothing on entry: either
// freshly constructed or just cleared.
void CCLuaValue::copy(const CCLuaValue &other)
{
    type = other.type;
    switch (type) {
    case CCLuaValueTypeString:
        field.stringValue = new std::string(*other.field.stringValue);
        break;
    case CCLuaValueTypeDict:
        field.dictValue = new CCLuaValueDict(*other.field.dictValue);
        break;
    case CCLuaValueTypeArray:
        field.arrayValue = new CCLuaValueArray(*other.field.arrayValue);
        break;
    case CCLuaValueTypeCCObject:
        field.ccobjectValue = other.field.ccobjectValue;
        if (field.ccobjectValue) {
            field.ccobjectValue->retain();
        }
        ccobjectType = new std::string(*other.ccobjectType);
        break;
    default:
        field = other.field;
        break;
    }
}

void CCLuaValue::clear()
{
    switch (type) {
    case CCLuaValueTypeString:
        delete field.stringValue;
        break;
    case CCLuaValueTypeDict:
        delete field.dictValue;
        break;
    case CCLuaValueTypeArray:
        delete field.arrayValue;
        break;
    case CCLuaValueTypeCCObject:
        if (field.ccobjectValue) {
            field.ccobjectValue->release();
        }
        delete ccobjectType;
        ccobjectType = nullptr;
        break;
    default:
        break;
    }
    // Back to the integer 0, so a second clear, such as the destructor's, finds nothing left to
    // free.
    type = CCLuaValueTypeInt;
    field.intValue = 0;
}

} // namespace tern2d
