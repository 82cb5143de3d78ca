// The sample bundle's assets are made by one script; the committed files must be what it makes now, and
// nothing but the hand-written scripts may sit beside them. So is the patch the developer-server
// stand-in offers the sample.
#include "SampleGoldens.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A path that cannot be opened gives an empty string, not an error,
// so a missing file looks the same as an empty one.
std::string contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Names are relative to the root with forward slashes, so sets taken from two roots compare
// directly. Directories are left out, so an empty one goes unnoticed.
std::set<std::string> filesUnder(const fs::path &root)
{
    std::set<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), root).generic_string());
    return files;
}

TEST(SampleAssets, TheCommittedAssetsAreWhatTheGeneratorMakes)
{
    const fs::path sample = VANTOR_SAMPLE_DIR;
    const fs::path made = samplegoldens::freshDirectory("sample-assets");
    const std::string command = "python3 " + (sample.parent_path() / "tools" / "make_sample_bundle.py").string() + " " +
                                made.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::set<std::string> generated = filesUnder(made);
    // With nothing generated, the loop below would compare nothing and pass.
    ASSERT_FALSE(generated.empty());
    // A generated file that was never committed reads as empty and so differs from any made file
    // with content.
    for (const std::string &file : generated)
        EXPECT_TRUE(contents(sample / file) == contents(made / file))
            << file << " differs from what tools/make_sample_bundle.py makes: run it and commit the result";
    // The other direction catches leftovers. rfind from position 0 is a prefix test:
    // "res/scripts/a.lua" passes, "old/res/scripts/a.lua" does not.
    for (const std::string &file : filesUnder(sample))
        EXPECT_TRUE(generated.count(file) || file.rfind("res/scripts/", 0) == 0)
            << file << " is neither generated nor a script";
}

TEST(SampleAssets, TheCommittedPatchIsWhatItsGeneratorMakes)
{
    const fs::path committed = VANTOR_SAMPLE_PATCH;
    const fs::path made = fs::path(samplegoldens::freshDirectory("sample-patch")) / "sample_patch.zip";
    const std::string command = "python3 " + (fs::path(VANTOR_SAMPLE_DIR).parent_path() / "tools" /
                                              "make_sample_patch.py").string() + " " + made.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Two unreadable files would both read as empty and compare equal, so the made one must have
    // content first.
    ASSERT_FALSE(contents(made).empty());
    EXPECT_TRUE(contents(committed) == contents(made))
        << committed << " differs from what tools/make_sample_patch.py makes: run it and commit the result";
}

} // namespace
