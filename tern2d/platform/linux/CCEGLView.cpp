#include "platform/linux/CCEGLView.h"

#include "gl/GLSurface.h"
#include "platform/linux/CCApplication.h"

namespace tern2d {

namespace {

host::GLSurface *s_sharedSurface = nullptr;
CCEGLView *s_sharedView = nullptr;

} // namespace

CCEGLView::CCEGLView(host::GLSurface *surface)
    : m_pSurface(surface)
{
    if (m_pSurface) {
        setFrameSize(static_cast<float>(m_pSurface->width()), static_cast<float>(m_pSurface->height()));
    }
}

CCEGLView::~CCEGLView()
{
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
    if (CCApplication *application = CCApplication::sharedApplication()) {
        application->stopMainLoop();
    }
    if (s_sharedView == this) {
        s_sharedSurface = nullptr;
    }
    m_pSurface = nullptr;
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
    return true;
}

} // namespace tern2d
