// Reader of ETC-compressed ".pkm" textures. This GL cannot take ETC data and there is no software
// decoder, so every file is refused.
#pragma once

#include <GLES2/gl2.h>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCTextureETC : public CCObject
{
public:
    CCTextureETC();
    virtual ~CCTextureETC();

    // Always false here (logged); the reader stays empty.
    bool initWithFile(const char *path);

    GLuint getName() const { return m_uName; }
    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }

private:
    CCTextureETC(const CCTextureETC &) = delete;
    CCTextureETC &operator=(const CCTextureETC &) = delete;

    GLuint m_uName;
    unsigned int m_uWidth;
    unsigned int m_uHeight;
};

} // namespace tern2d
