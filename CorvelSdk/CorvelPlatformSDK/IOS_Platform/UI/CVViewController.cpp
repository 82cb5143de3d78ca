/*
 * Keeps at most one indicator over a screen's view and wraps the queues and device queries that
 * screens share. Both ways of showing an indicator first take the current one down, then store the
 * new one in the field that the next call, closeProgressTip or the destructor clears. A text tip
 * ends by itself, through a wait on the background queue and a task posted back to the main one.
 */
#include "UI/CVViewController.h"

#include "device/DeviceProfile.h"
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "ui/Screen.h"

using host::ui::ProgressIndicator;

std::shared_ptr<CVViewController> CVViewController::create(const std::string &nibName)
{
    return std::shared_ptr<CVViewController>(new CVViewController(nibName));
}

CVViewController::CVViewController(std::string nibName)
    : m_nibName(std::move(nibName))
{
}

CVViewController::~CVViewController()
{
    // A text tip's pending task holds its own reference, so dropping the field alone would not
    // take the indicator off.
    removeProgressTip();
}

void CVViewController::removeProgressTip()
{
    if (!m_progressTip)
        return;
    m_progressTip->hide(false);
    m_progressTip->removeFromSuperview();
    m_progressTip.reset();
}

void CVViewController::showTip(const std::string &text)
{
    removeProgressTip();
    std::shared_ptr<ProgressIndicator> tip = ProgressIndicator::create(text, ProgressIndicator::Mode::TextOnly);
    m_progressTip = tip;
    tip->showInView(*view(), true);
    // Held weakly, so a waiting tip does not keep a dismissed screen alive; the indicator is taken
    // down either way.
    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    // The worker hands its reference on, so the view is only ever released on the main thread.
    const host::Deadline due = host::deadlineIn(kTipSeconds);
    // The deadline is fixed before posting, so time spent queued counts towards the second.
    // Without mutable the captured tip would be const and std::move would copy it, leaving the
    // worker a reference.
    dispatchBlockAsync([weakSelf, tip, due]() mutable {
        host::waitUntil(due);
        dispatchBlockOnUI([weakSelf, tip = std::move(tip)] {
            tip->hide(false);
            tip->removeFromSuperview();
            std::shared_ptr<ViewController> self = weakSelf.lock();
            auto *screen = static_cast<CVViewController *>(self.get());
            // A later indicator has taken the field: it stays.
            if (screen && screen->m_progressTip == tip)
                screen->m_progressTip.reset();
        });
    });
}

void CVViewController::showProgressTip(const std::string &text)
{
    removeProgressTip();
    m_progressTip = ProgressIndicator::create(text, ProgressIndicator::Mode::SpinnerAndText);
    m_progressTip->showInView(*view(), true);
}

void CVViewController::closeProgressTip()
{
    removeProgressTip();
}

void CVViewController::dispatchBlockOnUI(std::function<void()> task)
{
    host::MainQueue::shared().post(std::move(task));
}

void CVViewController::dispatchBlockAsync(std::function<void()> task)
{
    host::GlobalQueue::shared().post(std::move(task));
}

bool CVViewController::isIPAD()
{
    return host::DeviceProfile::current().idiom == host::DeviceIdiom::Pad;
}

bool CVViewController::isLandscape()
{
    const int orientation = host::ui::Screen::statusBarOrientation();
    return orientation == 3 || orientation == 4;
}
