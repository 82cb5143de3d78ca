// A fixture for the channel dispatcher and adapters: PaymentVerifyTest's gateway stand-in, manual clock,
// window and payment delegate, plus an Info.plist in the test bundle, the host's account delegate and a
// HUD that record what reaches them, the analytics event log of the test home, and the simulated PP SDK
// and the adapters' state reset around each test.
#pragma once

#include "PaymentVerifyTest.h"

#include "Business/AllChannel/TZMGBaseChannelSingleton.h"
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Business/AllChannel/TZMGPPChannelSingleton.h"
#include "Business/Payment/Models/TZMGGoodsInfoModel.h"

#include "fs/AppPaths.h"
#include "platform/linux/CCInfoPlist.h"
#include "sdk/PPAppPlatformKit.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Keeps a copy of each login record and counts the logouts, so a test can check what reached the
// host and how often, not just that something did.
class RecordingAccountDelegate : public TZMGUserAccountDelegate
{
public:
    std::vector<Json::Value> records;
    int logouts = 0;
    // Runs inside userLoginSuccessWithVerifyData, after the record is kept.
    std::function<void()> onLogin;

    void userLoginSuccessWithVerifyData(const Json::Value &verifyData) override
    {
        // The record is stored before the hook runs, so onLogin can read it as records.back().
        records.push_back(verifyData);
        // A test that sets no hook leaves onLogin empty, and calling an empty std::function
        // throws.
        if (onLogin)
            onLogin();
    }
    void userLogout() override { ++logouts; }
};

// Every HUD operation by name, in order.
class RecordingHud : public TZMGHUDProtocol
{
public:
    std::vector<std::string> calls;

    void showLoadingAnimation() override { calls.push_back("showLoadingAnimation"); }
    void showToastViewWithMessage(const std::string &message, double interval) override
    {
        // std::to_string prints six decimals and the cut keeps three characters: 1.5 becomes
        // "1.500000", then "1.5". An interval of 10 would read "10.", and 0.25 would read "0.2".
        calls.push_back("toast " + message + " " + std::to_string(interval).substr(0, 3));
    }
    void hideAllLoadingAnimation() override { calls.push_back("hideAllLoadingAnimation"); }
    void addBlackViewToUp() override { calls.push_back("addBlackViewToUp"); }
    void cleanBlackView() override { calls.push_back("cleanBlackView"); }
};

// SetUp swaps in recorders and clears the process-wide singletons, and TearDown clears them again,
// so no test inherits another's delegate, role or adapter state.
class ChannelTest : public PaymentVerifyTest
{
protected:
    static constexpr const char *kCreatePath = "/gateway/vesk/order/serverCreate.json";

    void SetUp() override
    {
        PaymentVerifyTest::SetUp();
        account = std::make_shared<RecordingAccountDelegate>();
        TZMGGameInfo::sharedInstance()->setDelegate(account);
        host::PPAppPlatformKit::sharedInstance().resetForTesting();
        TZMGPPChannelSingleton::sharedInstance()->resetForTesting();
        tern2d::CCInfoPlist::reload();
        refreshes = std::make_shared<std::vector<double>>();
        // The observer shares ownership of the list through this copy and never touches the
        // fixture itself. The clock, though, is captured as a plain address, so the observer must
        // be gone before the clock is.
        auto times = refreshes;
        auto *clockPtr = &clock;
        m_refreshObserver = host::NotificationCenter::defaultCenter().addObserver(
            TZMGBaseChannelSingleton::kRefreshOrderListNotification,
            [times, clockPtr] { times->push_back(clockPtr->nowSeconds()); });
    }

    void TearDown() override
    {
        // Taken off first, so nothing posted during the resets below is recorded.
        host::NotificationCenter::defaultCenter().removeObserver(m_refreshObserver);
        TZMGGlobleChannelFunction::setAdapterInterceptorForTesting(nullptr);
        TZMGGameInfo::sharedInstance()->setDelegate({});
        TZMGGameInfo::sharedInstance()->roleID.reset();
        TZMGGameInfo::sharedInstance()->groupID.reset();
        TZMGPPChannelSingleton::sharedInstance()->resetForTesting();
        host::PPAppPlatformKit::sharedInstance().resetForTesting();
        PaymentVerifyTest::TearDown();
        // Reloaded only after the base teardown, so the values held come from the bundle as that
        // leaves it.
        tern2d::CCInfoPlist::reload();
    }

    // Writes the bundle's Info.plist with the app version and, when given, the supported orientations.
    static void writeInfoPlist(const std::optional<std::vector<std::string>> &orientations)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                          "<key>CFBundleShortVersionString</key><string>2.3.1</string>\n";
        // No value leaves the key out altogether, while an empty list still writes the key with an
        // empty array: two different cases for a reader of the plist.
        if (orientations) {
            xml += "<key>UISupportedInterfaceOrientations</key>\n<array>\n";
            for (const std::string &entry : *orientations)
                xml += "<string>" + entry + "</string>\n";
            xml += "</array>\n";
        }
        xml += "</dict>\n</plist>\n";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the reload reads it.
        std::ofstream(host::AppPaths::bundleDir() + "Info.plist", std::ios::binary) << xml;
        tern2d::CCInfoPlist::reload();
    }

    static std::shared_ptr<TZMGGoodsInfoModel> goods(const std::string &price, const std::string &name = "钻石",
                                                     const std::string &registerId = "com.vesk.d60")
    {
        auto item = std::make_shared<TZMGGoodsInfoModel>();
        // The id is derived from the register id, "g-com.vesk.d60" by default, so goods with
        // different register ids also differ in goods_id.
        item->setValue("goods_id", "g-" + registerId);
        item->setValue("goods_name", name);
        item->setValue("goods_price", price);
        item->setValue("goods_number", "1");
        item->setValue("goods_register_id", registerId);
        return item;
    }

    // A log that doesn't exist yet gives an empty list, not a failure. A last line without a
    // newline still counts.
    static std::vector<std::string> eventLogLines()
    {
        std::ifstream in(host::AppPaths::documentsDir() + "NEWRVX/Log/event.log", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::size_t createRequests() const { return requestsTo(kCreatePath); }

    static std::vector<host::PPSdkCall> ppCalls() { return host::PPSdkCallLog::calls(); }
    // Only the selectors, in call order, so a test can compare a whole sequence at once.
    static std::vector<std::string> ppSelectors()
    {
        std::vector<std::string> out;
        for (const auto &call : ppCalls())
            out.push_back(call.selector);
        return out;
    }

    std::shared_ptr<RecordingAccountDelegate> account;
    // Host-clock times at which "REFRESHORDERLIST" was posted.
    std::shared_ptr<std::vector<double>> refreshes;

private:
    // The token from addObserver, which TearDown needs to remove the observer.
    int m_refreshObserver = 0;
};
