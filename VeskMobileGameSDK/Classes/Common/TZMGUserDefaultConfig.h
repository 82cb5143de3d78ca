// The SDK's access to the app's user defaults (host::UserDefaultsStore::standard()): the session values
// and the online configuration pairs. Values are JSON values: texts, numbers, booleans and arrays of
// texts are what the defaults keep; null means "no value". Main thread.
#pragma once

#include "Common/VeskText.h"

#include <json/value.h>

#include <string>
#include <utility>
#include <vector>

class TZMGUserDefaultConfig
{
public:
    // Stores `value` under `key` (null removes the key) and writes the defaults at once. False, with the
    // key unchanged, for a value the defaults cannot keep (an object, an array holding anything but
    // texts, a text with a NUL); false, with the value kept in memory for a later write, when the file
    // cannot be written. Note the order: key first, value second.
    static bool setKey(const std::string &key, const Json::Value &value);
    // Several values set together and written in one atomic file write: after a crash the file holds
    // either all of them or none. Refused whole when any value cannot be kept.
    static bool setValues(const std::vector<std::pair<std::string, Json::Value>> &values);

    // The stored value, or null.
    static Json::Value getValueForKey(const std::string &key);
    // The stored value, or `defaultValue` when none is stored.
    static Json::Value getValueForKey(const std::string &key, const Json::Value &defaultValue);

    // A stored text, number or boolean as text, as a text property reads it; nil for anything else.
    static vesk::Text getTextForKey(const std::string &key);
    // A stored number, boolean or text as an integer ("4" is 4); 0 when none is stored.
    static int getIntegerForKey(const std::string &key);
};
