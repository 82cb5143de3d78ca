// The zip writer (read back with minizip's reader) and the platform notification centre.
#include "dispatch/NotificationCenter.h"
#include "zip/ZipWriter.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Each test gets its own folder. dir is a string that ends in a slash, so file names are simply
// appended to it.
class ZipWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vantor-zip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(ZipWriterTest, EntriesAreDeflatedUnderTheirNamesWithTheirBytes)
{
    std::ofstream(dir + "a.log") << std::string(5000, 'a');
    // Even an empty write creates the file, giving the writer a source of zero bytes.
    std::ofstream(dir + "b.log") << "";
    ASSERT_TRUE(host::writeZipArchive(dir + "out.zip", {{"a.log", dir + "a.log"}, {"b.log", dir + "b.log"}}));
    unzFile archive = unzOpen64((dir + "out.zip").c_str());
    ASSERT_NE(archive, nullptr);
    std::vector<std::string> names;
    // Any code other than UNZ_OK ends the loop, an error as well as the end of the list. The
    // comparison of names after it is what catches a walk that stopped early.
    for (int at = unzGoToFirstFile(archive); at == UNZ_OK; at = unzGoToNextFile(archive)) {
        unz_file_info64 info;
        char name[64];
        ASSERT_EQ(unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        names.push_back(name);
        EXPECT_EQ(info.compression_method, static_cast<uLong>(Z_DEFLATED));
        // Zip dates count from 1980, so an entry written without a date would read as 1980 and
        // fail here.
        EXPECT_GE(info.tmu_date.tm_year, 2000u) << "the file's modification time";
        if (names.back() == "a.log") {
            // Five thousand equal bytes shrink to far less than 200, which shows the data is
            // really compressed and not just labelled so.
            EXPECT_LT(info.compressed_size, 200u);
            ASSERT_EQ(unzOpenCurrentFile(archive), UNZ_OK);
            // The buffer is larger than the 5,000 bytes expected, so surplus data would be seen.
            // It is then cut to the number of bytes actually read.
            std::string content(6000, '\0');
            content.resize(static_cast<size_t>(unzReadCurrentFile(archive, content.data(), 6000)));
            unzCloseCurrentFile(archive);
            EXPECT_EQ(content, std::string(5000, 'a'));
        }
    }
    unzClose(archive);
    EXPECT_EQ(names, (std::vector<std::string>{"a.log", "b.log"}));
}

TEST_F(ZipWriterTest, AFailedWriteLeavesTheOldArchiveAndNoTemporaryFile)
{
    std::ofstream(dir + "out.zip") << "previous";
    std::string error;
    // gone.log was not created, so the write fails on its source; the error text must name that
    // file.
    EXPECT_FALSE(host::writeZipArchive(dir + "out.zip", {{"gone.log", dir + "gone.log"}}, &error));
    EXPECT_NE(error.find("gone.log"), std::string::npos) << error;
    std::ifstream in(dir + "out.zip");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous");
    // The old archive must be the one file left, so a half-written temporary beside it would make
    // the count 2.
    size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
    // With no entries to fail on, the missing target folder is what makes this call return false.
    EXPECT_FALSE(host::writeZipArchive(dir + "no/such/dir/out.zip", {}, &error));
}

TEST(NotificationCenterTest, ObserversRunInOrderAndCanBeRemoved)
{
    // This centre is shared by the whole process, so observers and posted names left here would
    // reach other tests.
    host::NotificationCenter &center = host::NotificationCenter::defaultCenter();
    std::vector<int> calls;
    const int first = center.addObserver("test.note", [&] { calls.push_back(1); });
    const int second = center.addObserver("test.note", [&] { calls.push_back(2); });
    // An empty name or an empty callback registers nothing and gives 0 instead of an id.
    EXPECT_EQ(center.addObserver("", [] {}), 0);
    EXPECT_EQ(center.addObserver("test.note", nullptr), 0);
    center.postNotification("test.other");
    center.postNotification("test.note");
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(center.hasPosted("test.note"));
    center.removeObserver(first);
    center.postNotification("test.note");
    // The second post adds just one 2 to the earlier 1, 2, as the first observer is gone.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
    // The callbacks hold a reference to the local calls, so both must be removed before the test
    // returns; a later post would otherwise write to a dead vector.
    center.removeObserver(second);
    // Removing observers does not touch the record of what was posted; this call clears it.
    center.forget();
    EXPECT_FALSE(center.hasPosted("test.note"));
}

} // namespace
