#include "platform/linux/CCApplication.h"

#include "CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/linux/CCEGLView.h"

namespace tern2d {

CCApplication *CCApplication::sm_pSharedApplication = nullptr;

CCApplication::CCApplication()
    : m_dAnimationInterval(1.0 / 60.0)
    , m_bMainLoopRunning(false)
{
    if (sm_pSharedApplication) {
        CCLog("CCApplication: a second application object replaces the first");
    }
    sm_pSharedApplication = this;
}

CCApplication::~CCApplication()
{
    if (sm_pSharedApplication == this) {
        sm_pSharedApplication = nullptr;
    }
}

CCApplication *CCApplication::sharedApplication()
{
    return sm_pSharedApplication;
}

int CCApplication::run()
{
    if (applicationDidFinishLaunching()) {
        m_bMainLoopRunning = true;
    }
    return 0;
}

void CCApplication::setAnimationInterval(double interval)
{
    m_dAnimationInterval = interval;
}

void CCApplication::stopMainLoop()
{
    m_bMainLoopRunning = false;
}

void CCApplication::doCaller()
{
    if (!m_bMainLoopRunning) {
        return;
    }
    CCDirector *director = CCDirector::sharedDirector();
    if (CCEGLView *view = director->getOpenGLView()) {
        view->makeCurrent();
    }
    director->mainLoop();
}

} // namespace tern2d
