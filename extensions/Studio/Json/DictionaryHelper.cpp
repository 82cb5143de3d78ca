#include "Studio/Json/DictionaryHelper.h"

#include <cfloat>
#include <climits>

namespace tern2d {
namespace extension {

namespace {

DictionaryHelper *sharedHelper = nullptr;

// What a lookup that finds nothing answers. The library's own operator[] asserts on a missing name and on
// a value that is not an object, so every lookup here goes through FindMember on a checked object instead.
const rapidjson::Value &nullValue()
{
    static const rapidjson::Value null;
    return null;
}

// The first member of that name (the library compares by length and bytes), or null when the value is
// not an object, the key is null or no member has the name.
const rapidjson::Value *member(const rapidjson::Value &value, const char *key)
{
    if (!value.IsObject() || key == nullptr) {
        return nullptr;
    }
    rapidjson::Value::ConstMemberIterator found = value.FindMember(key);
    return found == value.MemberEnd() ? nullptr : &found->value;
}

const rapidjson::Value *element(const rapidjson::Value *array, int index)
{
    if (array == nullptr || !array->IsArray() || index < 0 ||
        static_cast<rapidjson::SizeType>(index) >= array->Size()) {
        return nullptr;
    }
    return &(*array)[static_cast<rapidjson::SizeType>(index)];
}

bool present(const rapidjson::Value *found)
{
    return found != nullptr && !found->IsNull();
}

// Any stored number through double. A number no float can hold (beyond FLT_MAX) gives the default, as an
// integer read out of int range does, rather than an infinity that would spread through positions.
float toFloat(const rapidjson::Value *found, float defaultValue)
{
    if (!present(found) || !found->IsNumber()) {
        return defaultValue;
    }
    double number = found->GetDouble();
    if (number > FLT_MAX || number < -FLT_MAX) {
        return defaultValue;
    }
    return static_cast<float>(number);
}

} // namespace

DictionaryHelper *DictionaryHelper::shareHelper()
{
    if (sharedHelper == nullptr) {
        sharedHelper = new DictionaryHelper();
    }
    return sharedHelper;
}

void DictionaryHelper::purgeDictionaryHelper()
{
    delete sharedHelper;
    sharedHelper = nullptr;
}

const rapidjson::Value &DictionaryHelper::getSubDictionary_json(const rapidjson::Value &value, const char *key)
{
    const rapidjson::Value *found = member(value, key);
    return found ? *found : nullValue();
}

const rapidjson::Value &DictionaryHelper::getSubDictionary_json(const rapidjson::Value &value, const char *key,
                                                                int index)
{
    const rapidjson::Value *found = element(member(value, key), index);
    return found ? *found : nullValue();
}

const rapidjson::Value &DictionaryHelper::getSubDictionary_json(const rapidjson::Value &value, int index)
{
    const rapidjson::Value *found = element(&value, index);
    return found ? *found : nullValue();
}

int DictionaryHelper::getIntValue_json(const rapidjson::Value &value, const char *key, int defaultValue)
{
    const rapidjson::Value *found = member(value, key);
    if (!present(found) || !found->IsNumber()) {
        return defaultValue;
    }
    if (found->IsInt()) {
        return found->GetInt();
    }
    // A fraction or exponent the editor never writes: truncate toward zero as a C cast would, but only
    // inside int range, where the conversion is defined; anything larger reads as absent.
    double number = found->GetDouble();
    if (!(number > static_cast<double>(INT_MIN) - 1.0 && number < static_cast<double>(INT_MAX) + 1.0)) {
        return defaultValue;
    }
    return static_cast<int>(number);
}

float DictionaryHelper::getFloatValue_json(const rapidjson::Value &value, const char *key, float defaultValue)
{
    return toFloat(member(value, key), defaultValue);
}

bool DictionaryHelper::getBooleanValue_json(const rapidjson::Value &value, const char *key, bool defaultValue)
{
    const rapidjson::Value *found = member(value, key);
    if (!present(found)) {
        return defaultValue;
    }
    return found->IsTrue();
}

const char *DictionaryHelper::getStringValue_json(const rapidjson::Value &value, const char *key,
                                                  const char *defaultValue)
{
    const rapidjson::Value *found = member(value, key);
    if (!present(found) || !found->IsString()) {
        return defaultValue;
    }
    return found->GetString();
}

int DictionaryHelper::getArrayCount_json(const rapidjson::Value &value, const char *key, int defaultValue)
{
    const rapidjson::Value *found = member(value, key);
    if (!present(found) || !found->IsArray()) {
        return defaultValue;
    }
    return static_cast<int>(found->Size());
}

float DictionaryHelper::getFloatValueFromArray_json(const rapidjson::Value &value, const char *arrayKey,
                                                    int index, float defaultValue)
{
    return toFloat(element(member(value, arrayKey), index), defaultValue);
}

const char *DictionaryHelper::getStringValueFromArray_json(const rapidjson::Value &value, const char *arrayKey,
                                                           int index, const char *defaultValue)
{
    const rapidjson::Value *found = element(member(value, arrayKey), index);
    if (!present(found) || !found->IsString()) {
        return defaultValue;
    }
    return found->GetString();
}

const rapidjson::Value &DictionaryHelper::getDictionaryFromArray_json(const rapidjson::Value &value,
                                                                      const char *key, int index)
{
    return getSubDictionary_json(value, key, index);
}

bool DictionaryHelper::checkObjectExist_json(const rapidjson::Value &value)
{
    return !value.IsNull();
}

bool DictionaryHelper::checkObjectExist_json(const rapidjson::Value &value, const char *key)
{
    return member(value, key) != nullptr;
}

bool DictionaryHelper::checkObjectExist_json(const rapidjson::Value &value, int index)
{
    return element(&value, index) != nullptr;
}

} // namespace extension
} // namespace tern2d
