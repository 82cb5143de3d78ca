// One game per home: whoever starts a game first (the run scripts or `vantor` itself) holds its home to
// the end of the game; a second start on it stops at once and changes nothing, and a kill frees the home.
#include "SampleGoldens.h"
#include "fs/HomeHold.h"
#include "support/ChildProcess.h"
#include "support/FileTree.h"
#include "support/ImageCompare.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

using Tree = std::map<std::string, std::string>;
using testsupport::readAll;

const char kHoldFile[] = ".vantor-hold";
// What the empty bundle's game says once it runs, after it took its home.
const char kGameRuns[] = "can not get file data of res/scripts/start.lua";

// A program in a process group of its own, with its output (both streams) in `log`: its group (a run
// script's stand-ins too) is killed when it overruns its limit or the test returns early.
pid_t spawnLogged(const std::vector<std::string> &args, const std::string &log)
{
    return testsupport::startProgram(args, log, testsupport::OutputFile::Anew, environ,
                                     testsupport::ProcessGroup::Own);
}

struct Ended {
    int status = -1; // -1: it did not end within the limit (and was killed), or a signal ended it
    std::string output;
    double seconds = 0; // from the start to the end, or to the limit
};

// Runs `args` to its end, for at most `seconds`.
Ended runWithin(const std::vector<std::string> &args, double seconds)
{
    const std::string log = testsupport::outputDir() + "/one-home-run.log";
    Ended run;
    const auto started = std::chrono::steady_clock::now();
    const std::optional<int> status = testsupport::waitWithLimit(
        spawnLogged(args, log),
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)));
    if (status)
        run.status = testsupport::exitStatus(*status);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.output = readAll(log);
    return run;
}

bool logSays(const std::string &log, const std::string &text)
{
    return testsupport::waitUntil([&] { return readAll(log).find(text) != std::string::npos; },
                                  std::chrono::seconds(120));
}

// The options of a game of the empty bundle on `home`, after the program and its own arguments.
std::vector<std::string> gameOn(std::vector<std::string> program, const std::string &home,
                                std::vector<std::string> options = {})
{
    static const std::string bundle = samplegoldens::freshDirectory("one-home-bundle");
    for (const std::string &option : {std::string("--headless"), std::string("--size"), std::string("16x24"),
                                      std::string("--bundle"), bundle, std::string("--home"), home})
        program.push_back(option);
    program.insert(program.end(), options.begin(), options.end());
    return program;
}

// The three starters, each as `make run`, `make run-publisher` and a person run them.
struct Starter {
    const char *name;
    std::vector<std::string> program;
};
const Starter kStarters[] = {
    {"vantor", {VANTOR_EXECUTABLE}},
    {"run-game", {"bash", VANTOR_RUN_GAME, VANTOR_BUILD_DIR}},
    {"run-publisher", {"bash", VANTOR_RUN_PUBLISHER, VANTOR_BUILD_DIR}},
};

// A fresh home, with nothing kept beside it by an earlier run's stand-ins.
std::string freshHome(const std::string &name)
{
    const std::string home = samplegoldens::freshDirectory(name);
    std::filesystem::remove_all(home + ".developer-server");
    std::filesystem::remove_all(home + ".gateway");
    return home;
}

// Whether the stand-ins' folders beside `home` were made.
bool somethingBeside(const std::string &home)
{
    return std::filesystem::exists(home + ".developer-server") || std::filesystem::exists(home + ".gateway");
}

// A refused start is waited for this long: one that waited for the home would not end at all.
constexpr double kRefusalWait = 60;

// How long a refused start may take: 10 s beyond what loading `vantor` cost here once, which in a sanitized
// build on a busy machine is a second or more before its main runs and may be several later; one that
// waited for the home would take the whole kRefusalWait.
double refusalLimit()
{
    static const double limit = 10.0 + runWithin({VANTOR_EXECUTABLE, "--help"}, kRefusalWait).seconds;
    return limit;
}

// A refusal: at once, in one line, from `starter`, that names `named`, and says `says`.
void expectOneLineRefusal(const Ended &run, const std::string &starter, const std::string &named,
                          const std::string &says)
{
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_LT(run.seconds, refusalLimit()) << run.output;
    EXPECT_EQ(run.output.rfind(starter + ": ", 0), 0u) << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
    EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(says), std::string::npos) << run.output;
}

