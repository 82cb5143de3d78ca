/*
 * Holds a reference each to a display node, its record and its collider detector, swapped through
 * one shared helper and dropped on destruction.
 */
#include "Studio/Armature/display/CCDecorativeDisplay.h"

#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace extension {

namespace {

template <class T> void assign(T *&field, T *value)
{
    if (field == value) {
        return;
    }
    // The new object is retained before the old one is released, since the old one may hold the
    // last other reference to it.
    CC_SAFE_RETAIN(value);
    CC_SAFE_RELEASE(field);
    field = value;
}

} // namespace

CCDecorativeDisplay *CCDecorativeDisplay::create()
{
    CCDecorativeDisplay *display = new CCDecorativeDisplay();
    display->autorelease();
    return display;
}

CCDecorativeDisplay::~CCDecorativeDisplay()
{
    CC_SAFE_RELEASE(m_pDisplay);
    CC_SAFE_RELEASE(m_pDisplayData);
    CC_SAFE_RELEASE(m_pColliderDetector);
}

void CCDecorativeDisplay::setDisplay(CCNode *display)
{
    assign(m_pDisplay, display);
}

void CCDecorativeDisplay::setDisplayData(CCDisplayData *data)
{
    assign(m_pDisplayData, data);
}

void CCDecorativeDisplay::setColliderDetector(CCColliderDetector *detector)
{
    assign(m_pColliderDetector, detector);
}

} // namespace extension
} // namespace tern2d
