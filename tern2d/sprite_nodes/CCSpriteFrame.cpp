/*
 * Keeps the geometry of a frame as matched point and pixel values and finds the texture it draws
 * from. The static creators run one of the init methods on a new frame; the short overloads turn
 * points into pixels and pass them on, and each path ends in the long initWithTexture(). The scale
 * factor is applied when a value is stored, so a frame made before the factor changes keeps its
 * old pairs until they are set again. A frame can hold a texture, a file name or both, and the
 * held texture wins.
 */
#include "sprite_nodes/CCSpriteFrame.h"

#include "CCDirector.h"
#include "platform/CCPlatformMacros.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

namespace {

// The factor is read afresh for every conversion: it may change while frames exist.
float scaleFactor() { return CCDirector::sharedDirector()->getContentScaleFactor(); }

// At a factor of 2, 30 x 40 points at (10, 20) become 60 x 80 pixels at (20, 40): the origin
// scales with the size.
CCRect rectTimes(const CCRect &r, float f)
{
    return CCRect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}

CCRect rectOver(const CCRect &r, float f)
{
    return CCRect(r.origin.x / f, r.origin.y / f, r.size.width / f, r.size.height / f);
}

CCSize sizeOver(const CCSize &s, float f) { return CCSize(s.width / f, s.height / f); }

// Takes the init call as a lambda. The frame comes back autoreleased, so a caller that keeps it
// must retain it.
template <typename Init>
CCSpriteFrame *makeFrame(Init init)
{
    CCSpriteFrame *frame = new CCSpriteFrame();
    init(frame);
    frame->autorelease();
    return frame;
}

} // namespace

// The texture has to start as null, because setTexture(), which the inits call, releases a
// non-null pointer it replaces.
CCSpriteFrame::CCSpriteFrame()
    : m_bRotated(false)
    , m_pobTexture(nullptr)
{
}

CCSpriteFrame::~CCSpriteFrame()
{
    CC_SAFE_RELEASE(m_pobTexture);
}

CCSpriteFrame *CCSpriteFrame::create(const char *filename, const CCRect &rect)
{
    return makeFrame([&](CCSpriteFrame *f) { f->initWithTextureFilename(filename, rect); });
}

CCSpriteFrame *CCSpriteFrame::create(const char *filename, const CCRect &rect, bool rotated, const CCPoint &offset,
                                     const CCSize &originalSize)
{
    return makeFrame(
        [&](CCSpriteFrame *f) { f->initWithTextureFilename(filename, rect, rotated, offset, originalSize); });
}

CCSpriteFrame *CCSpriteFrame::createWithTexture(CCTexture2D *texture, const CCRect &rect)
{
    return makeFrame([&](CCSpriteFrame *f) { f->initWithTexture(texture, rect); });
}

CCSpriteFrame *CCSpriteFrame::createWithTexture(CCTexture2D *texture, const CCRect &rect, bool rotated,
                                                const CCPoint &offset, const CCSize &originalSize)
{
    return makeFrame([&](CCSpriteFrame *f) { f->initWithTexture(texture, rect, rotated, offset, originalSize); });
}

// The number of arguments decides the unit: two mean points, five mean pixels. At a factor of 2, a
// 30 x 40 rectangle goes on as 60 x 80, and the long overload divides it back for the point
// fields.
bool CCSpriteFrame::initWithTexture(CCTexture2D *texture, const CCRect &rect)
{
    const CCRect rectInPixels = rectTimes(rect, scaleFactor());
    return initWithTexture(texture, rectInPixels, false, CCPointZero, rectInPixels.size);
}

bool CCSpriteFrame::initWithTextureFilename(const char *filename, const CCRect &rect)
{
    const CCRect rectInPixels = rectTimes(rect, scaleFactor());
    return initWithTextureFilename(filename, rectInPixels, false, CCPointZero, rectInPixels.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D *texture, const CCRect &rect, bool rotated, const CCPoint &offset,
                                    const CCSize &originalSize)
{
    setTexture(texture);
    const float factor = scaleFactor();
    m_obRectInPixels = rect;
    m_obRect = rectOver(rect, factor);
    m_obOffsetInPixels = offset;
    m_obOffset = offset / factor;
    m_obOriginalSizeInPixels = originalSize;
    m_obOriginalSize = sizeOver(originalSize, factor);
    m_bRotated = rotated;
    return true;
}

bool CCSpriteFrame::initWithTextureFilename(const char *filename, const CCRect &rect, bool rotated,
                                            const CCPoint &offset, const CCSize &originalSize)
{
    // Passing null drops a texture left by an earlier init, which getTexture() would otherwise
    // prefer to the file name.
    initWithTexture(nullptr, rect, rotated, offset, originalSize);
    m_strTextureFilename = filename ? filename : "";
    return true;
}

CCObject *CCSpriteFrame::copyWithZone(CCZone *zone)
{
    // An object already supplied through the zone is filled in instead of a new one; the cast
    // relies on it being a CCSpriteFrame.
    CCSpriteFrame *copy = zone && zone->copyObject ? static_cast<CCSpriteFrame *>(zone->copyObject)
                                                   : new CCSpriteFrame();
    copy->initWithTextureFilename(m_strTextureFilename.c_str(), m_obRectInPixels, m_bRotated, m_obOffsetInPixels,
                                  m_obOriginalSizeInPixels);
    // Has to follow the init above, which sets the texture to null.
    copy->setTexture(m_pobTexture);
    return copy;
}

void CCSpriteFrame::setRect(const CCRect &rect)
{
    m_obRect = rect;
    m_obRectInPixels = rectTimes(rect, scaleFactor());
}

void CCSpriteFrame::setRectInPixels(const CCRect &rectInPixels)
{
    m_obRectInPixels = rectInPixels;
    m_obRect = rectOver(rectInPixels, scaleFactor());
}

void CCSpriteFrame::setOffset(const CCPoint &offset)
{
    m_obOffset = offset;
    m_obOffsetInPixels = offset * scaleFactor();
}

void CCSpriteFrame::setOffsetInPixels(const CCPoint &offsetInPixels)
{
    m_obOffsetInPixels = offsetInPixels;
    m_obOffset = offsetInPixels / scaleFactor();
}

// A texture found by file name is not stored in the frame, which therefore holds no reference to
// it.
CCTexture2D *CCSpriteFrame::getTexture()
{
    if (m_pobTexture)
        return m_pobTexture;
    if (!m_strTextureFilename.empty())
        return CCTextureCache::sharedTextureCache()->addImage(m_strTextureFilename.c_str());
    return nullptr;
}

void CCSpriteFrame::setTexture(CCTexture2D *texture)
{
    if (m_pobTexture != texture) {
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(m_pobTexture);
        m_pobTexture = texture;
    }
}

} // namespace tern2d
