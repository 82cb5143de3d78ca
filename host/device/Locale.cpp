#include "device/Locale.h"

#include "defaults/UserDefaultsStore.h"

#include <cctype>
#include <cstdlib>

namespace host {

std::string languageCodeFromLocaleIdentifier(const std::string &identifier)
{
    std::string code;
    for (char c : identifier) {
        if (c == '_' || c == '-' || c == '.' || c == '@') {
            break;
        }
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code == "c" || code == "posix") {
        return std::string();
    }
    return code;
}

std::optional<std::string> preferredLanguageFromDefaults()
{
    // The phone keeps an array of identifiers under this key, most preferred first. The defaults store reads
    // only single values for now, so a single identifier stored as text is what is found here; an array in
    // the file reads as absent and the environment decides.
    std::optional<std::string> value = UserDefaultsStore::standard().stringForKey("AppleLanguages");
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

std::string preferredLanguageIdentifier()
{
    if (std::optional<std::string> fromDefaults = preferredLanguageFromDefaults()) {
        return *fromDefaults;
    }
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(name);
        if (value && *value) {
            return value;
        }
    }
    return std::string();
}

} // namespace host
