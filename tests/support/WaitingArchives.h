// The analytics' archives waiting in an app home: "RVX/<name>.zip" of every archive under the two log
// roots of <home>/Documents, the batch folders and other files left out.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace testsupport {

inline std::set<std::string> waitingArchives(const std::string &home)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (const char *root : {"RVX", "NEWRVX"}) {
        for (const auto &entry : std::filesystem::directory_iterator(home + "/Documents/" + root, ignored)) {
            if (entry.is_regular_file(ignored) && entry.path().extension() == ".zip")
                names.insert(std::string(root) + "/" + entry.path().filename().string());
        }
    }
    return names;
}

} // namespace testsupport
