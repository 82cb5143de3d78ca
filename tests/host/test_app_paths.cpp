/*
 * Checks, on a real file system, where the host places an app's directories, how missing
 * directories get made, and that a file is either replaced whole or left as it was. Each test
 * works under its own temporary directory, so leftovers can be found by listing it. The write
 * tests compare contents byte for byte, then look for stray names beside the target. The last one
 * forks, because a process-wide file-size limit would otherwise hit the test runner too.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fs/AppPaths.h"
#include "fs/AtomicFile.h"
#include "support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

class AppPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/vantor-paths-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }

    void TearDown() override { fs::remove_all(root); }

    static std::string slurp(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Names in `dir` other than `keep`: leftovers of a failed write.
    static std::vector<std::string> othersIn(const std::string &dir, const std::string &keep)
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir)) {
            if (entry.path().filename() != keep)
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::string root;
};

TEST_F(AppPathsTest, DirectoriesAreAbsoluteEndInSlashAndAreMadeOnDemand)
{
    const std::string cwd = fs::current_path().string();
    fs::current_path(root);
    host::AppPaths::set("bundle", root + "/home");
    // Going back before the getters are called shows that set() resolved the relative "bundle"
    // against the directory current at that moment. It also keeps the process from standing in a
    // directory that TearDown deletes.
    fs::current_path(cwd);

    EXPECT_EQ(host::AppPaths::bundleDir(), root + "/bundle/");
    EXPECT_EQ(host::AppPaths::homeDir(), root + "/home/");
    EXPECT_FALSE(fs::exists(root + "/home")); // nothing is created until asked for

    // Building this array calls the getters, and those calls make the directories, so the check
    // that home does not exist has to stay above it.
    const std::pair<std::string, std::string> subdirectories[] = {
        {host::AppPaths::documentsDir(), root + "/home/Documents/"},
        {host::AppPaths::cachesDir(), root + "/home/Library/Caches/"},
        {host::AppPaths::preferencesDir(), root + "/home/Library/Preferences/"},
    };
    for (const auto &dir : subdirectories) {
        EXPECT_EQ(dir.first, dir.second);
        EXPECT_TRUE(fs::is_directory(dir.second)) << dir.second;
    }
}

TEST_F(AppPathsTest, MakeDirectoriesRefusesToGoThroughAFile)
{
    std::ofstream(root + "/file") << "x";
    EXPECT_FALSE(host::makeDirectories(root + "/file/sub"));
    EXPECT_FALSE(host::makeDirectories(root + "/file"));
    EXPECT_TRUE(host::makeDirectories(root + "/a/b/c/"));
    EXPECT_TRUE(fs::is_directory(root + "/a/b/c"));
}

TEST_F(AppPathsTest, AtomicWriteReplacesWholeFiles)
{
    const std::string path = root + "/settings.plist";
    std::string error;
    ASSERT_TRUE(host::writeFileAtomically(path, "first", &error)) << error;
    // The explicit length of 8 counts six letters, the NUL and the x. Without it the string would
    // end at the NUL and the test would not cover binary data.
    ASSERT_TRUE(host::writeFileAtomically(path, std::string("second\0x", 8), &error)) << error;
    EXPECT_EQ(slurp(path), std::string("second\0x", 8));
    ASSERT_TRUE(host::writeFileAtomically(path, "", &error)) << error;
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(othersIn(root, "settings.plist").empty());
}

TEST_F(AppPathsTest, AtomicWriteReportsFailuresAndLeavesNothingBehind)
{
    std::ofstream(root + "/file") << "x";
    fs::create_directories(root + "/dir");
    const std::string bad[] = {
        root + "/missing/x.txt", // no such directory
        root + "/file/x.txt",    // parent is a file
        root + "/dir",           // the target is a directory
        root + "/dir/",
        "",
    };
    for (const std::string &path : bad) {
        // A fresh string for each path, so a message left by an earlier failure cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(host::writeFileAtomically(path, "data", &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    EXPECT_TRUE(fs::is_directory(root + "/dir"));
    EXPECT_TRUE(fs::is_empty(root + "/dir"));
    // No entry has an empty name, so nothing is kept out of the count.
    EXPECT_EQ(othersIn(root, "").size(), 2u); // just "file" and "dir"
}

TEST_F(AppPathsTest, WriteThatRunsOutOfSpaceKeepsTheOldFile)
{
    const std::string path = root + "/save.dat";
    ASSERT_TRUE(host::writeFileAtomically(path, "old contents"));

    // A child process whose file-size limit stops the write partway stands in for a full disk.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ kills the process at the limit. Ignored, it lets the write fail with
        // an error that the writer can report.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok = host::writeFileAtomically(path, std::string(4096, 'n'));
        // The result travels as the exit code, 3 for a reported failure. _exit ends the child
        // here, without running on into the parent's checks or flushing output buffers copied by
        // fork.
        _exit(ok ? 0 : 3);
    }
    const std::optional<int> status = testsupport::waitWithLimit(child);
    ASSERT_TRUE(status) << "the writer did not end within " << testsupport::kChildEndLimit.count() << " s";
    // A child killed by a signal has no exit code to read, so this comes before WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 3); // the failure was reported
    EXPECT_EQ(slurp(path), "old contents");
    EXPECT_TRUE(othersIn(root, "save.dat").empty());
}

} // namespace