// The processes whose parent is `parent`, with their names.
std::map<pid_t, std::string> childrenOf(pid_t parent)
{
    std::map<pid_t, std::string> children;
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = readAll(entry.path() / "stat");
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size())
            continue;
        // "pid (comm) state ppid ..."
        if (std::stol(stat.substr(stat.find(' ', close + 3) + 1)) == parent)
            children[std::stoi(name)] = stat.substr(open + 1, close - open - 1);
    }
    return children;
}

// Whether `pid` ended (a process no longer, or one whose parent has not reaped it yet).
bool ended(pid_t pid)
{
    const std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0;
}

// Whether a process holds a lock on the file at `path`, as the kernel lists them: seen from outside,
// where taking the lock to find out would hold the home for a moment.
bool locked(const std::string &path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    // "1: FLOCK  ADVISORY  WRITE 4711 fe:00:10953788 0 EOF"
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    return readAll("/proc/locks").find(inode) != std::string::npos;
}

// `args` run as the root user runs them without its power over file modes (it would open any file for
// writing, whatever its mode): so a starter sees a hold's file that root left as another user does.
std::vector<std::string> withoutPowerOverModes(std::vector<std::string> args)
{
    if (geteuid() == 0)
        args.insert(args.begin(), {"setpriv", "--bounding-set=-dac_override,-dac_read_search"});
    return args;
}

// `program` run by env with `settings` ("NAME=value") in its environment.
std::vector<std::string> withSettings(std::vector<std::string> settings, const std::vector<std::string> &program)
{
    settings.insert(settings.begin(), "env");
    settings.insert(settings.end(), program.begin(), program.end());
    return settings;
}

// Whether `path` can be opened for writing under withoutPowerOverModes.
bool writableWithoutPower(const std::string &path)
{
    return runWithin(withoutPowerOverModes({"sh", "-c", ": >> \"$0\"", path}), 60).status == 0;
}

} // namespace

// The first game stops (SIGSTOP) while the others try, so that the home's tree shows what they changed.
TEST(OneGamePerHome, ASecondStartOnAHeldHomeStopsAtOnceAndAKillFreesTheHome)
{
    const std::string out = testsupport::outputDir();
    const std::string home = freshHome("one-home-held");
    std::filesystem::create_directories(home + "/Library/Preferences");
    std::ofstream(home + "/Library/Preferences/kept.plist") << "the first game's settings";
    testsupport::ChildGuard first(spawnLogged(gameOn({VANTOR_EXECUTABLE}, home), out + "/one-home-first.log"));
    ASSERT_GT(first.pid(), 0);
    ASSERT_TRUE(logSays(out + "/one-home-first.log", kGameRuns)) << readAll(out + "/one-home-first.log");
    ASSERT_EQ(kill(first.pid(), SIGSTOP), 0);
    const Tree before = testsupport::fileTree(home);

    for (const Starter &starter : kStarters) {
        SCOPED_TRACE(starter.name);
        const Ended second = runWithin(gameOn(starter.program, home, {"--frames", "3"}), kRefusalWait);
        expectOneLineRefusal(second, starter.name, "the home " + home + " is in use by another game",
                             "with --home DIR");
        EXPECT_EQ(testsupport::fileTree(home), before);
        EXPECT_FALSE(somethingBeside(home));
    }

    ASSERT_EQ(kill(first.pid(), SIGKILL), 0);
    ASSERT_TRUE(first.wait());
    const Ended next = runWithin(gameOn({VANTOR_EXECUTABLE}, home, {"--frames", "3"}), 120);
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(testsupport::fileTree(home).at("Library/Preferences/kept.plist"), "file:the first game's settings");
}

