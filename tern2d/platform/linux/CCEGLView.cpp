#include "platform/linux/CCEGLView.h"

#include "CCDirector.h"
#include "dispatch/MainQueue.h"
#include "gl/GLSurface.h"
#include "platform/CCCommon.h"
#include "platform/linux/CCDirectorCaller.h"

namespace tern2d {

namespace {

host::GLSurface *s_sharedSurface = nullptr;
CCEGLView *s_sharedView = nullptr;

} // namespace

CCEGLView::CCEGLView(host::GLSurface *surface)
    : m_pSurface(surface)
    , m_surfaceWidth(0)
    , m_surfaceHeight(0)
    , m_alive(std::make_shared<char>())
{
    if (!m_pSurface) {
        return;
    }
    m_surfaceWidth = m_pSurface->width();
    m_surfaceHeight = m_pSurface->height();
    setFrameSize(static_cast<float>(m_surfaceWidth), static_cast<float>(m_surfaceHeight));
    m_pSurface->setPointerHandler([this](const host::PointerEvent &event) { handlePointer(event); });
    m_pSurface->setResizeHandler([this](int, int) { layoutSubviews(); });
    host::logGLErrors("CCEGLView::CCEGLView", 1);
}

CCEGLView::~CCEGLView()
{
    if (m_pSurface) {
        m_pSurface->setPointerHandler(nullptr);
        m_pSurface->setResizeHandler(nullptr);
    }
    if (s_sharedView == this) {
        s_sharedView = nullptr;
    }
}

CCEGLView *CCEGLView::sharedOpenGLView()
{
    if (!s_sharedView && s_sharedSurface) {
        s_sharedView = new CCEGLView(s_sharedSurface);
    }
    return s_sharedView;
}

void CCEGLView::setSharedSurface(host::GLSurface *surface)
{
    s_sharedSurface = surface;
}

void CCEGLView::end()
{
    CCDirectorCaller::destroy();
    if (s_sharedView == this) {
        s_sharedSurface = nullptr;
    }
    if (m_pSurface) {
        m_pSurface->setPointerHandler(nullptr);
        m_pSurface->setResizeHandler(nullptr);
        m_pSurface = nullptr;
    }
    delete this;
}

bool CCEGLView::isOpenGLReady()
{
    return m_pSurface != nullptr;
}

void CCEGLView::swapBuffers()
{
    if (m_pSurface) {
        m_pSurface->swapBuffers();
    }
}

bool CCEGLView::makeCurrent()
{
    return m_pSurface && m_pSurface->makeCurrent();
}

bool CCEGLView::setContentScaleFactor(float contentScaleFactor)
{
    m_fScaleX = m_fScaleY = contentScaleFactor;
    // A layout asked for now happens at the run loop's next pass, as a view's layout does.
    std::weak_ptr<char> alive = m_alive;
    host::MainQueue::shared().post([this, alive] {
        if (!alive.expired()) {
            layoutSubviews();
        }
    });
    return true;
}

void CCEGLView::layoutSubviews()
{
    if (!m_pSurface) {
        return;
    }
    m_surfaceWidth = m_pSurface->width();
    m_surfaceHeight = m_pSurface->height();
    CCLog("tern2d: surface size: %dx%d", m_surfaceWidth, m_surfaceHeight);
    host::logGLErrors("CCEGLView::layoutSubviews", 1);

    CCDirector *director = CCDirector::sharedDirector();
    if (director->getOpenGLView() == this) {
        makeCurrent();
        director->drawScene();
    }
}

void CCEGLView::handlePointer(const host::PointerEvent &event)
{
    int ids[1] = {kPointerTouchId};
    float xs[1] = {event.x};
    float ys[1] = {event.y};
    switch (event.phase) {
    case host::PointerEvent::Began:
        handleTouchesBegin(1, ids, xs, ys);
        break;
    case host::PointerEvent::Moved:
        handleTouchesMove(1, ids, xs, ys);
        break;
    case host::PointerEvent::Ended:
        handleTouchesEnd(1, ids, xs, ys);
        break;
    case host::PointerEvent::Cancelled:
        handleTouchesCancel(1, ids, xs, ys);
        break;
    }
}

} // namespace tern2d
