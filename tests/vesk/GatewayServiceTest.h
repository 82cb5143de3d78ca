// A fixture for the SDK's gateway services: the publisher gateway stand-in on loopback with one app, the
// SDK in test mode pointed at it, the analytics started with a promotion channel, and the main queue
// drained by the test while requests run.
#pragma once

#include "MainQueueDrain.h"
#include "VeskTestHome.h"

#include "Core/TZMGBaseService.h"
#include "Core/TZMGDebugGloble.h"

#include "Tzlib/Tzlib.h"
#include "dispatch/MainQueue.h"
#include "dispatch/NotificationCenter.h"
#include "GatewayHelpers.h"
#include "PublisherGateway.h"

#include <chrono>
#include <memory>
#include <utility>
#include <thread>

class GatewayServiceTest : public VeskTestHome
{
protected:
    static constexpr const char *kKey = "100231";
    static constexpr const char *kSecret = "s3cr3t-b7f1e2";

    void SetUp() override
    {
        VeskTestHome::SetUp();
        host::MainQueue::shared().bindToCurrentThread();
        host::MainQueue::shared().clear();
        Tzlib::resetForTesting();
        host::NotificationCenter::defaultCenter().forget();
        ASSERT_TRUE(gateway.start());
        gateway.addApp(kKey, kSecret);
        dataSource->key = kKey;
        dataSource->secret = kSecret;
        dataSource->channel = "2001";
        m_savedGloble = *TZMGDebugGloble::sharedInstance();
        TZMGDebugGloble::sharedInstance()->TZMGSetDebugMode(true);
        TZMGDebugGloble::sharedInstance()->baseUrl = gateway.baseUrl();
    }

    void TearDown() override
    {
        TZMGBaseService::setTimeoutForTesting(0);
        gateway.stop();
        // Transfers still running (a cancelled or timed-out one) end before the next test.
        drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; });
        host::MainQueue::shared().clear();
        *TZMGDebugGloble::sharedInstance() = m_savedGloble;
        Tzlib::resetForTesting();
        host::NotificationCenter::defaultCenter().forget();
        VeskTestHome::TearDown();
    }

    // Drains the main queue until `done` holds, waiting for real (transfer threads are at work).
    template <typename Pred> bool drainUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return drainMainQueueUntil(done, limit);
    }

    // Starts a request whose block takes (result, error), waits for the block, which must run exactly
    // once, and answers what it got.
    template <class Result, class Error, class Start> std::pair<Result, Error> await(Start start)
    {
        auto calls = std::make_shared<int>(0);
        auto got = std::make_shared<std::pair<Result, Error>>();
        start([calls, got](const Result &result, const Error &error) {
            ++*calls;
            *got = {result, error};
        });
        EXPECT_TRUE(drainUntil([&] { return *calls > 0; }));
        EXPECT_EQ(*calls, 1);
        return *got;
    }

    publishergateway::GatewayRequest lastRequest() const
    {
        const auto log = gateway.requests();
        return log.empty() ? publishergateway::GatewayRequest{} : log.back();
    }

    static std::string sign(const std::string &text) { return publishergateway::gatewaySign(kKey, kSecret, text); }

    publishergateway::PublisherGateway gateway;

private:
    TZMGDebugGloble m_savedGloble;
};