// The script's game holds the home after the script is gone, and its stand-ins, still running after both
// were killed, do not: the next run starts.
TEST(OneGamePerHome, TheRunScriptHandsTheHoldToTheGameAndNotToItsStandIns)
{
    const std::string out = testsupport::outputDir();
    const std::string home = freshHome("one-home-script");
    const std::string log = out + "/one-home-script.log";
    // Its work folder, which a killed script leaves, in the test's output.
    testsupport::ChildGuard script(
        spawnLogged(gameOn({"env", "TMPDIR=" + out, "bash", VANTOR_RUN_GAME, VANTOR_BUILD_DIR}, home), log));
    ASSERT_GT(script.pid(), 0);
    ASSERT_TRUE(logSays(log, kGameRuns)) << readAll(log);
    pid_t game = -1;
    std::vector<pid_t> standIns;
    for (const auto &[pid, name] : childrenOf(script.pid())) {
        if (name == "vantor")
            game = pid;
        else
            standIns.push_back(pid);
    }
    ASSERT_GT(game, 0) << readAll(log);
    ASSERT_EQ(standIns.size(), 3u) << readAll(log);
    struct StandIns {
        std::vector<pid_t> &pids;
        ~StandIns()
        {
            for (pid_t pid : pids)
                kill(pid, SIGKILL);
        }
    } stopped{standIns};

    const std::vector<std::string> another = gameOn({VANTOR_EXECUTABLE}, home, {"--frames", "3"});
    expectOneLineRefusal(runWithin(another, kRefusalWait), "vantor", home, "is in use by another game");
    ASSERT_EQ(kill(script.pid(), SIGKILL), 0);
    ASSERT_TRUE(script.wait());
    expectOneLineRefusal(runWithin(another, kRefusalWait), "vantor", home, "is in use by another game");

    // The game's end frees the home (a process's last thread closes its files after it shows as ended).
    ASSERT_EQ(kill(game, SIGKILL), 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !locked(home + "/" + kHoldFile); }, std::chrono::seconds(60)))
        << "still held, with the game gone";
    for (pid_t pid : standIns)
        EXPECT_FALSE(ended(pid)) << "a stand-in " << pid << " ended with the script";
    const Ended next = runWithin(gameOn({"bash", VANTOR_RUN_GAME, VANTOR_BUILD_DIR}, home, {"--frames", "3"}), 120);
    EXPECT_EQ(next.status, 0) << next.output;
}

// A hold that cannot be taken: what is in its file's place cannot be locked for everyone, root too.
TEST(OneGamePerHome, AHoldFileThatIsNoFileIsRefusedNamingIt)
{
    const struct {
        const char *name;
        int (*make)(const char *path);
        bool (*still)(const struct stat &);
    } cases[] = {
        {"a FIFO", [](const char *path) { return mkfifo(path, 0644); }, [](const struct stat &s) { return S_ISFIFO(s.st_mode); }},
        {"a folder", [](const char *path) { return mkdir(path, 0755); }, [](const struct stat &s) { return S_ISDIR(s.st_mode); }},
    };
    for (const auto &c : cases) {
        for (const Starter &starter : kStarters) {
            SCOPED_TRACE(std::string(c.name) + ", " + starter.name);
            const std::string home = freshHome("one-home-no-file");
            const std::string hold = home + "/" + kHoldFile;
            ASSERT_EQ(c.make(hold.c_str()), 0);
            // The tree reader would wait at the FIFO for a writer: the hold's place is checked by itself.
            const Tree before = testsupport::fileTree(home, {kHoldFile});
            const Ended run = runWithin(gameOn(starter.program, home, {"--frames", "3"}), kRefusalWait);
            expectOneLineRefusal(run, starter.name, "cannot take the hold of the home " + home + ": " + hold, ": ");
            EXPECT_EQ(testsupport::fileTree(home, {kHoldFile}), before);
            struct stat st {};
            EXPECT_TRUE(lstat(hold.c_str(), &st) == 0 && c.still(st));
            EXPECT_FALSE(somethingBeside(home));
        }
    }
}

