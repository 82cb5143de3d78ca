// Pastes made to hold the game: a megabyte of marks on one letter, and a megabyte of zero-width spaces,
// neither of which fills a line however long.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct MegabyteRun
{
    const char *what;
    std::string text;
};

inline std::vector<MegabyteRun> megabyteRuns()
{
    const auto run = [](std::string text, const std::string &unit) {
        const size_t size = text.size() + (1u << 20);
        while (text.size() < size)
            text += unit;
        return text;
    };
    return {{"marks", run("a", "\u0301")}, {"zero-width spaces", run("", "\u200B")}};
}

} // namespace testsupport
