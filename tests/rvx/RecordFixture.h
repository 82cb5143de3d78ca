// The record writers' fixture: a known device (phone of 320 x 568 points, "7.0", carrier "02", Wi-Fi,
// the wall clock at 2014-06-12 16:00:00 in UTC+8), session values as analytics start sets them, and
// the loopback collector as the ad-tracking service with a short repeat delay.
#pragma once

#include "AnalyticsTestHome.h"

#include "AnalyticsCollector.h"

#include "VeskAnalysis_SDKDemo/LogFileStore.h"
#include "VeskAnalysis_SDKDemo/SessionValues.h"
#include "VeskAnalysis_SDKDemo/TZFileASIUpload.h"
#include "VeskAnalysis_SDKDemo/TZMGDeviceInfo.h"
#include "VeskAnalysis_SDKDemo/TZRVXGameinfo.h"

#include "device/AdvertisingIdentifier.h"
#include "dispatch/MainQueue.h"

#include <chrono>
#include <thread>
#include <vector>

// Puts the process-wide state that records and posts are built from into known values, and
// supplies the expected header and row to compare with what was written. An upload call can return
// while its post is still pending, so a test sends, calls settlePosts, and only then looks at the
// collector or the repeat counters. The singleton, the session values and the TZFileASIUpload
// settings outlive a single test, so SetUp writes them afresh and TearDown clears those that could
// leak. A derived fixture that overrides either method has to call the one here.
class RecordFixture : public AnalyticsTestHome
{
protected:
    static constexpr char SEP = '\x01';

    void SetUp() override
    {
        // The base goes first: it makes the home and bundle that later steps rely on, and sets the
        // zone in which 1402560000 (08:00:00 UTC) reads 16:00:00.
        AnalyticsTestHome::SetUp();
        host::MainQueue::shared().bindToCurrentThread();
        host::WallClock::set(1402560000);
        host::DeviceProfile profile;
        // At two pixels to a point, 640 x 1136 is 320 x 568 points, which commonRow expects as
        // "568*320".
        profile.pixelWidth = 640;
        profile.pixelHeight = 1136;
        profile.systemVersion = "7.0";
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        host::Telephony::setSubscriberCarrier(host::CellularCarrier{"中国移动", "460", std::string("02")});
        host::NetworkState::setOverride(host::NetworkStatus{true, true});
        strAppkey.set(std::string("KEY1"));
        strChannel.set(std::string("appstore"));
        ONLINE_FLAG.store(false);
        TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
        for (auto setter : {&TZRVXGameinfo::setUserID, &TZRVXGameinfo::setApproleName, &TZRVXGameinfo::setAppaccountid,
                            &TZRVXGameinfo::setApproleId, &TZRVXGameinfo::setAppgamerealm})
            (info->*setter)(std::string("0"));
        info->setApplevel(0);
        info->setPrefixStr(std::nullopt);
        TZFileASIUpload::setAdTrackingBaseUrl(collector.baseUrl());
        TZFileASIUpload::setRepeatDelay(0.05);
        TZFileASIUpload::setPostTimeout(2.0);
        TZFileASIUpload::setRepeatCounts(0, 0);
        deviceId = host::advertisingIdentifier();
        model = TZMGDeviceInfo::hardwareName().value_or("(null)");
    }

    void TearDown() override
    {
        // Pending posts are settled while the collector and the temporary home still exist; the
        // base TearDown, which removes the home, therefore runs last.
        settlePosts();
        host::MainQueue::shared().clear();
        TZFileASIUpload::setRepeatCounts(0, 0);
        strAppkey.set(std::nullopt);
        strChannel.set(std::nullopt);
        TZRVXGameinfo::sharedInstance()->setPrefixStr(std::nullopt);
        AnalyticsTestHome::TearDown();
    }

    // Runs the main queue until every post and repeat has finished (at most 20 s).
    void settlePosts()
    {
        // The limit runs on the steady clock, since the tests fix host::WallClock and it could not
        // measure a wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (TZFileASIUpload::pendingPosts() > 0 && std::chrono::steady_clock::now() < deadline) {
            // Repeats are delivered through the main queue, which is bound to this thread;
            // sleeping without draining would leave them pending until the deadline.
            host::MainQueue::shared().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(TZFileASIUpload::pendingPosts(), 0);
    }

    std::string logFile(const std::string &root, const std::string &file) const
    {
        return home + "Documents/" + root + "/Log/" + file;
    }

    // The common header names and the fixture's common values, each field preceded by SEP except the first.
    static std::string commonHeader()
    {
        return join({"time", "deviceid", "gamechannel", "gameverion", "operators", "system", "device", "resolution",
                     "network", "isjailbreak"});
    }
    std::string commonRow() const
    {
        return join({"2014-06-12 16:00:00", deviceId, "appstore", "1.0.13", "移动", "iPhone OS7.0", model, "568*320",
                     "wifi", "0"});
    }

    static std::string join(const std::vector<std::string> &fields)
    {
        std::string out;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i)
                out += SEP;
            out += fields[i];
        }
        return out;
    }

    static std::vector<std::string> split(const std::string &line)
    {
        // Starting with one field makes this the inverse of join: a line with n separators gives n
        // + 1 fields, so a trailing SEP yields a last empty field and an empty line yields one
        // empty field.
        std::vector<std::string> fields(1);
        for (char c : line) {
            if (c == SEP)
                fields.emplace_back();
            else
                fields.back() += c;
        }
        return fields;
    }

    static std::vector<std::string> lines(const std::string &text)
    {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            out.push_back(text.substr(start, nl - start));
        // A last line without its newline is marked, so a comparison fails on a record whose line
        // end was not written.
        if (start < text.size())
            out.push_back(text.substr(start) + "<no line end>");
        return out;
    }

    analyticscollector::AnalyticsCollector collector;
    std::string deviceId;
    std::string model;
};
