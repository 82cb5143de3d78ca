#pragma once

// What the tests of the game's special nodes share: a running scene on the headless director, fingers
// that touch through its dispatcher, frames of a fixed step, and the log lines a call prints.
#include "support/HeadlessDirector.h"

#include <functional>
#include <map>
#include <string>

#include "cocoa/CCGeometry.h"

namespace tern2d {
class CCScene;
class CCTouch;
} // namespace tern2d

namespace gamenodetest {

// What `action` writes to standard output (where CCLog writes).
std::string stdoutOf(const std::function<void()> &action);

class GameNodeSceneTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends one phase (CCTOUCHBEGAN ...) of finger `id` at the GL point through the dispatcher.
    void touch(unsigned int phase, tern2d::CCPoint gl, int id = 0);
    // `count` frames of 1/60 s.
    void frames(int count);
    // The distance a finger travels before a scroll view starts dragging.
    static float dragThreshold();

    tern2d::CCScene *scene = nullptr;
    std::map<int, tern2d::CCTouch *> fingers;
};

} // namespace gamenodetest
