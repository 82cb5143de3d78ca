// A fixture for the account login screen against the gateway stand-in: the screen as the root of a
// navigation controller presented over the window's root, the SDK bundles, a recording account delegate,
// and readers of the event log, toasts and alerts.
#pragma once

#include "SdkBundles.h"
#include "WebScreenTest.h"

#include "Business/Account/Services/TZMGAccountService.h"
#include "Business/Account/ViewControllers/TZMGLoginViewController.h"
#include "Core/TZMGGameInfo.h"

#include "VeskAnalysis_SDKDemo/TZFileASIUpload.h"

#include "fs/AppPaths.h"
#include "ui/AlertView.h"
#include "ui/ProgressIndicator.h"
#include "support/ClosedPort.h"

#include <fstream>
#include <functional>

class LoginScreenTest : public WebScreenTest
{
protected:
    // Records the record and what the game information held while the host had it.
    class Host : public TZMGUserAccountDelegate
    {
    public:
        std::vector<Json::Value> records;
        std::vector<vesk::Text> uidsSeen;
        void userLoginSuccessWithVerifyData(const Json::Value &record) override
        {
            records.push_back(record);
            uidsSeen.push_back(TZMGGameInfo::sharedInstance()->uid());
        }
    };

    void SetUp() override
    {
        WebScreenTest::SetUp();
        vesktest::copySdkBundles();
        host = std::make_shared<Host>();
        TZMGGameInfo::sharedInstance()->setDelegate(host);
        // The registration click's ad-tracking post stays on loopback (a refused port).
        savedAdTracking = TZFileASIUpload::adTrackingBaseUrl();
        TZFileASIUpload::setAdTrackingBaseUrl(testsupport::closedPortUrl());
    }

    void TearDown() override
    {
        TZMGGameInfo::sharedInstance()->setDelegate({});
        TZFileASIUpload::setAdTrackingBaseUrl(savedAdTracking);
        screen.reset();
        loginNavigation.reset();
        WebScreenTest::TearDown();
    }

    void open()
    {
        screen = TZMGLoginViewController::init();
        loginNavigation = host::ui::NavigationController::create(screen);
        ASSERT_TRUE(navigation->presentViewController(loginNavigation, false));
        host::ui::Window::main().layoutIfNeeded();
    }

    bool closed() const { return navigation->presentedViewController() == nullptr; }

    size_t loginRequests() const
    {
        size_t count = 0;
        for (const auto &request : gateway.requests())
            count += request.path == std::string("/") + TZMGAccountService::kLoginPath;
        return count;
    }

    void fill(const std::string &account, const std::string &password)
    {
        screen->txtLogin->setText(account);
        screen->txtPassword->setText(password);
    }

    void tapLogin() { ASSERT_TRUE(host::ui::Window::main().tap(*screen->loginButton.lock())); }

    // The code of each event of the log, in order: a page code or page action ("PA01", "PA01_MDL"), or
    // an SDK event's code ("110021"), taken from the fields the character 1 separates.
    static std::vector<std::string> eventCodes()
    {
        std::ifstream in(host::AppPaths::documentsDir() + "/NEWRVX/Log/event.log", std::ios::binary);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> fields;
            for (size_t at = 0;;) {
                const size_t next = line.find('\x01', at);
                fields.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
                if (next == std::string::npos)
                    break;
                at = next + 1;
            }
            if (fields.back().rfind("PA", 0) == 0)
                out.push_back(fields.back());
            else if (fields.size() >= 3 && fields[fields.size() - 3] == "0")
                out.push_back(fields[fields.size() - 2]);
        }
        return out;
    }

    static std::string rectText(const host::ui::Rect &r)
    {
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    }

    static size_t indicatorCount(host::ui::View &view)
    {
        return host::ui::ProgressIndicator::allIndicators(view).size();
    }

    static bool toastShows(const std::string &text) { return host::ui::Window::main().findViewByText(text) != nullptr; }

    static std::shared_ptr<host::ui::AlertView> alert()
    {
        for (const auto &subview : host::ui::Window::main().subviews()) {
            if (auto shown = std::dynamic_pointer_cast<host::ui::AlertView>(subview))
                return shown;
        }
        return nullptr;
    }

    std::shared_ptr<TZMGLoginViewController> screen;
    std::shared_ptr<host::ui::NavigationController> loginNavigation;
    std::shared_ptr<Host> host;
    std::string savedAdTracking;
};
