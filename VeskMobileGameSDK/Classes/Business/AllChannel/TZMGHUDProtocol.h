// How a channel adapter shows the busy overlay, toasts and alerts of a payment without knowing which
// screen started it: the store screen, or the adapter itself over the window. Every operation is
// optional; one an object does not override does nothing. Held weakly by the adapters. Main thread.
#pragma once

#include <functional>
#include <string>

class TZMGHUDProtocol
{
public:
    virtual ~TZMGHUDProtocol() = default;

    virtual void showLoadingAnimation() {}
    virtual void showToastViewWithMessage(const std::string &message, double interval)
    {
        (void)message;
        (void)interval;
    }
    // Hides every busy overlay and toast.
    virtual void hideAllLoadingAnimation() {}
    // The network-error alert; its retry button runs `retry` (the delegate's action with its object).
    virtual void showNetworkErrorAlertViewWithDelegate(const std::function<void()> &retry) { (void)retry; }
    // Covers the screen with a view that takes its touches while an outside SDK's pages are up.
    virtual void addBlackViewToUp() {}
    virtual void cleanBlackView() {}
};
