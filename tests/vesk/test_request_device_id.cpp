// The device id the account screens send with their logins and registrations: the installation's kept
// identifier, the same after a restart, its own in each fresh home, never empty, whatever the system
// version; the verification record keeps the channel function's device id.
#include "LoginScreenTest.h"

#include "Business/Account/ViewControllers/QuickEntryViewController.h"
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Business/Register/TZMGRegisterService.h"
#include "Business/Register/ViewControllers/TZMGRegisterViewController.h"
#include "Business/Register/Views/TZMGIphoneRegisterView.h"

#include "device/DeviceIdentifier.h"
#include "device/DeviceProfile.h"
#include "dispatch/MainQueue.h"
#include "fs/AppPaths.h"

#include <filesystem>

namespace {

using host::ui::Window;
using publishergateway::GatewayReply;

const char *const kPassword = "pw9753";
const char *const kLoginAnswer = "{\"uid\":\"u-31\",\"token\":\"tk-31\"}";

class RequestDeviceIdTest : public LoginScreenTest
{
protected:
    void TearDown() override
    {
        registration.reset();
        quick.reset();
        phone.reset();
        host::DeviceProfile::reset();
        LoginScreenTest::TearDown();
    }

    // The "device_id" of the latest request to `path`; nullopt when there was none.
    std::optional<std::string> sentDeviceId(const std::string &path) const
    {
        const auto requests = gateway.requests();
        for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
            if (request->path == "/" + path)
                return TZMGBaseService::parseAnswer(request->body).value_or(Json::Value())["device_id"].asString();
        }
        return std::nullopt;
    }

    size_t requestsTo(const std::string &path) const
    {
        size_t count = 0;
        for (const auto &request : gateway.requests())
            count += request.path == "/" + path;
        return count;
    }

    // Runs `act` and waits until it has sent one more request to `path` and its answer has been handled.
    bool sends(const std::string &path, const std::function<void()> &act)
    {
        const size_t before = requestsTo(path);
        act();
        const bool sent = drainUntil([&] {
            return requestsTo(path) == before + 1 && host::HttpClient::shared().runningThreads() == 0;
        });
        host::MainQueue::shared().drain();
        return sent;
    }

    // A login on the account login screen; the id it sent.
    std::optional<std::string> loginScreenId()
    {
        gateway.enqueue("POST", TZMGAccountService::kLoginPath, GatewayReply::json(200, kLoginAnswer));
        open();
        fill("player01", kPassword);
        if (!sends(TZMGAccountService::kLoginPath, [&] { tapLogin(); }))
            return std::nullopt;
        step(1.0);
        return sentDeviceId(TZMGAccountService::kLoginPath);
    }

