// The bounded wait that the program tests end their children with: a child that ends is answered with its
// status, one that outlives the limit or the guard is killed and reaped, leaving no process behind.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace {

// A forked child that runs until it is killed.
pid_t childThatNeverEnds()
{
    const pid_t child = fork();
    if (child == 0) {
        for (;;)
            pause();
    }
    return child;
}

// Whether `pid` is gone and reaped: no child of this process by that number is left, not even a zombie.
bool reaped(pid_t pid)
{
    return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(ChildProcessWait, AnswersHowAChildThatEndsEnded)
{
    const pid_t exits = fork();
    ASSERT_GE(exits, 0);
    if (exits == 0)
        _exit(7);
    const std::optional<int> exited = testsupport::waitWithLimit(exits);
    ASSERT_TRUE(exited);
    EXPECT_EQ(testsupport::exitStatus(*exited), 7);

    const pid_t dies = fork();
    ASSERT_GE(dies, 0);
    if (dies == 0) {
        raise(SIGTERM);
        _exit(0);
    }
    const std::optional<int> died = testsupport::waitWithLimit(dies);
    ASSERT_TRUE(died);
    EXPECT_TRUE(WIFSIGNALED(*died) && WTERMSIG(*died) == SIGTERM) << *died;

    EXPECT_FALSE(testsupport::waitWithLimit(-1)) << "a start that failed is no child to wait for";
}

TEST(ChildProcessWait, KillsAndReapsAChildThatOutlivesTheLimit)
{
    const pid_t child = childThatNeverEnds();
    ASSERT_GT(child, 0);
    EXPECT_FALSE(testsupport::waitWithLimit(child, std::chrono::milliseconds(50)));
    EXPECT_TRUE(reaped(child));
}

TEST(ChildProcessWait, AGuardLeftBeforeTheWaitKillsAndReapsItsChild)
{
    pid_t child = -1;
    {
        testsupport::ChildGuard guard(childThatNeverEnds());
        child = guard.pid();
        ASSERT_GT(child, 0);
    }
    EXPECT_TRUE(reaped(child));
}

} // namespace
