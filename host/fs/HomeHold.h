// One game per home: a game and the stand-ins beside it keep their files in the home and beside it, and two
// of them on one home would write over each other's. So whoever starts a game first (the run scripts or
// `vantor` itself) takes the home's hold, an exclusive lock on the open file `.vantor-hold` in the home,
// and hands it down to the game it starts. A lock on an open file goes with the process that holds it:
// a kill or a crash frees the home, and there is no file to clean up (DECISIONS D45).
#pragma once

#include <string>

namespace host {

class HomeHold
{
public:
    // The hold's file, in the home.
    static constexpr const char *kFileName = ".vantor-hold";
    // The environment variable a starter hands its hold down in: the number of a descriptor that
    // holds the home's hold file open.
    static constexpr const char *kEnvironment = "VANTOR_HOME_HOLD";

    // Reads the hold a starter handed down (kEnvironment), once, and removes it from the environment; the
    // descriptor is not passed on to the programs this process starts. Start-up code before the first
    // thread (DECISIONS D39).
    static void readHandedDown();

    // Takes the hold of `home` (made if missing) for the rest of the process, through the descriptor
    // handed down when it holds this home's hold file. False with one line in `message` (naming the home
    // and `--home`) when another game holds it, or naming the path when the hold cannot be taken (a home
    // that cannot be made or written, a hold's file that is no regular file, or one this user cannot
    // read); nothing in the home is changed then. True with `message` empty when the home is held; true
    // with one line in `message`, naming the home, when the lock itself failed (no locks on that file
    // system): the game runs unchecked, and the caller says so. A descriptor handed down whose lock fails
    // so says nothing: its starter said it.
    static bool take(const std::string &home, std::string &message);

    // The lock call `take` makes, flock's by default (nullptr restores it): a test's way to make it fail.
    using LockFunction = int (*)(int fd, int operation);
    static void setLockForTesting(LockFunction lock);
};

} // namespace host
