#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CCDirector.h"
#include "defaults/UserDefaultsStore.h"
#include "fs/AppPaths.h"
#include "support/DescriptorsExhausted.h"
#include "support/FileUnreadable.h"
#include "support/user_default/CCUserDefault.h"
#include "support/ChildProcess.h"

using namespace tern2d;

namespace {

namespace fs = std::filesystem;

const char *const kChildHomeVariable = "VANTOR_USER_DEFAULT_CHILD_HOME";

// Points the app's defaults and the legacy file at a fresh home, with an empty engine instance.
void useHome(const std::string &home)
{
    host::AppPaths::set(home + "/../bundle", home);
    host::UserDefaultsStore::standard().reload();
    CCUserDefault::purgeSharedUserDefault();
}

class UserDefaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vantor-userdefault-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        home = root + "/home";
        useHome(home);
        ud = CCUserDefault::sharedUserDefault();
        legacy = CCUserDefault::getXMLFilePath();
        prefs = host::UserDefaultsStore::standard().filePath();
    }

    void TearDown() override
    {
        CCDirector::sharedDirector()->setNeedEncrypt(false);
        CCUserDefault::purgeSharedUserDefault();
        host::UserDefaultsStore::standard().reload();
        fs::remove_all(root);
    }

    static std::string slurp(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void putLegacy(const std::string &children)
    {
        std::ofstream(legacy, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>" << children << "</userDefaultRoot>\n";
    }

    // What a fresh load of the preferences file holds for `key`.
    std::optional<std::string> onDisk(const std::string &key)
    {
        return host::UserDefaultsStore(prefs).stringForKey(key);
    }

    std::string root, home, legacy, prefs;
    CCUserDefault *ud = nullptr;
};

TEST_F(UserDefaultTest, PathsFollowTheHome)
{
    EXPECT_EQ(legacy, home + "/Library/Caches/UserDefault.xml");
    EXPECT_EQ(prefs, home + "/Library/Preferences/" + host::UserDefaultsStore::kAppDomain + ".plist");
    EXPECT_FALSE(CCUserDefault::isXMLFileExist());
    fs::create_directories(legacy); // a directory of that name is not the file
    EXPECT_FALSE(CCUserDefault::isXMLFileExist());
    fs::remove(legacy);
    std::ofstream(root + "/elsewhere.xml") << "<userDefaultRoot/>";
    fs::create_symlink(root + "/elsewhere.xml", legacy); // nor a link: it is never followed
    EXPECT_FALSE(CCUserDefault::isXMLFileExist());
    fs::remove(legacy);
    EXPECT_EQ(ud->getIntegerForKey("level", 3), 3);
}

TEST_F(UserDefaultTest, GettersConvertStoredValuesAndFallBackToDefaults)
{
    EXPECT_EQ(ud->getIntegerForKey("level", 3), 3);
    ud->setIntegerForKey("level", 7);
    EXPECT_EQ(ud->getIntegerForKey("level", 3), 7); // visible before any flush

    // Absent keys: the one-argument getters answer false, 0 and "".
    EXPECT_FALSE(ud->getBoolForKey("absent"));
    EXPECT_TRUE(ud->getBoolForKey("absent", true));
    EXPECT_EQ(ud->getIntegerForKey("absent"), 0);
    EXPECT_EQ(ud->getFloatForKey("absent"), 0.0f);
    EXPECT_EQ(ud->getFloatForKey("absent", 1.5f), 1.5f);
    EXPECT_EQ(ud->getDoubleForKey("absent"), 0.0);
    EXPECT_EQ(ud->getDoubleForKey("absent", 2.5), 2.5);
    EXPECT_EQ(ud->getStringForKey("absent"), "");
    EXPECT_EQ(ud->getStringForKey("absent", "dflt"), "dflt");

    // Each stored type read by each getter.
    ud->setBoolForKey("b", true);
    ud->setFloatForKey("f", 2.75f);
    ud->setDoubleForKey("d", -0.125);
    ud->setStringForKey("s", "42.5 apples");
    struct Row
    {
        const char *key;
        bool b;
        int i;
        float f;
        double d;
        const char *s;
    };
    const Row rows[] = {
        {"b", true, 1, 1.0f, 1.0, "1"},
        {"level", true, 7, 7.0f, 7.0, "7"},
        {"f", true, 2, 2.75f, 2.75, "2.75"},
        {"d", true, 0, -0.125f, -0.125, "-0.125"},
        {"s", true, 42, 42.5f, 42.5, "42.5 apples"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(ud->getBoolForKey(row.key, !row.b), row.b);
        EXPECT_EQ(ud->getIntegerForKey(row.key, -1), row.i);
        EXPECT_EQ(ud->getFloatForKey(row.key, -1.0f), row.f);
        EXPECT_EQ(ud->getDoubleForKey(row.key, -1.0), row.d);
        EXPECT_EQ(ud->getStringForKey(row.key, "dflt"), row.s);
    }

    // A value set again replaces the old one and its type.
    ud->setStringForKey("level", "high");
    EXPECT_EQ(ud->getIntegerForKey("level", 3), 0);
    EXPECT_EQ(ud->getStringForKey("level"), "high");
}

TEST_F(UserDefaultTest, NullKeysAndNulStringsAreRefused)
{
    EXPECT_EQ(ud->getIntegerForKey(nullptr, 5), 5);
    EXPECT_EQ(ud->getStringForKey(nullptr, "x"), "x");
    ud->setStringForKey("name", "kept");

    testing::internal::CaptureStdout();
    ud->setIntegerForKey(nullptr, 1);
    ud->setStringForKey("name", std::string("a\0b", 3));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Tern2d: CCUserDefault::setIntegerForKey: null key"), std::string::npos) << log;
    EXPECT_NE(log.find("Tern2d: CCUserDefault::setStringForKey: the value of \"name\" holds a NUL"),
              std::string::npos)
        << log;
    EXPECT_EQ(ud->getStringForKey("name"), "kept");
}

TEST_F(UserDefaultTest, FlushWritesTheDefaultsToDisk)
{
    ud->setIntegerForKey("level", 7);
    EXPECT_FALSE(onDisk("level"));
    ASSERT_TRUE(ud->flush());
    EXPECT_EQ(onDisk("level"), "7");
}

TEST_F(UserDefaultTest, UnwritablePreferencesAreReportedAndValuesStayReadable)
{
    fs::remove_all(home + "/Library/Preferences");
    std::ofstream(home + "/Library/Preferences") << "in the way";
    useHome(home);
    ud = CCUserDefault::sharedUserDefault();

    ud->setIntegerForKey("level", 9);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ud->flush());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Tern2d: CCUserDefault::flush: can not write the user defaults: "), std::string::npos) << log;
    EXPECT_EQ(ud->getIntegerForKey("level"), 9);
    EXPECT_EQ(slurp(home + "/Library/Preferences"), "in the way");
}

TEST_F(UserDefaultTest, LegacySettingsMigrateKeyByKeyAndTheEmptiedFileIsDeleted)
{
    putLegacy("<level>12</level><name>Bob &amp; Co</name><sound>true</sound><music>TRUE</music>"
              "<speed>0.5</speed><ratio>2.25</ratio><count>12abc</count><empty></empty>");
    ASSERT_TRUE(CCUserDefault::isXMLFileExist());

    EXPECT_EQ(ud->getIntegerForKey("level"), 12);
    EXPECT_EQ(onDisk("level"), "12"); // written to disk before it left the old file
    EXPECT_EQ(slurp(legacy).find("<level>"), std::string::npos);
    EXPECT_NE(slurp(legacy).find("<name>"), std::string::npos); // the other keys stay until asked for

    EXPECT_EQ(ud->getStringForKey("name"), "Bob & Co");
    EXPECT_TRUE(ud->getBoolForKey("sound"));
    EXPECT_FALSE(ud->getBoolForKey("music", true)); // only "true" is true
    EXPECT_EQ(ud->getFloatForKey("speed"), 0.5f);
    EXPECT_EQ(ud->getDoubleForKey("ratio"), 2.25);
    EXPECT_EQ(ud->getIntegerForKey("count"), 12);
    EXPECT_EQ(ud->getStringForKey("empty", "dflt"), "dflt"); // no text: dropped, the default answers

    // Every entry has moved; the file is deleted at the next access of any key.
    ASSERT_TRUE(fs::exists(legacy));
    EXPECT_EQ(ud->getIntegerForKey("level", -1), 12); // now from the defaults
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_EQ(onDisk("name"), "Bob & Co");
    EXPECT_EQ(onDisk("music"), "0");
}

TEST_F(UserDefaultTest, SetterReplacesTheLegacyEntry)
{
    putLegacy("<level>12</level><name>old</name>");
    ud->setIntegerForKey("level", 3);
    EXPECT_EQ(slurp(legacy).find("<level>"), std::string::npos);
    EXPECT_EQ(ud->getIntegerForKey("level"), 3);
    EXPECT_EQ(ud->getStringForKey("name"), "old");
}

TEST_F(UserDefaultTest, LegacyFileIsReadAsStoredWhenResourcesAreScrambled)
{
    putLegacy("<level>12</level><name>plain</name>");
    CCDirector::sharedDirector()->setNeedEncrypt(true);
    EXPECT_EQ(ud->getIntegerForKey("level"), 12);
    EXPECT_EQ(ud->getStringForKey("name"), "plain");
}

// A legacy file that does not read is set aside beside itself at the first access (said once), and is
// not read again at every access; the defaults answer.
TEST_F(UserDefaultTest, ALegacyFileThatDoesNotReadIsSetAside)
{
    ud->setIntegerForKey("level", 5);
    ASSERT_TRUE(ud->flush());
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    const std::string corrupt[] = {"<userDefaultRoot><level>12</level>", "\x01\x02 not xml", deep};
    int copies = 0;
    for (const std::string &content : corrupt) {
        SCOPED_TRACE(content.substr(0, 40));
        std::ofstream(legacy, std::ios::binary) << content;
        CCUserDefault::purgeSharedUserDefault();
        ud = CCUserDefault::sharedUserDefault();

        testing::internal::CaptureStdout();
        EXPECT_EQ(ud->getIntegerForKey("level"), 5);
        EXPECT_EQ(ud->getIntegerForKey("level"), 5);
        ud->setStringForKey("name", "new");
        const std::string log = testing::internal::GetCapturedStdout();
        const std::string aside = legacy + ".damaged-" + std::to_string(++copies);
        EXPECT_EQ(log.find("Tern2d: the legacy settings file does not read ("), 0u) << log;
        EXPECT_NE(log.find("); set aside as " + aside + "\n"), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

        EXPECT_FALSE(fs::exists(legacy));
        EXPECT_TRUE(slurp(aside) == content);
        ASSERT_TRUE(ud->flush());
        EXPECT_EQ(onDisk("level"), "5");
        EXPECT_EQ(onDisk("name"), "new");
    }

    // An empty legacy file holds nothing to keep: it goes without a word.
    std::ofstream(legacy, std::ios::binary).flush();
    testing::internal::CaptureStdout();
    EXPECT_EQ(ud->getIntegerForKey("level"), 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(fs::exists(legacy));
}

// A legacy file that cannot be opened now (the process is out of descriptors) is no damage: it stays whole
// and its entries move once it reads. One that is a link is left as it is, said once.
TEST_F(UserDefaultTest, ALegacyFileThatCannotBeReadNowStaysInPlace)
{
    putLegacy("<level>12</level>");
    const std::string content = slurp(legacy);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        testsupport::DescriptorsExhausted exhausted;
        ASSERT_TRUE(exhausted.active());
        EXPECT_EQ(ud->getIntegerForKey("level", 3), 3);
    }
    testing::internal::GetCapturedStderr();
    // The reader was reached and found no damage.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Tern2d: can not read xml file (" + std::string(std::strerror(EMFILE)) + "); it is left in place\n");
    EXPECT_TRUE(slurp(legacy) == content);
    EXPECT_EQ(ud->getIntegerForKey("level", 3), 12);
    EXPECT_EQ(onDisk("level"), "12");

    // At a later start, a link: not followed.
    const std::string target = root + "/elsewhere.xml";
    fs::remove(legacy);
    std::ofstream(target) << content;
    fs::create_symlink(target, legacy);
    CCUserDefault::purgeSharedUserDefault();
    ud = CCUserDefault::sharedUserDefault();
    testing::internal::CaptureStdout();
    EXPECT_EQ(ud->getIntegerForKey("other", 4), 4);
    ud->setIntegerForKey("other", 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Tern2d: can not read xml file (a symbolic link); it is left in place\n");
    EXPECT_EQ(fs::read_symlink(legacy), target);
    EXPECT_TRUE(slurp(target) == content);
}

// A value set while the legacy file could not be read is the one kept: once that file reads again, its
// stale entry is dropped, never copied over the value. While the defaults' own file cannot be read, they
// cannot tell whether they hold a key, and its legacy entry waits.
TEST_F(UserDefaultTest, ALegacyEntryNeverReplacesAValueTheDefaultsHold)
{
    putLegacy("<level>12</level><name>old</name>");
    {
        testsupport::FileUnreadable unreadable(legacy);
        ASSERT_TRUE(unreadable.active());
        testing::internal::CaptureStdout();
        ud->setIntegerForKey("level", 3);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Tern2d: can not read xml file (" + std::string(std::strerror(EACCES)) + "); it is left in place\n");
        ASSERT_TRUE(ud->flush());
    }
    EXPECT_NE(slurp(legacy).find("<level>12</level>"), std::string::npos);

    // The next start.
    useHome(home);
    ud = CCUserDefault::sharedUserDefault();
    {
        testsupport::FileUnreadable unreadable(prefs);
        ASSERT_TRUE(unreadable.active());
        testing::internal::CaptureStderr();
        EXPECT_EQ(ud->getStringForKey("name"), "");
        testing::internal::GetCapturedStderr();
        EXPECT_NE(slurp(legacy).find("<name>old</name>"), std::string::npos);
        host::UserDefaultsStore::standard().reload();
    }
    EXPECT_EQ(ud->getIntegerForKey("level"), 3);
    EXPECT_EQ(slurp(legacy).find("<level>"), std::string::npos);
    EXPECT_EQ(ud->getStringForKey("name"), "old");
    EXPECT_EQ(onDisk("level"), "3");
}

TEST_F(UserDefaultTest, LegacyEntryStaysWhenTheDefaultsCannotBeWritten)
{
    fs::remove_all(home + "/Library/Preferences");
    std::ofstream(home + "/Library/Preferences") << "in the way";
    useHome(home);
    ud = CCUserDefault::sharedUserDefault();
    putLegacy("<level>12</level>");

    testing::internal::CaptureStdout();
    EXPECT_EQ(ud->getIntegerForKey("level"), 12);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Tern2d: can not save \"level\" from the legacy file, it stays there: "), std::string::npos)
        << log;
    EXPECT_NE(slurp(legacy).find("<level>12</level>"), std::string::npos);

    // Once the defaults can be written the entry moves.
    fs::remove(home + "/Library/Preferences");
    useHome(home);
    ud = CCUserDefault::sharedUserDefault();
    EXPECT_EQ(ud->getIntegerForKey("level"), 12);
    EXPECT_EQ(onDisk("level"), "12");
    EXPECT_EQ(slurp(legacy).find("<level>"), std::string::npos);
}

// Runs the child half below in a new process of this test program; its output goes to `log`.
int runChild(const std::string &home, const std::string &log)
{
    const std::string filter = "--gtest_filter=UserDefaultChildProcess.DISABLED_SeesWhatTheParentFlushed";
    const std::string variable = std::string(kChildHomeVariable) + "=" + home;
    std::vector<char *> argv = {const_cast<char *>("/proc/self/exe"), const_cast<char *>(filter.c_str()),
                                const_cast<char *>("--gtest_also_run_disabled_tests"), nullptr};
    std::vector<char *> envp;
    for (char **e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(const_cast<char *>(variable.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    const std::optional<int> status = testsupport::waitWithLimit(pid);
    if (!status || !WIFEXITED(*status))
        return -1;
    return WEXITSTATUS(*status);
}

TEST_F(UserDefaultTest, FlushedSettingsReachAnotherProcess)
{
    ud->setIntegerForKey("level", 7);
    ud->setStringForKey("name", "Ann");
    ud->setBoolForKey("sound", true);
    ud->setDoubleForKey("volume", 0.25);
    ASSERT_TRUE(ud->flush());
    ud->setIntegerForKey("unflushed", 1);

    const std::string log = root + "/child.log";
    EXPECT_EQ(runChild(home, log), 0) << slurp(log);
    EXPECT_NE(slurp(log).find("[  PASSED  ] 1 test"), std::string::npos) << slurp(log);

    // What the child flushed reaches this process once its defaults are read again.
    EXPECT_EQ(ud->getStringForKey("child", "none"), "none");
    host::UserDefaultsStore::standard().reload();
    EXPECT_EQ(ud->getStringForKey("child", "none"), "was here");
    EXPECT_EQ(ud->getIntegerForKey("unflushed", -1), -1);
}

// The child half of FlushedSettingsReachAnotherProcess; it runs only when that test starts it.
TEST(UserDefaultChildProcess, DISABLED_SeesWhatTheParentFlushed)
{
    const char *home = std::getenv(kChildHomeVariable);
    ASSERT_NE(home, nullptr) << "started by UserDefaultTest.FlushedSettingsReachAnotherProcess";
    useHome(home);
    CCUserDefault *ud = CCUserDefault::sharedUserDefault();
    EXPECT_EQ(ud->getIntegerForKey("level"), 7);
    EXPECT_EQ(ud->getStringForKey("name"), "Ann");
    EXPECT_TRUE(ud->getBoolForKey("sound"));
    EXPECT_EQ(ud->getDoubleForKey("volume"), 0.25);
    EXPECT_EQ(ud->getIntegerForKey("unflushed", -1), -1);
    ud->setStringForKey("child", "was here");
    EXPECT_TRUE(ud->flush());
    CCUserDefault::purgeSharedUserDefault();
}

} // namespace
