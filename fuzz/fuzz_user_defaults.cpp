// Hostile bytes as the user defaults file: the store reads what it can, and what it read survives its
// own write and a second read unchanged (strings, numbers and arrays of strings alike).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "defaults/UserDefaultsStore.h"

namespace {

using host::UserDefaultsStore;

const char *const kKeys[] = {"userCount", "name", "uid", "token", "loginType", "a", "list"};

struct Seen
{
    UserDefaultsStore::Kind kind;
    std::optional<std::string> text;
    std::optional<int> integer;
    std::optional<std::vector<std::string>> list;
    bool operator==(const Seen &o) const
    {
        return kind == o.kind && text == o.text && integer == o.integer && list == o.list;
    }
};

Seen look(UserDefaultsStore &store, const char *key)
{
    return Seen{store.kindForKey(key), store.stringForKey(key), store.integerForKey(key),
                store.stringArrayForKey(key)};
}

const std::string &scratchFile()
{
    static const std::string path = [] {
        static char pattern[] = "/tmp/vantor-fuzz-defaults-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        // The file and the damaged copies the store set aside beside it.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(pattern, ignored);
        });
        return std::string(pattern) + "/prefs.plist";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &path = scratchFile();
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    UserDefaultsStore first(path);
    Seen before[sizeof kKeys / sizeof kKeys[0]];
    for (std::size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i)
        before[i] = look(first, kKeys[i]);
    first.setString("fuzz-written", "1"); // makes the store write itself out
    if (!first.synchronize())
        return 0;

    UserDefaultsStore second(path);
    for (std::size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i) {
        if (!(look(second, kKeys[i]) == before[i]))
            std::abort();
    }
    return 0;
}
