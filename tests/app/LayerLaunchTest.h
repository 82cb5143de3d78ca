// The base of tests that launch the app behind the developer layer on a headless surface: a stepped
// clock, loopback counted as the network, and everything the layer and the launch keep put back after
// each test.
#pragma once

#include "CorvelDeveloperLayer.h"
#include "GameSession.h"
#include "LaunchTestSupport.h"
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "net/NetworkState.h"
#include "support/HeadlessGL.h"

#include <memory>

class LayerLaunchTest : public testsupport::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        host::Clock::setCurrent(&clock);
        host::MainQueue::shared().bindToCurrentThread();
        host::NetworkState::setOverride(host::NetworkStatus{true, true});
    }

    void TearDown() override
    {
        session.reset();
        // The layer puts back the platform manager, the business manager and the current delegate.
        layer.reset();
        host::GlobalQueue::shared().waitUntilIdle();
        host::MainQueue::shared().clear();
        host::Timer::invalidateAll();
        host::NetworkState::clearOverride();
        host::Clock::setCurrent(nullptr);
        launchtest::resetLaunch();
        HeadlessGLTest::TearDown();
    }

    // The app launched behind a new developer layer.
    void launchLayer()
    {
        layer = std::make_unique<CorvelDeveloperLayer>();
        session = std::make_unique<GameSession>(surface(), *layer);
        session->launch();
    }

    host::ManualClock clock;
    std::unique_ptr<CorvelDeveloperLayer> layer;
    std::unique_ptr<GameSession> session;
};
