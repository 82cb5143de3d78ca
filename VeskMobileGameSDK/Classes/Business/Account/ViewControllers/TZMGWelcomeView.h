// A transient welcome banner: one line (a greeting and an account name, say) on a stretched picture
// near the top of the screen, turned with the status bar and closed after 4 s. It never takes a touch:
// everything under it stays usable. Main thread.
#pragma once

#include "Business/Account/ViewControllers/TZMGBanner.h"

#include "dispatch/Timer.h"
#include "ui/ImageView.h"
#include "ui/View.h"

#include <memory>
#include <string>

class TZMGWelcomeView : public host::ui::View
{
public:
    // A plain view; the caller makes it with the window's bounds and adds it to the window.
    static std::shared_ptr<TZMGWelcomeView> initWithFrame(const host::ui::Rect &frame);
    ~TZMGWelcomeView() override;
    bool isKindOfClass(const std::string &className) const override;

    // Builds and shows the banner: the picture, `first` directly followed by `second`; closes after 4 s.
    void setImgName(const std::string &imageName, const std::string &first, const std::string &second);
    // Closes the banner: stops TIME, stops observing, leaves the parent. Harmless when repeated.
    void qqq();
    // Turns and lays out the view for the status bar's orientation now.
    void didChangeStatusBarFrame();
    void setSubViewVFrame();
    void setSubViewHFrame();
    // Hit-testing never picks the banner or anything in it.
    bool pointInside(const host::ui::Point &) const override { return false; }

    const std::shared_ptr<host::ui::ImageView> &backImageView() const { return m_backImageView; }
    void setBackImageView(const std::shared_ptr<host::ui::ImageView> &view) { m_backImageView = view; }
    // Stopped when the banner closes; the banner starts none itself.
    const std::shared_ptr<host::Timer> &TIME() const { return m_time; }
    void setTIME(const std::shared_ptr<host::Timer> &timer) { m_time = timer; }
    bool isObservingOrientation() const { return m_orientation.isObserving(); }

protected:
    explicit TZMGWelcomeView(const host::ui::Rect &frame) : host::ui::View(frame) {}

private:
    std::shared_ptr<host::ui::ImageView> m_backImageView;
    std::shared_ptr<host::Timer> m_time;
    vesk::OrientationObserver m_orientation;
};
