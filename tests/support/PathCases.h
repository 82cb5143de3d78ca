// Relative paths of every kind the path rules meet: plain ones, empty, "." and ".." parts, a folder's
// trailing "/", absolute ones, backslashes, drive letters, control characters and a NUL. Each place that
// judges a relative path has a table test over all of them, so a change to one shows against the others.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

inline const std::vector<std::string> &pathCases()
{
    static const std::vector<std::string> cases = {
        "res/a",
        "res/b/",
        "res//c",
        "./res/d",
        "res/./e",
        "res/f/.",
        "res/../g",
        "res/h/..",
        "..",
        ".",
        "",
        "/res/i",
        "//res/j",
        "res\\k",
        "res/l\\..\\m",
        "C:/res/n",
        "c:o",
        "res/C:p",
        "res/r\ns",
        "res/t\x7f",
        std::string("res/u\0v", 7),
        "res/..w",
        "res/x..",
        "y/z",
        "res",
    };
    return cases;
}

// A case as a test's message shows it: NUL and control characters as \xNN.
inline std::string shownCase(const std::string &path)
{
    static const char digits[] = "0123456789abcdef";
    std::string shown = "\"";
    for (const char c : path) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 0xf];
        } else {
            shown += c;
        }
    }
    return shown + "\"";
}

} // namespace testsupport
