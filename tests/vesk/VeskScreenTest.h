// A fixture for the SDK's screens and widgets: VeskTestHome's temporary home and phone, the SDK's
// fixture image bundles copied into the application bundle, a manual clock, an empty 320 x 568 window,
// fresh appearance and bundle lookups, and an empty orientation list. Time moves only by step().
#pragma once

#include "VeskTestHome.h"
#include "WindowClock.h"

#include "Common/TZMGResources.h"
#include "Core/TZMGBaseViewController.h"

#include "support/ImageCompare.h"

#include "dispatch/Clock.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "fs/AppPaths.h"
#include "ui/Appearance.h"
#include "ui/NavigationController.h"
#include "ui/ProgressIndicator.h"
#include "ui/Window.h"

#include <filesystem>

class VeskScreenTest : public VeskTestHome
{
protected:
    void SetUp() override
    {
        VeskTestHome::SetUp();
        host::Clock::setCurrent(&clock);
        host::MainQueue::shared().bindToCurrentThread();
        clearWindow();
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 568});
        host::ui::Appearance::reset();
        vesk::TZMGResourcesBundle::forgetLookups();
        TZMGGameInfo::sharedInstance()->interfaceArr.clear();
        namespace fs = std::filesystem;
        for (const char *bundle : {"TZMGResources.bundle", "TZMGUSERResources.bundle"}) {
            fs::copy(testsupport::fixturePath(std::string("vesk/") + bundle),
                     fs::path(host::AppPaths::bundleDir()) / bundle, fs::copy_options::recursive);
        }
    }

    void TearDown() override
    {
        host::ui::Window::main().setRootViewController(nullptr);
        clearWindow();
        host::Timer::invalidateAll();
        host::MainQueue::shared().clear();
        host::ui::Appearance::reset();
        vesk::TZMGResourcesBundle::forgetLookups();
        TZMGGameInfo::sharedInstance()->interfaceArr.clear();
        host::Clock::setCurrent(nullptr);
        VeskTestHome::TearDown();
    }

    static void clearWindow() { vesktest::clearMainWindow(); }

    // Moves the clock by `seconds` in small steps, firing the timers due at each.
    void step(double seconds) { vesktest::stepClock(clock, seconds); }

    static size_t indicatorCount(host::ui::View &view)
    {
        return host::ui::ProgressIndicator::allIndicators(view).size();
    }

    std::string bundlePath() const { return host::AppPaths::bundleDir() + "/TZMGResources.bundle"; }

    // A base screen titled "登录" in a navigation controller at the window's root, with the back item.
    static std::shared_ptr<TZMGBaseViewController> openBackItemScreen()
    {
        auto screen = TZMGBaseViewController::create();
        screen->setTitle("登录");
        auto navigation = host::ui::NavigationController::create(screen);
        host::ui::Window::main().setRootViewController(navigation);
        screen->navigationItem().setLeftBarButtonItem(screen->addLeftBarItemWithTitle(
            "返回", vesk::imageNamedFromTZMGBundle("back_.png"), screen, nullptr));
        navigation->view()->layoutIfNeeded();
        return screen;
    }

    host::ManualClock clock;
};
