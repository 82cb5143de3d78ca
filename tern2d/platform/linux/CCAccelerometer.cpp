/*
 * Passes injected motion samples to a single delegate, turned to match the interface orientation.
 * CCAccelerometer keeps no state of its own: its calls go to the one shared dispatcher, so all its
 * instances see the same delegate, interval and orientation. A sample uses whichever delegate and
 * orientation are set when it arrives.
 */
#include "platform/linux/CCAccelerometer.h"

namespace tern2d {

AccelerometerDispatcher *AccelerometerDispatcher::sharedAccelerometerDispatcher()
{
    // Lives for the process, like the device it stands for.
    static AccelerometerDispatcher shared;
    return &shared;
}

AccelerometerDispatcher::AccelerometerDispatcher()
    : m_pDelegate(nullptr)
    , m_fInterval(0.0f)
    , m_nOrientation(kCCInterfaceOrientationPortrait)
{
}

void AccelerometerDispatcher::addDelegate(CCAccelerometerDelegate *delegate)
{
    m_pDelegate = delegate;
}

void AccelerometerDispatcher::didAccelerate(double x, double y, double z, double timestamp)
{
    if (!m_pDelegate) {
        return;
    }
    // Starts from the unturned sample; z and the timestamp stay as they are in every orientation.
    m_acceleration.x = x;
    m_acceleration.y = y;
    m_acceleration.z = z;
    m_acceleration.timestamp = timestamp;

    // Device axes to screen axes.
    switch (m_nOrientation) {
    case kCCInterfaceOrientationPortraitUpsideDown:
        m_acceleration.x = -y;
        m_acceleration.y = -x;
        break;
    // The turns read the parameters, not the fields, so writing x first cannot spoil y. Here (0.2,
    // -0.9) becomes (0.9, 0.2).
    case kCCInterfaceOrientationLandscapeRight:
        m_acceleration.x = -y;
        m_acceleration.y = x;
        break;
    // The opposite quarter turn: (0.2, -0.9) becomes (-0.9, -0.2).
    case kCCInterfaceOrientationLandscapeLeft:
        m_acceleration.x = y;
        m_acceleration.y = -x;
        break;
    default:
        break;
    }
    // The delegate gets a pointer to the shared sample, which the next delivery overwrites; values
    // needed later must be copied.
    m_pDelegate->didAccelerate(&m_acceleration);
}

CCAccelerometer::CCAccelerometer() {}

CCAccelerometer::~CCAccelerometer() {}

void CCAccelerometer::setDelegate(CCAccelerometerDelegate *delegate)
{
    AccelerometerDispatcher::sharedAccelerometerDispatcher()->addDelegate(delegate);
}

CCAccelerometerDelegate *CCAccelerometer::getDelegate() const
{
    return AccelerometerDispatcher::sharedAccelerometerDispatcher()->getDelegate();
}

void CCAccelerometer::setAccelerometerInterval(float seconds)
{
    AccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerInterval(seconds);
}

void CCAccelerometer::injectAcceleration(double x, double y, double z, double timestamp)
{
    AccelerometerDispatcher::sharedAccelerometerDispatcher()->didAccelerate(x, y, z, timestamp);
}

void CCAccelerometer::setInterfaceOrientation(int orientation)
{
    AccelerometerDispatcher::sharedAccelerometerDispatcher()->setInterfaceOrientation(orientation);
}

} // namespace tern2d
