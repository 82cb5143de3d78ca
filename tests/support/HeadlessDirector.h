#pragma once

#include "support/HeadlessGL.h"

#include "CCDirector.h"
#include "platform/CCTime.h"

namespace testsupport {

// A director drawing into the headless surface with the 2D projection and a manual clock: scene
// points are surface pixels, origin bottom-left. frame() advances the clock one step and runs the
// main loop once. The autorelease pool is drained and caches holding GL objects are purged before the
// context goes.
class HeadlessDirectorTest : public HeadlessGLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Advance the clock by `dt` seconds and run one main-loop pass (draw included).
    void frame(double dt = 1.0 / 60);
    // Run the scene as the director's first scene and draw one frame.
    void runScene(tern2d::CCScene *scene);

    tern2d::CCDirector *director = nullptr;
    tern2d::CCManualTimeSource clock;
};

// Ends the shared director and lets it release its scenes and view.
void purgeDirector();

} // namespace testsupport
