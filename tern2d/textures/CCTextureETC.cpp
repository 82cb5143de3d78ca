/*
 * Holds a GL name and a size that start at zero and stay there, because initWithFile logs the path
 * and refuses every file.
 */
#include "textures/CCTextureETC.h"

#include "platform/CCCommon.h"
#include "shaders/ccGLStateCache.h"

namespace tern2d {

CCTextureETC::CCTextureETC()
    : m_uName(0)
    , m_uWidth(0)
    , m_uHeight(0)
{
}

CCTextureETC::~CCTextureETC()
{
    if (m_uName != 0)
        ccGLDeleteTexture(m_uName);
}

bool CCTextureETC::initWithFile(const char *path)
{
    CCLog("CCTextureETC::initWithFile: ETC textures are not supported on this platform (\"%s\")",
          path ? path : "(null)");
    return false;
}

} // namespace tern2d
