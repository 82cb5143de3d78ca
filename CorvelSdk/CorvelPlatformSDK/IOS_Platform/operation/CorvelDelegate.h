// The platform delegate: the build's login and purchase channel, its class named by the Info.plist key
// "Platform_Type". This is the seam the start-up and the business manager call; the base class's own
// login is still to come, so its login logs a warning and does nothing. Channel classes (and tests)
// register under their name and override what they serve. Main thread.
#pragma once

#include "common/utils/CVClassRegistry.h"

#include <memory>
#include <string>

namespace host {
namespace ui {
class ViewController;
}
} // namespace host

class CorvelDelegate
{
public:
    // The name the base class registers under.
    static const char *const kClassName;

    virtual ~CorvelDelegate() = default;

    // The base class's shared instance.
    static CorvelDelegate *ShareSelf();
    // The shared instance of the class Info.plist names; the base class when none is named or the name
    // is not registered.
    static CorvelDelegate *GetNowDelegate();
    static void registerClass(const std::string &name, CVClassRegistry<CorvelDelegate>::SharedInstance shared);

    // Starts the login: the base class logs in at once.
    virtual void initConnection();
    virtual void login();
    // The channel's member centre (the base class has none).
    virtual void EnterPlatformCenter() {}
    // The game's view is installed as the window's root.
    virtual void onGameViewInited(host::ui::ViewController *rootViewController) { (void)rootViewController; }

    virtual void didFinishLaunchingWithOptions() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationWillTerminate() {}
    virtual bool handleUrl(const std::string &url)
    {
        (void)url;
        return true;
    }
    virtual bool openURL(const std::string &url, const std::string &sourceApplication, const std::string &annotation);

protected:
    CorvelDelegate() = default;
};

// The current delegate, stored when the business manager's initialisation completes; null before.
extern CorvelDelegate *_CorvelDelegate;
