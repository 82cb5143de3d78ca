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

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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
        // As in the runner's window: once the game runs, the native screens are laid out and drawn over
        // each frame it draws.
        surface().setComposesOverlay(true);
        layer = std::make_unique<CorvelDeveloperLayer>();
        session = std::make_unique<GameSession>(surface(), *layer);
        session->launch();
    }

    // One run-loop pass a sixtieth of a second on, until `done` (false after `seconds` of real time).
    bool runUntil(const std::function<bool()> &done, double seconds = 20)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            clock.advance(1.0 / 60);
            session->refresh();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Run-loop passes for `seconds` of the run's clock.
    void runFor(double seconds)
    {
        for (int passes = static_cast<int>(seconds * 60); passes > 0; --passes) {
            clock.advance(1.0 / 60);
            session->refresh();
        }
    }

    host::ManualClock clock;
    std::unique_ptr<CorvelDeveloperLayer> layer;
    std::unique_ptr<GameSession> session;
};
