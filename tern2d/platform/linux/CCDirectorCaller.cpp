#include "platform/linux/CCDirectorCaller.h"

#include "CCDirector.h"
#include "dispatch/RunLoop.h"
#include "platform/linux/CCEGLView.h"

#include <climits>
#include <cmath>

namespace tern2d {

namespace {

CCDirectorCaller *s_sharedDirectorCaller = nullptr;

// One firing of the display link. Reaches the caller through the shared pointer, so that a frame that
// ends the director (which destroys the caller) leaves nothing dangling behind.
void fire()
{
    if (s_sharedDirectorCaller) {
        s_sharedDirectorCaller->doCaller();
    }
}

} // namespace

CCDirectorCaller *CCDirectorCaller::sharedDirectorCaller()
{
    if (!s_sharedDirectorCaller) {
        s_sharedDirectorCaller = new CCDirectorCaller();
    }
    return s_sharedDirectorCaller;
}

void CCDirectorCaller::destroy()
{
    CCDirectorCaller *caller = s_sharedDirectorCaller;
    s_sharedDirectorCaller = nullptr;
    delete caller;
}

bool CCDirectorCaller::isDriving()
{
    return s_sharedDirectorCaller && s_sharedDirectorCaller->m_displayLink;
}

CCDirectorCaller::CCDirectorCaller()
    : m_interval(1)
{
}

CCDirectorCaller::~CCDirectorCaller()
{
    invalidateDisplayLink();
}

void CCDirectorCaller::invalidateDisplayLink()
{
    if (m_displayLink) {
        m_displayLink->invalidate();
        m_displayLink.reset();
    }
}

void CCDirectorCaller::startMainLoop()
{
    invalidateDisplayLink();
    m_displayLink = host::DisplayLink::create(fire);
    m_displayLink->setFrameInterval(m_interval);
    m_displayLink->addToRunLoop(host::RunLoop::main());
}

void CCDirectorCaller::setAnimationInterval(double seconds)
{
    const double refreshes = seconds * host::RunLoop::kRefreshRate;
    // Shorter than one refresh (and nonsense such as NaN) runs at every refresh: no display fires faster.
    int interval = 1;
    if (refreshes >= INT_MAX) {
        interval = INT_MAX;
    } else if (refreshes >= 1.0) {
        interval = static_cast<int>(refreshes);
    }
    m_interval = interval;
    if (m_displayLink) {
        startMainLoop();
    }
}

void CCDirectorCaller::setInterval(int interval)
{
    m_interval = interval < 1 ? 1 : interval;
}

void CCDirectorCaller::doCaller()
{
    CCDirector *director = CCDirector::sharedDirector();
    // The director's view is the shared one once the game has started; asking the director does not
    // make a view where there is none.
    if (CCEGLView *view = director->getOpenGLView()) {
        view->makeCurrent();
    }
    // May end the director, which destroys this caller: nothing of it is touched afterwards.
    director->mainLoop();
}

} // namespace tern2d
