// The developer layer's entry table as the game sees it before that layer's own start-up exists: every
// entry the table does not have yet answers neutrally. The documents directory for getResPath, the
// Info.plist texts the layer would read (app key, bundle version, the App Store flag), "" for the other
// texts, 0 for numbers; actions are logged and do nothing. Entries already set (a test's recording
// fake, a real layer) are left as they are.
#pragma once

#include <functional>
#include <vector>

class NeutralPlatformCallBack
{
public:
    // Fills the entries that are null. Main thread.
    NeutralPlatformCallBack();
    // Puts back to null exactly the entries this object filled.
    ~NeutralPlatformCallBack();
    NeutralPlatformCallBack(const NeutralPlatformCallBack &) = delete;
    NeutralPlatformCallBack &operator=(const NeutralPlatformCallBack &) = delete;

private:
    std::vector<std::function<void()>> m_filled;
};
