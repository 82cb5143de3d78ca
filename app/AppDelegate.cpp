#include "AppDelegate.h"

#include "CCDirector.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCCommon.h"
#include "platform/linux/CCEGLView.h"

using namespace tern2d;

bool AppDelegate::applicationDidFinishLaunching()
{
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    if (!view) {
        CCLog("AppDelegate: no GL surface to draw into");
        return false;
    }
    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(view);

    // Set while the animation is stopped, so the call does not restart it; runWithScene starts it.
    director->stopAnimation();
    director->setAnimationInterval(1.0 / 30);

    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, kResolutionKeepWidth);

    director->runWithScene(CCScene::create());
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    CCDirector::sharedDirector()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground()
{
    CCDirector::sharedDirector()->startAnimation();
}
