// The start-up's test base: the layer's test base with a stepped clock, the phone's window, a bundle
// with a resource version, recording platform and statistics delegates registered under test class
// names, and the process end caught. Everything the platform manager and the business manager keep is
// reset around each test.
#pragma once

#include "CorvelTestBase.h"

#include "dispatch/Clock.h"
#include "operation/CorvelDelegate.h"
#include "operation/StatisticsDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace host {
namespace ui {
class AlertView;
class View;
} // namespace ui
} // namespace host
class Login_Frame;

// What the delegates and the process end were asked, in order, as "statistics event 1",
// "platform login", "exit 0", ...
std::vector<std::string> &startupCalls();
// Appends one call (any thread).
void recordStartupCall(const std::string &call);

class RecordingPlatformDelegate : public CorvelDelegate
{
public:
    static RecordingPlatformDelegate *instance();
    void initConnection() override { recordStartupCall("platform initConnection"); }
    void login() override { recordStartupCall("platform login"); }
    void didFinishLaunchingWithOptions() override { recordStartupCall("platform didFinishLaunching"); }
    void onGameViewInited(host::ui::ViewController *) override { recordStartupCall("platform onGameViewInited"); }
};

// Records what reaches the payment delegate: "buy null" or "buy <order> <source> <product> <price in fen>".
// Registered as "RecordingPayDelegate"; the recording platform delegate keeps the first one made.
class RecordingPayDelegate : public CorvelPayDelegate
{
public:
    void buy(const PayInfo *pay) override;
    bool openURL(const std::string &, const std::string &, const std::string &) override { return true; }
};

class RecordingStartupStatistics : public StatisticsDelegate
{
public:
    static RecordingStartupStatistics *instance();
    void didFinishLaunchingWithOptions() override { record("didFinishLaunching"); }
    void onEventActionID(const std::string &id) override { record("event " + id); }
    void setAccountId(const std::string &v) override { record("account " + v); }
    void setServer(const std::string &v) override { record("server " + v); }
    void setRoleId(const std::string &v) override { record("roleId " + v); }
    void setRoleName(const std::string &v) override { record("roleName " + v); }
    void onLogin(const std::string &v) override { record("login " + v); }
    void onRegister(const std::string &v) override { record("register " + v); }
    void chargeClicked() override { record("chargeClicked"); }
    void setLevel(int level) override { record("level " + std::to_string(level)); }
    void onUpgrade(int level) override { record("upgrade " + std::to_string(level)); }
    void onItemUse(const std::string &id, const std::string &name, int count) override
    {
        record("itemUse " + id + " " + name + " " + std::to_string(count));
    }
    void onCharge(double amount, const std::string &productId, const std::string &productName,
                  const std::string &payId, const std::string &payName) override;

private:
    void record(const std::string &call);
};

class StartupTestBase : public CorvelTestBase
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The standard configuration naming the recording delegates, plus `extra`; the bundle's resource
    // version is 13.
    void configureStartup(const std::string &extra = std::string());
    // A start screen made for the device profile in force, as the window's root.
    std::shared_ptr<Login_Frame> installStartScreen();
    // Writes a PNG picture of one colour under the bundle's start-screen pictures.
    void writePicture(const std::string &fileName, uint32_t rgba, int width = 8, int height = 8);
    void writeBundleFile(const std::string &relative, const std::string &content);

    // One pass of the run loop: the main queue, then the due timers.
    void pump();
    // Pumps until `done` (or 20 s of real time); false when it never held.
    bool runUntil(const std::function<bool()> &done);
    // Lets background work finish and hands its results to the main thread.
    void settle();

    // The alert shown in front, or null.
    std::shared_ptr<host::ui::AlertView> frontAlert() const;
    static void clearWindow();
    std::vector<std::string> takeCalls();
    std::vector<int> exits;

    host::ManualClock clock;
};
