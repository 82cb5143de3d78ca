// One accelerometer sample and the interface of its receiver.
#pragma once

namespace tern2d {

// In g along the screen's axes (after turning by the interface orientation); the timestamp in seconds.
class CCAcceleration
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

// The accelerometer's single receiver (layers implement it). Main thread only.
class CCAccelerometerDelegate
{
public:
    virtual ~CCAccelerometerDelegate() {}
    // The sample object is the accelerometer's own and is reused for every sample: copy what you keep.
    virtual void didAccelerate(CCAcceleration *acceleration)
    {
        (void)acceleration;
    }
};

} // namespace tern2d
