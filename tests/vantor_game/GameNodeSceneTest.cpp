/*
 * Turns test steps into engine input: a touch becomes a set sent through the director's
 * dispatcher, and time passes in fixed frames. Touch objects are kept by finger id from the first
 * phase until TearDown, which drops the fixture's references before the base class shuts down.
 */
#include "GameNodeSceneTest.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "CCDirector.h"
#include "cocoa/CCSet.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCDevice.h"
#include "platform/linux/CCEGLView.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;

namespace gamenodetest {

std::string stdoutOf(const std::function<void()> &action)
{
    // Text still buffered from earlier would otherwise end up in the capture.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    action();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

void GameNodeSceneTest::SetUp()
{
    HeadlessDirectorTest::SetUp();
    scene = CCScene::create();
    runScene(scene);
}

void GameNodeSceneTest::TearDown()
{
    for (auto &entry : fingers) {
        entry.second->release();
    }
    fingers.clear();
    HeadlessDirectorTest::TearDown();
}

void GameNodeSceneTest::touch(unsigned int phase, CCPoint gl, int id)
{
    // A new id inserts a null entry that is filled here; later phases reuse the same object.
    CCTouch *&finger = fingers[id];
    if (!finger) {
        finger = new CCTouch();
    }
    const float height = static_cast<float>(surfaceSize().second);
    // GL counts y from the bottom, touches from the top: at height 480, y 100 becomes 380.
    finger->setTouchInfo(id, gl.x, height - gl.y);
    CCSet *set = new CCSet();
    set->addObject(finger);
    director->getTouchDispatcher()->touches(set, nullptr, phase);
    set->release();
}

void GameNodeSceneTest::frames(int count)
{
    for (int i = 0; i < count; ++i) {
        frame(1.0 / 60);
    }
}

float GameNodeSceneTest::dragThreshold()
{
    CCEGLView *glView = CCDirector::sharedDirector()->getOpenGLView();
    const float factor = (glView->getScaleX() + glView->getScaleY()) / 2;
    // Dividing by the mean view scale converts to view units: 160 DPI at scale 2 gives 3.5.
    return 7.0f / 160.0f * static_cast<float>(CCDevice::getDPI()) / factor;
}

} // namespace gamenodetest
