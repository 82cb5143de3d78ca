// Typed reads of parsed editor JSON with a default for whatever is missing: every editor-file reader goes
// through here, so a layout or armature file with an absent, null or mistyped member never stops a load.
#pragma once

#include <rapidjson/document.h>

namespace tern2d {
namespace extension {

// In every getter the member is value[key]; the default is answered when the value itself is null, when
// the member is absent or JSON null, and when the member (or array element) has another type than the
// getter reads. Lookups never assert, whatever the value's type: a name looked up in a value that is not
// an object, or an index outside an array, finds the shared null value.
class DictionaryHelper
{
public:
    static DictionaryHelper *shareHelper();
    static void purgeDictionaryHelper();

    // The member, or the shared null value.
    const rapidjson::Value &getSubDictionary_json(const rapidjson::Value &value, const char *key);
    // Element `index` of the member array, or the shared null value.
    const rapidjson::Value &getSubDictionary_json(const rapidjson::Value &value, const char *key, int index);
    // Element `index` of the value array, or the shared null value.
    const rapidjson::Value &getSubDictionary_json(const rapidjson::Value &value, int index);

    // A whole number in int range; a number with a fraction is truncated toward zero.
    int getIntValue_json(const rapidjson::Value &value, const char *key, int defaultValue = 0);
    // Any number, through double.
    float getFloatValue_json(const rapidjson::Value &value, const char *key, float defaultValue = 0.0f);
    // True only for JSON true; any other non-null member is false.
    bool getBooleanValue_json(const rapidjson::Value &value, const char *key, bool defaultValue = false);
    // The member's text, owned by the document.
    const char *getStringValue_json(const rapidjson::Value &value, const char *key,
                                    const char *defaultValue = nullptr);
    int getArrayCount_json(const rapidjson::Value &value, const char *key, int defaultValue = 0);

    float getFloatValueFromArray_json(const rapidjson::Value &value, const char *arrayKey, int index,
                                      float defaultValue = 0.0f);
    const char *getStringValueFromArray_json(const rapidjson::Value &value, const char *arrayKey, int index,
                                             const char *defaultValue = nullptr);
    const rapidjson::Value &getDictionaryFromArray_json(const rapidjson::Value &value, const char *key, int index);

    // True when the value is not null.
    bool checkObjectExist_json(const rapidjson::Value &value);
    // True when the value is an object with a member of that name, even one holding JSON null.
    bool checkObjectExist_json(const rapidjson::Value &value, const char *key);
    // True only for an array and 0 <= index < its element count.
    bool checkObjectExist_json(const rapidjson::Value &value, int index);

private:
    DictionaryHelper() = default;
    DictionaryHelper(const DictionaryHelper &) = delete;
    DictionaryHelper &operator=(const DictionaryHelper &) = delete;
};

} // namespace extension
} // namespace tern2d
