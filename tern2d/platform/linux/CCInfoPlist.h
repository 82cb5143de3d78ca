// The bundle's Info.plist: the app's own settings, read once with the engine's property-list reader
// and kept for the process. Every layer that reads a setting (the app delegate, the developer layer)
// goes through here, so the file is parsed once and all readers see the same values.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tern2d {

class CCDictionary;
class CCObject;

class CCInfoPlist
{
public:
    // The whole dictionary (owned here, never null: a missing or malformed file gives an empty one, and
    // the reason is logged once). Read on first use from the file in force then
    // (host::AppPaths::infoPlistPath(): the bundle's Info.plist unless the run names another). The
    // pointer stays valid until reload(); any thread may read through it, none may change it.
    static CCDictionary *dictionary();

    // The value under `key`, null when absent.
    static CCObject *objectForKey(const std::string &key);
    // Whether the key is there at all, whatever its value (settings that count by presence).
    static bool hasKey(const std::string &key);
    // A text value (numbers and booleans read as their text, "1" for true); nothing when the key is
    // absent or holds a dictionary or an array.
    static std::optional<std::string> stringForKey(const std::string &key);
    // A text value inside the dictionary at `dictionaryKey`; nothing when either is missing.
    static std::optional<std::string> stringForKeyInDictionary(const std::string &dictionaryKey,
                                                                const std::string &key);
    // The texts of an array value (its other elements skipped); empty when absent or not an array.
    static std::vector<std::string> stringArrayForKey(const std::string &key);

    // Forgets the file, so that the next read takes it again (a test that switches bundles). Main
    // thread, with no reader holding the old dictionary.
    static void reload();
};

} // namespace tern2d
