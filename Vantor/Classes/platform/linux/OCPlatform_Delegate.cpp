/*
 * Forwards each call to the engine's shared objects and keeps no state of its own. Pausing and
 * resuming go to the director, while starting and the background and foreground steps go to the
 * application; neither path triggers the other here. Without a shared application those steps do
 * nothing, and without a shared GL view GetView returns null. The director and its touch
 * dispatcher are used unchecked, so they must exist.
 */
#include "platform/linux/OCPlatform_Delegate.h"

#include "CCDirector.h"
#include "platform/linux/CCApplication.h"
#include "platform/linux/CCEGLView.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;

std::shared_ptr<host::ui::View> OCPlatform_Delegate::GetView()
{
    CCEGLView *view = CCEGLView::sharedOpenGLView();
    return view != nullptr ? view->getEAGLView() : nullptr;
}

void OCPlatform_Delegate::run()
{
    if (CCApplication *application = CCApplication::sharedApplication()) {
        application->run();
    }
}

void OCPlatform_Delegate::pause()
{
    CCDirector::sharedDirector()->pause();
}

void OCPlatform_Delegate::resume()
{
    CCDirector::sharedDirector()->resume();
}

void OCPlatform_Delegate::applicationDidEnterBackground()
{
    if (CCApplication *application = CCApplication::sharedApplication()) {
        application->applicationDidEnterBackground();
    }
}

void OCPlatform_Delegate::applicationWillEnterForeground()
{
    if (CCApplication *application = CCApplication::sharedApplication()) {
        application->applicationWillEnterForeground();
    }
}

void OCPlatform_Delegate::purgeCachedData()
{
    CCDirector::sharedDirector()->purgeCachedData();
}

void OCPlatform_Delegate::SetRootViewTouchEnable(bool enable)
{
    CCDirector::sharedDirector()->getTouchDispatcher()->setDispatchEvents(enable);
}
