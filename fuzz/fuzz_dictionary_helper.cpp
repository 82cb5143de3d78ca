// Typed JSON reads over hostile documents: every getter, with member names, numbers and indices taken
// from the document itself, answers a value or its default and never trips the library's assertions.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <string>
#include <vector>

#include "Studio/Json/DictionaryHelper.h"

using tern2d::extension::DictionaryHelper;

namespace {

// The caps bound the cross product below: at most 24 values, each read with every index and with
// up to 12 keys plus the null key.
const size_t kMaxValues = 24;
const size_t kMaxKeys = 12;

// Runs the getters on one value, key and index, whatever the value's type. The existence answers
// are compared with rapidjson's own; the other results only have to be readable.
void readAll(DictionaryHelper *helper, const rapidjson::Value &value, const char *key, int index)
{
    const char *fallback = "default";
    // Volatile, so the compiler cannot drop the reads whose results are otherwise unused.
    volatile int sink = 0;
    sink = sink + helper->getIntValue_json(value, key, -7);
    sink = sink + static_cast<int>(helper->getFloatValue_json(value, key, 1.5f) != 0.0f);
    sink = sink + helper->getBooleanValue_json(value, key, true);
    const char *text = helper->getStringValue_json(value, key, fallback);
    sink = sink + static_cast<int>(std::strlen(text));
    int count = helper->getArrayCount_json(value, key, -1);
    // A count of 3 checks index 2. The default -1 skips the lookup, and an empty array asks for
    // index -1 but is excused by the last condition.
    if (count >= 0 && !helper->checkObjectExist_json(helper->getSubDictionary_json(value, key), count - 1) &&
        count > 0) {
        std::abort(); // the last element of a counted array exists
    }
    sink = sink + static_cast<int>(helper->getFloatValueFromArray_json(value, key, index, 2.5f) != 0.0f);
    text = helper->getStringValueFromArray_json(value, key, index, fallback);
    sink = sink + static_cast<int>(std::strlen(text));
    // GetType reads through the returned reference, so one to a dead value would be touched here.
    sink = sink + helper->getDictionaryFromArray_json(value, key, index).GetType();
    sink = sink + helper->getSubDictionary_json(value, key, index).GetType();
    sink = sink + helper->getSubDictionary_json(value, index).GetType();
    bool exists = helper->checkObjectExist_json(value, key);
    // The order matters: HasMember asserts on a non-object and needs a non-null name.
    if (exists != (value.IsObject() && key != nullptr && value.HasMember(key))) {
        std::abort();
    }
    bool inside = helper->checkObjectExist_json(value, index);
    if (inside != (value.IsArray() && index >= 0 && static_cast<unsigned>(index) < value.Size())) {
        std::abort();
    }
    sink = sink + helper->checkObjectExist_json(value);
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    rapidjson::Document document;
    // Iterative parsing: nesting depth costs no native stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    // A failed parse leaves the root null, and the getters still run on it.
    const rapidjson::Value &root = document;

    // Values, member names and indices, gathered breadth first from the document.
    std::vector<const rapidjson::Value *> values(1, &root);
    std::vector<std::string> keys = {"", "absent"};
    std::vector<int> indices = {-1, 0, 1, INT_MAX, INT_MIN};
    // Indexed because the list grows during the walk; `value` refers into the document, so
    // reallocation does not disturb it. Once the list is full nothing more is expanded: a root
    // array of 30 items yields 23 of them, unvisited.
    for (size_t i = 0; i < values.size() && values.size() < kMaxValues; ++i) {
        const rapidjson::Value &value = *values[i];
        if (value.IsObject()) {
            for (const auto &member : value.GetObject()) {
                if (keys.size() < kMaxKeys) {
                    keys.emplace_back(member.name.GetString()); // up to an embedded 0, as readers pass names
                }
                if (values.size() < kMaxValues) {
                    values.push_back(&member.value);
                }
            }
        } else if (value.IsArray()) {
            // The size is the first index past the end. It is added even beyond the limit of 12
            // that applies to integers.
            indices.push_back(static_cast<int>(value.Size()));
            for (const rapidjson::Value &item : value.GetArray()) {
                if (values.size() < kMaxValues) {
                    values.push_back(&item);
                }
            }
        } else if (value.IsInt() && indices.size() < 12) {
            indices.push_back(value.GetInt());
        }
    }

    DictionaryHelper *helper = DictionaryHelper::shareHelper();
    for (const rapidjson::Value *value : values) {
        for (int index : indices) {
            // The null key needs its own call, since a std::string cannot hold it.
            readAll(helper, *value, nullptr, index);
            for (const std::string &key : keys) {
                readAll(helper, *value, key.c_str(), index);
            }
        }
    }
    DictionaryHelper::purgeDictionaryHelper();
    return 0;
}