// A read-only home, as a read-only mount makes it (a mode would not stop the root user): the game runs in
// a mount namespace of its own where the home is mounted read-only over itself.
TEST(OneGamePerHome, AReadOnlyHomeIsRefusedNamingTheHold)
{
    const std::string home = freshHome("one-home-read-only");
    const std::string mountReadOnly = "mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\"";
    const std::vector<std::string> readOnly = {"unshare", "-rm", "sh", "-c", mountReadOnly + " && exec \"$@\"", home};
    const Ended probe = runWithin({"unshare", "-rm", "sh", "-c", mountReadOnly + " && ! touch \"$0/probe\"", home}, 60);
    if (probe.status != 0)
        GTEST_SKIP() << "no read-only mount could be made here: " << probe.output;
    for (const Starter &starter : kStarters) {
        SCOPED_TRACE(starter.name);
        std::vector<std::string> args = readOnly;
        const std::vector<std::string> game = gameOn(starter.program, home, {"--frames", "3"});
        args.insert(args.end(), game.begin(), game.end());
        const Ended run = runWithin(args, kRefusalWait);
        expectOneLineRefusal(run, starter.name, home + "/" + kHoldFile, "Read-only file system");
        EXPECT_EQ(testsupport::fileTree(home), Tree{});
        EXPECT_FALSE(somethingBeside(home));
    }
}

// A hold's file left by root (`sudo -E make run`), read-only to its owner afterwards: the lock needs no
// write access, so the owner's start holds the home through a descriptor open for reading, and a second
// start on it is still refused.
TEST(OneGamePerHome, AHoldFileThatCannotBeWrittenIsHeldAllTheSame)
{
    const std::string out = testsupport::outputDir();
    for (const Starter &starter : kStarters) {
        SCOPED_TRACE(starter.name);
        const std::string home = freshHome("one-home-read-only-hold");
        const std::string hold = home + "/" + kHoldFile;
        std::ofstream{hold};
        ASSERT_EQ(chmod(hold.c_str(), 0444), 0);
        ASSERT_FALSE(writableWithoutPower(hold)) << "the starter would still write the hold's file";
        const std::string log = out + "/one-home-read-only-hold.log";
        // Its work folder, which the killed script leaves, in the test's output.
        testsupport::ChildGuard first(
            spawnLogged(withoutPowerOverModes(gameOn(withSettings({"TMPDIR=" + out}, starter.program), home)), log));
        ASSERT_GT(first.pid(), 0);
        ASSERT_TRUE(testsupport::waitUntil([&] { return locked(hold); }, std::chrono::seconds(60))) << readAll(log);
        // Stopped, with what it started, so that its start-up takes no time from the second start's.
        ASSERT_EQ(kill(-first.pid(), SIGSTOP), 0);
        const Ended second =
            runWithin(withoutPowerOverModes(gameOn(starter.program, home, {"--frames", "3"})), kRefusalWait);
        expectOneLineRefusal(second, starter.name, "the home " + home + " is in use by another game",
                             "with --home DIR");
    }
}

