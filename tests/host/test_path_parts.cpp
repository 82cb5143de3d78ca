// Splitting a relative path into its parts: every kind of path the code's rules meet, split as it is
// written, nothing judged or dropped.
#include "support/PathCases.h"

#include "fs/PathParts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Parts = std::vector<std::string>;

TEST(PathPartsTest, APathSplitsAtEachSlashIntoThePartsAsWritten)
{
    const std::map<std::string, Parts> table = {
        {"res/a", {"res", "a"}},
        // A folder entry of an archive: an empty last part.
        {"res/b/", {"res", "b", ""}},
        {"res//c", {"res", "", "c"}},
        {"./res/d", {".", "res", "d"}},
        {"res/./e", {"res", ".", "e"}},
        {"res/f/.", {"res", "f", "."}},
        {"res/../g", {"res", "..", "g"}},
        {"res/h/..", {"res", "h", ".."}},
        {"..", {".."}},
        {".", {"."}},
        {"", {""}},
        // Absolute: an empty first part.
        {"/res/i", {"", "res", "i"}},
        {"//res/j", {"", "", "res", "j"}},
        // A backslash separates nothing here.
        {"res\\k", {"res\\k"}},
        {"res/l\\..\\m", {"res", "l\\..\\m"}},
        {"C:/res/n", {"C:", "res", "n"}},
        {"c:o", {"c:o"}},
        {"res/C:p", {"res", "C:p"}},
        {"res/r\ns", {"res", "r\ns"}},
        {"res/t\x7f", {"res", "t\x7f"}},
        {std::string("res/u\0v", 7), {"res", std::string("u\0v", 3)}},
        {"res/..w", {"res", "..w"}},
        {"res/x..", {"res", "x.."}},
        {"y/z", {"y", "z"}},
        {"res", {"res"}},
    };
    for (const std::string &path : testsupport::pathCases()) {
        SCOPED_TRACE(testsupport::shownCase(path));
        const auto row = table.find(path);
        ASSERT_NE(row, table.end()) << "no row for the case";
        Parts parts;
        size_t bytes = 0;
        for (const std::string_view part : host::splitPath(path)) {
            // A view into the path itself, which the parts cover but for the slashes.
            EXPECT_TRUE(part.data() >= path.data() && part.data() + part.size() <= path.data() + path.size());
            parts.emplace_back(part);
            bytes += part.size();
        }
        EXPECT_EQ(parts, row->second);
        EXPECT_EQ(bytes + parts.size() - 1, path.size());
    }
}

TEST(PathPartsTest, OnlyAnEmptyPartOrADotNamesNothing)
{
    for (const char *part : {"", "."})
        EXPECT_TRUE(host::isEmptyOrDot(part)) << '"' << part << '"';
    for (const char *part : {"..", "...", ".a", "a.", " ", "a"})
        EXPECT_FALSE(host::isEmptyOrDot(part)) << '"' << part << '"';
}

} // namespace
