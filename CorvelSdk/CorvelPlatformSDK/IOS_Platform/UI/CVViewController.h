// The base of the developer layer's screens, and the plain root screen that carries the engine's view
// once the game runs: a hidden status bar, one progress indicator at a time, and the two ways of
// running a task elsewhere. Main thread only, except the dispatch helpers.
#pragma once

#include "ui/ProgressIndicator.h"
#include "ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

class CVViewController : public host::ui::ViewController
{
public:
    // Seconds a text tip stays up.
    static constexpr double kTipSeconds = 1.0;

    // A screen made from the layout of that name (none: a plain white screen).
    static std::shared_ptr<CVViewController> create(const std::string &nibName = std::string());
    ~CVViewController() override;

    const std::string &nibName() const { return m_nibName; }
    bool prefersStatusBarHidden() const override { return true; }

    // A text-only indicator over the view for one second of the clock (a background task waits it
    // out). It replaces an indicator shown before; at its end it goes, and only it.
    void showTip(const std::string &text);
    // An indicator with a spinner and the text, kept until closeProgressTip. It replaces one shown
    // before, which is taken off the view.
    void showProgressTip(const std::string &text);
    // Takes the current indicator off the view at once; nothing when none is shown.
    void closeProgressTip();
    // The indicator shown now, or null.
    const std::shared_ptr<host::ui::ProgressIndicator> &progressTip() const { return m_progressTip; }

    // Posts the task to the main thread's queue.
    static void dispatchBlockOnUI(std::function<void()> task);
    // Posts the task to the background queue.
    static void dispatchBlockAsync(std::function<void()> task);

    // The device is the tablet.
    static bool isIPAD();
    // The status bar is in a landscape orientation.
    static bool isLandscape();

protected:
    explicit CVViewController(std::string nibName);

private:
    // Takes the indicator shown now off the view, without animation.
    void removeProgressTip();

    std::string m_nibName;
    std::shared_ptr<host::ui::ProgressIndicator> m_progressTip;
};