// Where no lock can be had on the hold (a file system without locks), the start says so once, naming the
// home, and runs: no way to tell whether another game runs is no reason to refuse it.
TEST(OneGamePerHome, ALockThatFailsIsSaidOnceAndTheStartRuns)
{
    // The game's own: its lock call fails; a read-only descriptor's exclusive lock fails so on some file
    // systems.
    for (const int reason : {ENOLCK, EBADF}) {
        SCOPED_TRACE(reason);
        static int failWith;
        failWith = reason;
        host::HomeHold::setLockForTesting([](int, int) {
            errno = failWith;
            return -1;
        });
        const std::string home = freshHome("one-home-no-lock");
        std::string message;
        const bool runs = host::HomeHold::take(home, message);
        host::HomeHold::setLockForTesting(nullptr);
        EXPECT_TRUE(runs) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_NE(message.find("cannot make sure no other game uses the home " + home), std::string::npos)
            << message;
        EXPECT_NE(message.find(std::strerror(reason)), std::string::npos) << message;
        EXPECT_FALSE(locked(home + "/" + kHoldFile));
    }

    // The run scripts', with a flock that fails first on PATH: the script that hands its hold on (the
    // publisher's to run-game.sh) is the only one to say it, and the game starts, and holds the home with
    // the flock it has.
    const std::string out = testsupport::outputDir();
    const std::string tools = samplegoldens::freshDirectory("one-home-failing-flock");
    std::ofstream(tools + "/flock") << "#!/bin/sh\necho \"flock: $4: No locks available\" >&2\nexit 1\n";
    ASSERT_EQ(chmod((tools + "/flock").c_str(), 0755), 0);
    const char *path = std::getenv("PATH");
    const std::string failingFlockFirst = "PATH=" + tools + ":" + (path ? path : "/usr/bin:/bin");
    for (const Starter &starter : kStarters) {
        if (starter.program.front() != "bash")
            continue;
        SCOPED_TRACE(starter.name);
        const std::string home = freshHome("one-home-no-lock");
        const std::string log = out + "/one-home-no-lock.log";
        testsupport::ChildGuard run(
            spawnLogged(gameOn(withSettings({"TMPDIR=" + out, failingFlockFirst}, starter.program), home), log));
        ASSERT_GT(run.pid(), 0);
        // The scripts' last line before the game starts.
        ASSERT_TRUE(logSays(log, ": log in as ")) << readAll(log);
        EXPECT_TRUE(testsupport::waitUntil([&] { return locked(home + "/" + kHoldFile); }, std::chrono::seconds(60)))
            << readAll(log);
        const std::string output = readAll(log);
        const std::string said = std::string(starter.name) + ": cannot make sure no other game uses the home " +
                                 home + " (" + home + "/" + kHoldFile + ": No locks available)";
        const size_t at = output.find(said);
        ASSERT_NE(at, std::string::npos) << output;
        EXPECT_EQ(output.find("cannot make sure", at + said.size()), std::string::npos) << output;
    }
}

// A hold's file of another user that this one cannot read is refused naming it, with what to do; nothing
// in the home changes.
TEST(OneGamePerHome, AnotherUsersUnreadableHoldFileIsRefusedSayingToRemoveIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the root user can give a file to another user here";
    for (const Starter &starter : kStarters) {
        SCOPED_TRACE(starter.name);
        const std::string home = freshHome("one-home-others-hold");
        const std::string hold = home + "/" + kHoldFile;
        std::ofstream(hold) << "another user's";
        ASSERT_EQ(chmod(hold.c_str(), 0600), 0);
        ASSERT_EQ(chown(hold.c_str(), 65534, 65534), 0);
        ASSERT_FALSE(writableWithoutPower(hold));
        const Tree before = testsupport::fileTree(home);
        const Ended run =
            runWithin(withoutPowerOverModes(gameOn(starter.program, home, {"--frames", "3"})), kRefusalWait);
        expectOneLineRefusal(run, starter.name, "cannot take the hold of the home " + home + ": " + hold,
                             "; remove it once no game runs on that home");
        EXPECT_EQ(testsupport::fileTree(home), before);
        struct stat st {};
        EXPECT_TRUE(stat(hold.c_str(), &st) == 0 && st.st_uid == 65534 && (st.st_mode & 07777) == 0600);
        EXPECT_FALSE(somethingBeside(home));
    }
}

// A home this user can write but not search (mode 0600): no file in it can be opened, the hold's included,
// and there is none to remove. Every starter says so with the system's reason, as for any hold that cannot
// be taken, and changes nothing.
TEST(OneGamePerHome, AHomeThatCannotBeSearchedIsRefusedWithTheSystemsReason)
{
    for (const Starter &starter : kStarters) {
        SCOPED_TRACE(starter.name);
        const std::string home = freshHome("one-home-unsearchable");
        ASSERT_EQ(chmod(home.c_str(), 0600), 0);
        ASSERT_FALSE(writableWithoutPower(home + "/probe")) << "the starter would still search the home";
        const Ended run =
            runWithin(withoutPowerOverModes(gameOn(starter.program, home, {"--frames", "3"})), kRefusalWait);
        ASSERT_EQ(chmod(home.c_str(), 0755), 0);
        expectOneLineRefusal(run, starter.name,
                             "cannot take the hold of the home " + home + ": " + home + "/" + kHoldFile,
                             ": Permission denied");
        EXPECT_EQ(run.output.find("remove"), std::string::npos) << run.output;
        EXPECT_EQ(testsupport::fileTree(home), Tree{});
        EXPECT_FALSE(somethingBeside(home));
    }
}
