// The user's preferred language, as the phone's locale services answer it.
#pragma once

#include <optional>
#include <string>

namespace host {

// The language code of a locale identifier: the lower-cased text before the first '_', '-', '.' or '@'
// ("zh_CN.UTF-8" and "zh-Hans" give "zh", "pt-BR" gives "pt"). The POSIX locales "C" and "POSIX" and an
// empty identifier name no language and give "".
std::string languageCodeFromLocaleIdentifier(const std::string &identifier);

// The first of the user's preferred languages kept in the defaults under "AppleLanguages", when set.
std::optional<std::string> preferredLanguageFromDefaults();

// The identifier of the user's preferred language: the defaults' "AppleLanguages" when set, otherwise
// the environment's locale for messages (LC_ALL, then LC_MESSAGES, then LANG: the first one set and not
// empty, as the C library chooses). Empty when none is set.
std::string preferredLanguageIdentifier();

} // namespace host
