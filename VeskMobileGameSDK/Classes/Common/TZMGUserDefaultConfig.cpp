/*
 * Keeps JSON values in the standard user defaults and reads them back. Writing has three steps:
 * keepable checks the values, put changes the store's memory, and write saves the store once for
 * the whole list. Reading asks for the kind kept under the key and then calls the getter of that
 * kind, so a flag comes back as a flag and an integer as an integer. Keys without a value read as
 * JSON null.
 */
#include "Common/TZMGUserDefaultConfig.h"

#include "defaults/UserDefaultsStore.h"

#include <cstdio>

namespace {

using Kind = host::UserDefaultsStore::Kind;

bool keepable(const Json::Value &value)
{
    switch (value.type()) {
    case Json::nullValue:
    case Json::booleanValue:
    case Json::realValue: return true;
    case Json::intValue:
    // put() takes the number with asInt, which covers the 32-bit range only: 2147483647 is
    // accepted, 2147483648 refused.
    case Json::uintValue: return value.isInt();
    case Json::stringValue: return value.asString().find('\0') == std::string::npos;
    case Json::arrayValue:
        // Arrays are kept as lists of texts, so one element of another type refuses the whole
        // array. An empty array passes.
        for (const Json::Value &element : value) {
            if (!element.isString() || element.asString().find('\0') != std::string::npos)
                return false;
        }
        return true;
    case Json::objectValue: break;
    }
    return false;
}

// Puts a value that keepable() accepted into the store's memory.
void put(host::UserDefaultsStore &store, const std::string &key, const Json::Value &value)
{
    switch (value.type()) {
    // Setting null is the way to delete a key.
    case Json::nullValue: store.removeObjectForKey(key); break;
    case Json::booleanValue: store.setBool(key, value.asBool()); break;
    case Json::intValue:
    case Json::uintValue: store.setInteger(key, value.asInt()); break;
    case Json::realValue: store.setDouble(key, value.asDouble()); break;
    case Json::stringValue: store.setString(key, value.asString()); break;
    case Json::arrayValue: {
        std::vector<std::string> texts;
        for (const Json::Value &element : value)
            texts.push_back(element.asString());
        store.setStringArray(key, texts);
        break;
    }
    case Json::objectValue: break;
    }
}

bool write(host::UserDefaultsStore &store)
{
    std::string error;
    // False tells that saving failed, not that nothing changed: put() has already altered the
    // store's memory by then.
    if (store.synchronize(&error))
        return true;
    std::fprintf(stderr, "vesk: user defaults not saved: %s\n", error.c_str());
    return false;
}

} // namespace

bool TZMGUserDefaultConfig::setKey(const std::string &key, const Json::Value &value)
{
    return setValues({{key, value}});
}

bool TZMGUserDefaultConfig::setValues(const std::vector<std::pair<std::string, Json::Value>> &values)
{
    // A separate pass before the first put, so a refused value anywhere in the list leaves the
    // store as it was.
    for (const auto &entry : values) {
        if (!keepable(entry.second)) {
            // The key names the value; the value itself may be a secret and is not logged.
            std::fprintf(stderr, "vesk: user default \"%s\" refused: not a kind the defaults keep\n",
                         entry.first.c_str());
            return false;
        }
    }
    host::UserDefaultsStore &store = host::UserDefaultsStore::standard();
    // Entries are put in list order, so for a repeated key the last one counts.
    for (const auto &entry : values)
        put(store, entry.first, entry.second);
    return write(store);
}

Json::Value TZMGUserDefaultConfig::getValueForKey(const std::string &key)
{
    host::UserDefaultsStore &store = host::UserDefaultsStore::standard();
    // The getters return optionals; if the one for the kind gives nothing, the case breaks out to
    // the null at the end.
    switch (store.kindForKey(key)) {
    case Kind::None: break;
    case Kind::Bool:
        if (auto value = store.boolForKey(key))
            return Json::Value(*value);
        break;
    case Kind::Integer:
        if (auto value = store.integerForKey(key))
            return Json::Value(*value);
        break;
    case Kind::Real:
        if (auto value = store.doubleForKey(key))
            return Json::Value(*value);
        break;
    case Kind::String:
        if (auto value = store.stringForKey(key))
            return Json::Value(*value);
        break;
    case Kind::StringArray:
        if (auto value = store.stringArrayForKey(key)) {
            Json::Value array(Json::arrayValue);
            for (const std::string &text : *value)
                array.append(text);
            return array;
        }
        break;
    }
    return Json::Value();
}

Json::Value TZMGUserDefaultConfig::getValueForKey(const std::string &key, const Json::Value &defaultValue)
{
    Json::Value value = getValueForKey(key);
    // Only null gives way to the default: a kept false, 0 or "" is returned as it is.
    return value.isNull() ? defaultValue : value;
}

vesk::Text TZMGUserDefaultConfig::getTextForKey(const std::string &key)
{
    return host::UserDefaultsStore::standard().stringForKey(key);
}

int TZMGUserDefaultConfig::getIntegerForKey(const std::string &key)
{
    // A result of 0 can mean a kept 0 or no integer at all; getValueForKey tells the two apart.
    return host::UserDefaultsStore::standard().integerForKey(key).value_or(0);
}
