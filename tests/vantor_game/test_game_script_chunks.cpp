// Which paths below the bundle count as the game's script files, for every kind of relative path: only
// one spelled as the loaders spell a path, whatever file the file system would find for another.
#include "GameScriptChunks.h"
#include "support/PathCases.h"
#include "support/ScopedAppHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

TEST(GameScriptChunksTest, APathRunFromTheBundleCountsOnlyWhenEachOfItsPartsNamesAFile)
{
    testsupport::ScopedAppHome home;
    // A file wherever each case leads the file system, so a refusal is the path's rule and not a miss.
    for (const std::string &path : testsupport::pathCases()) {
        if (path.find('\0') != std::string::npos)
            continue;
        const fs::path file = home.bundle() + path;
        std::error_code ignored;
        fs::create_directories(file.parent_path(), ignored);
        std::ofstream(file, std::ios::binary) << "-- script";
    }
    const std::map<std::string, bool> table = {
        {"res/a", true},
        {"res/b/", false},
        {"res//c", false},
        {"./res/d", false},
        {"res/./e", false},
        {"res/f/.", false},
        {"res/../g", false},
        {"res/h/..", false},
        {"..", false},
        {".", false},
        {"", false},
        {"/res/i", false},
        {"//res/j", false},
        // Backslashes and colons are plain bytes of a Linux file name.
        {"res\\k", true},
        {"res/l\\..\\m", true},
        {"C:/res/n", true},
        {"c:o", true},
        {"res/C:p", true},
        // A chunk made from a string has line breaks in its name.
        {"res/r\ns", false},
        {"res/t\x7f", false},
        // A chunk's name is a C string: it ends at the NUL, at a file that is not there.
        {std::string("res/u\0v", 7), false},
        {"res/..w", true},
        {"res/x..", true},
        {"y/z", true},
        // A folder.
        {"res", false},
    };
    GameScriptChunks chunks;
    for (const std::string &path : testsupport::pathCases()) {
        SCOPED_TRACE(testsupport::shownCase(path));
        const auto row = table.find(path);
        ASSERT_NE(row, table.end()) << "no row for the case";
        EXPECT_EQ(chunks.isScriptFile(("@" + home.bundle() + path).c_str()), row->second);
    }
}

} // namespace
