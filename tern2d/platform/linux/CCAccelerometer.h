// The accelerometer service of the director and its device half. This platform has no motion sensor:
// the host (or a test) injects samples as the device would report them.
#pragma once

#include "platform/CCAccelerometerDelegate.h"

namespace tern2d {

// The interface orientation that decides how device axes map to screen axes.
enum ccInterfaceOrientation {
    kCCInterfaceOrientationPortrait = 1,
    kCCInterfaceOrientationPortraitUpsideDown = 2,
    kCCInterfaceOrientationLandscapeRight = 3,
    kCCInterfaceOrientationLandscapeLeft = 4,
};

// The device half: holds the one delegate, turns each injected sample by the interface orientation and
// hands it on. One shared instance for the process. Main thread only.
class AccelerometerDispatcher
{
public:
    static AccelerometerDispatcher *sharedAccelerometerDispatcher();

    // Replaces the delegate (not owned); null stops the updates.
    void addDelegate(CCAccelerometerDelegate *delegate);
    CCAccelerometerDelegate *getDelegate() const { return m_pDelegate; }
    // True while a delegate is set: injected samples are delivered only then.
    bool isUpdating() const { return m_pDelegate != nullptr; }

    // Seconds between samples that the host should produce; kept for it to read.
    void setAccelerometerInterval(float seconds) { m_fInterval = seconds; }
    float getAccelerometerInterval() const { return m_fInterval; }

    // The orientation the screen is shown in (portrait until told otherwise); values other than the four
    // orientations count as portrait.
    void setInterfaceOrientation(int orientation) { m_nOrientation = orientation; }
    int getInterfaceOrientation() const { return m_nOrientation; }

    // One device reading (in g, device axes; timestamp in seconds). Dropped without a delegate; otherwise
    // turned to screen axes and delivered in the dispatcher's own sample object.
    void didAccelerate(double x, double y, double z, double timestamp);

private:
    AccelerometerDispatcher();

    CCAccelerometerDelegate *m_pDelegate; // not owned
    CCAcceleration m_acceleration;        // reused for every sample
    float m_fInterval;
    int m_nOrientation;
};

// Owned by the director; forwards to the shared device half.
class CCAccelerometer
{
public:
    CCAccelerometer();
    ~CCAccelerometer();

    // The single receiver of samples; a new one replaces the old, null stops delivery.
    void setDelegate(CCAccelerometerDelegate *delegate);
    CCAccelerometerDelegate *getDelegate() const;
    void setAccelerometerInterval(float seconds);

    // The host's entry point for one device reading (see AccelerometerDispatcher::didAccelerate).
    static void injectAcceleration(double x, double y, double z, double timestamp);
    // The host's entry point for the interface orientation (a ccInterfaceOrientation value).
    static void setInterfaceOrientation(int orientation);
};

} // namespace tern2d
