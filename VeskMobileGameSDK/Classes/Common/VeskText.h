// Texts of the SDK that may be absent: nil and "" are different answers (a host's user id that is nil
// means "nobody logged in", "" is a value the host chose).
#pragma once

#include <optional>
#include <string>

namespace vesk {

using Text = std::optional<std::string>;

// The text a nil value takes where the SDK formats it into a larger text.
inline std::string textOrNull(const Text &text)
{
    return text ? *text : std::string("(null)");
}

inline bool isNilOrEmpty(const Text &text)
{
    return !text || text->empty();
}

} // namespace vesk
