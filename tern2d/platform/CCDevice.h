// Facts about the device the engine runs on.
#pragma once

namespace tern2d {

class CCDevice
{
public:
    // The screen's density in dots per inch: the main screen's scale times the phone's 163, truncated.
    // Computed on the first call and kept for the process.
    static int getDPI();

private:
    CCDevice() = delete;
};

} // namespace tern2d