    // The ids of every other screen's requests, in order: the proposed name and the name registration
    // of the registration screen, the login after a phone registration, the assigned account's login.
    std::vector<std::optional<std::string>> otherScreensIds()
    {
        std::vector<std::optional<std::string>> ids;
        gateway.enqueue("POST", TZMGRegisterService::kProposedAccountPath, GatewayReply::json(200, "{\"cn\":\"vk20480\"}"));
        EXPECT_TRUE(sends(TZMGRegisterService::kProposedAccountPath, [&] {
            registration = TZMGRegisterViewController::create();
            navigation->pushViewController(registration, false);
            Window::main().layoutIfNeeded();
        }));
        ids.push_back(sentDeviceId(TZMGRegisterService::kProposedAccountPath));
        step(1.0);
        gateway.enqueue("POST", TZMGRegisterService::kAccountRegisterPath,
                        GatewayReply::json(200, "{\"uid\":\"u-32\",\"token\":\"tk-32\",\"cn\":\"player02\"}"));
        registration->emailTextField->setText("player02");
        registration->passwordTextField->setText(kPassword);
        EXPECT_TRUE(sends(TZMGRegisterService::kAccountRegisterPath, [&] {
            ASSERT_TRUE(Window::main().tap(*registration->view()->findViewByText("进入游戏")));
        }));
        ids.push_back(sentDeviceId(TZMGRegisterService::kAccountRegisterPath));
        // The record is handed over and the login's indicator goes: the main queue runs what came due.
        step(4.0);
        host::MainQueue::shared().drain();
        navigation->popToRootViewController(false);

        phone = TZMGIphoneRegisterView::init();
        phone->setFrame(host::ui::Rect{0, 0, 320, 400});
        root->view()->addSubview(phone);
        phone->displayIfNeeded();
        phone->iphoneTextField->setText("13800138000");
        phone->testTextField->setText("246810");
        phone->passwordTextField->setText(kPassword);
        gateway.enqueue("POST", TZMGRegisterService::kCellphoneRegisterPath, GatewayReply::json(200, "{\"status\":1}"));
        gateway.enqueue("POST", TZMGAccountService::kLoginPath, GatewayReply::json(200, kLoginAnswer));
        EXPECT_TRUE(sends(TZMGAccountService::kLoginPath, [&] {
            ASSERT_TRUE(Window::main().tap(*phone->findViewByText("进入游戏")));
        }));
        ids.push_back(sentDeviceId(TZMGAccountService::kLoginPath));
        step(4.0);
        host::MainQueue::shared().drain();
        phone->removeFromSuperview();

        quick = QuickEntryViewController::init();
        quick->loginStr = "vk777";
        quick->passwordStr = kPassword;
        gateway.enqueue("POST", TZMGAccountService::kLoginPath, GatewayReply::json(200, kLoginAnswer));
        EXPECT_TRUE(navigation->presentViewController(host::ui::NavigationController::create(quick), false));
        Window::main().layoutIfNeeded();
        EXPECT_TRUE(sends(TZMGAccountService::kLoginPath, [&] {
            ASSERT_TRUE(Window::main().tap(*quick->view()->findViewByText("进入游戏")));
        }));
        ids.push_back(sentDeviceId(TZMGAccountService::kLoginPath));
        step(1.0);
        return ids;
    }

    std::shared_ptr<TZMGRegisterViewController> registration;
    std::shared_ptr<QuickEntryViewController> quick;
    std::shared_ptr<TZMGIphoneRegisterView> phone;
};

TEST_F(RequestDeviceIdTest, EveryAccountRequestSendsTheKeptIdentifier)
{
    // The default profile (system 7.0) and one below 7.0, where the channel function's id is the MAC
    // address of "en0", which this machine does not have.
    for (const char *version : {"", "6.1"}) {
        SCOPED_TRACE(*version ? version : "default profile");
        host::DeviceProfile profile = host::DeviceProfile::phone();
        if (*version)
            profile.systemVersion = version;
        ASSERT_TRUE(host::DeviceProfile::set(profile));

        const std::optional<std::string> first = loginScreenId();
        ASSERT_TRUE(first);
        EXPECT_TRUE(host::DeviceIdentifier::isUuid(*first)) << *first;
        EXPECT_EQ(*first, host::DeviceIdentifier::value());
        // The analytics record keeps the channel function's id.
        ASSERT_FALSE(host->records.empty());
        const std::optional<std::string> inner = publishergateway::innerOfRecord(host->records.back()["data"].asString());
        ASSERT_TRUE(inner);
        EXPECT_EQ(publishergateway::parseJsonObject(*inner).value_or(Json::Value())["deviceid"].asString(),
                  TZMGGlobleChannelFunction::deviceID());

        // A restart reads the defaults again: the same id.
        reloadDefaults();
        EXPECT_EQ(loginScreenId(), first);
        for (const std::optional<std::string> &id : otherScreensIds())
            EXPECT_EQ(id, first);
    }
    EXPECT_EQ(TZMGGlobleChannelFunction::deviceID(), "") << "6.1 without \"en0\"";
}

TEST_F(RequestDeviceIdTest, EachFreshHomeHasItsOwnIdentifier)
{
    const std::optional<std::string> first = loginScreenId();
    ASSERT_TRUE(first);

    // Another installation: a home of its own, for the rest of the test.
    const std::string bundle = host::AppPaths::bundleDir();
    const std::string other = host::AppPaths::homeDir() + "../other-home/";
    std::filesystem::create_directories(other);
    host::AppPaths::set(bundle, other);
    reloadDefaults();
    const std::optional<std::string> second = loginScreenId();
    ASSERT_TRUE(second);
    EXPECT_TRUE(host::DeviceIdentifier::isUuid(*second)) << *second;
    EXPECT_NE(*second, *first);
    reloadDefaults();
    EXPECT_EQ(loginScreenId(), second);
}

} // namespace
