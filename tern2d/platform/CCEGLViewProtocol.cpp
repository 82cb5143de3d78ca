#include "platform/CCEGLViewProtocol.h"

#include <algorithm>
#include <cmath>

#include <GLES2/gl2.h>

#include "CCDirector.h"
#include "platform/linux/CCEGLView.h"

namespace tern2d {

CCEGLViewProtocol::CCEGLViewProtocol()
    : m_pDelegate(nullptr)
    , m_fScaleX(1.0f)
    , m_fScaleY(1.0f)
    , m_eResolutionPolicy(kResolutionUnKnown)
{
}

CCEGLViewProtocol::~CCEGLViewProtocol()
{
}

const CCSize &CCEGLViewProtocol::getFrameSize() const
{
    return m_obScreenSize;
}

void CCEGLViewProtocol::setFrameSize(float width, float height)
{
    m_obScreenSize = CCSize(width, height);
    m_obDesignResolutionSize = CCSize(width, height);
}

CCSize CCEGLViewProtocol::getVisibleSize() const
{
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        return CCSize(m_obScreenSize.width / m_fScaleX, m_obScreenSize.height / m_fScaleY);
    }
    return m_obDesignResolutionSize;
}

CCPoint CCEGLViewProtocol::getVisibleOrigin() const
{
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        return CCPoint((m_obDesignResolutionSize.width - m_obScreenSize.width / m_fScaleX) * 0.5f,
                       (m_obDesignResolutionSize.height - m_obScreenSize.height / m_fScaleY) * 0.5f);
    }
    return CCPoint(0.0f, 0.0f);
}

void CCEGLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy)
{
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    m_obDesignResolutionSize = CCSize(width, height);
    m_fScaleX = m_obScreenSize.width / m_obDesignResolutionSize.width;
    m_fScaleY = m_obScreenSize.height / m_obDesignResolutionSize.height;

    switch (resolutionPolicy) {
    case kResolutionNoBorder:
        m_fScaleX = m_fScaleY = std::max(m_fScaleX, m_fScaleY);
        break;
    case kResolutionShowAll:
        m_fScaleX = m_fScaleY = std::min(m_fScaleX, m_fScaleY);
        break;
    case kResolutionKeepHeight:
        m_obDesignResolutionSize.width = std::ceil(m_obScreenSize.width / m_fScaleY);
        m_fScaleX = m_fScaleY;
        break;
    case kResolutionKeepWidth:
        m_obDesignResolutionSize.height = std::ceil(m_obScreenSize.height / m_fScaleX);
        m_fScaleY = m_fScaleX;
        break;
    default:
        break;
    }

    const float viewPortW = m_obDesignResolutionSize.width * m_fScaleX;
    const float viewPortH = m_obDesignResolutionSize.height * m_fScaleY;
    m_obViewPortRect = CCRect((m_obScreenSize.width - viewPortW) * 0.5f, (m_obScreenSize.height - viewPortH) * 0.5f,
                              viewPortW, viewPortH);
    m_eResolutionPolicy = resolutionPolicy;

    // A view the director does not draw into yet leaves it alone: setOpenGLView reads the design size.
    CCDirector *director = CCDirector::sharedDirector();
    if (static_cast<CCEGLViewProtocol *>(director->getOpenGLView()) == this) {
        director->m_obWinSizeInPoints = getDesignResolutionSize();
        director->setGLDefaultValues();
    }
}

void CCEGLViewProtocol::setTouchDelegate(EGLTouchDelegate *delegate)
{
    m_pDelegate = delegate;
}

const CCSize &CCEGLViewProtocol::getDesignResolutionSize() const
{
    return m_obDesignResolutionSize;
}

void CCEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h)
{
    glViewport(static_cast<GLint>(x * m_fScaleX + m_obViewPortRect.origin.x),
               static_cast<GLint>(y * m_fScaleY + m_obViewPortRect.origin.y), static_cast<GLsizei>(w * m_fScaleX),
               static_cast<GLsizei>(h * m_fScaleY));
}

} // namespace tern2d
