// An overlay laid over the whole window that turns with the status bar and takes every touch while it
// is shown. It carries, each built on demand: the no-network panel ("出错了!" with "刷新", which removes
// the overlay and tells the delegate to load again), the top banner (one line, closed after 4 s) and
// the centre banner (an account text, animated dots and "切换账号", which closes the overlay and posts
// "CLOSEHUG"; closed after 4 s). Main thread.
#pragma once

#include "Business/Account/ViewControllers/TZMGBanner.h"

#include "dispatch/Timer.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/View.h"

#include <memory>
#include <string>

class refreshNetDelegate
{
public:
    virtual ~refreshNetDelegate() = default;
    virtual void refresh() = 0;
};

class TZMGTheGameHugView : public host::ui::View
{
public:
    // Posted without an object by "切换账号".
    static const char *const kCloseHugNotification;
    // The tags of the centre banner's three dots.
    static constexpr int kFirstDotTag = 1000;

    // A plain view; nothing is built yet.
    static std::shared_ptr<TZMGTheGameHugView> initWithFrame(const host::ui::Rect &frame);
    ~TZMGTheGameHugView() override;
    bool isKindOfClass(const std::string &className) const override;

    // Held weakly.
    void setDelegate(const std::weak_ptr<refreshNetDelegate> &delegate) { m_delegate = delegate; }
    std::shared_ptr<refreshNetDelegate> delegate() const { return m_delegate.lock(); }
    // "refresh" keeps "刷新" from calling the delegate.
    const std::string &refreshTag() const { return m_refreshTag; }
    void setRefreshTag(const std::string &tag) { m_refreshTag = tag; }

    // Builds and shows the no-network panel; nothing when it already exists.
    void showNoReachbilityView();
    // The action of "刷新": removes the overlay, stops observing, then tells the delegate unless the
    // refresh tag says "refresh".
    void refreshRech();
    // The top banner: the picture, `first` directly followed by `second`; closes the overlay after 4 s.
    void setImgName(const std::string &imageName, const std::string &first, const std::string &second);
    // The centre banner: the picture, the account text, the second text, dots that step every 0.3 s and
    // "切换账号"; closes the overlay after 4 s.
    void setCenterImgName(const std::string &imageName, const std::string &accountText, const std::string &second);
    // The action of "切换账号": closes the overlay, then posts "CLOSEHUG".
    void changecode();
    // Closes the overlay: stops the dots, stops observing, leaves the parent. Harmless when repeated.
    void qqq();
    // One step of the dots: the next dot shows; on the fourth step all hide again.
    void timer();
    // Turns and lays out the overlay for the status bar's orientation now.
    void didChangeStatusBarFrame();
    void setSubViewVFrame();
    void setSubViewHFrame();
    // Every touch that reaches the overlay is its own.
    bool pointInside(const host::ui::Point &) const override { return true; }

    const std::shared_ptr<host::ui::ImageView> &noReachView() const { return m_noReachView; }
    const std::shared_ptr<host::ui::ImageView> &backImageView() const { return m_backImageView; }
    const std::shared_ptr<host::ui::ImageView> &backImageView1() const { return m_backImageView1; }
    const std::shared_ptr<host::ui::Button> &changeBtn() const { return m_changeBtn; }
    const std::shared_ptr<host::Timer> &TIME() const { return m_time; }
    bool isObservingOrientation() const { return m_orientation.isObserving(); }

    // The dots' step, shared by every overlay of the process (0 to 3).
    static int dotStep();
    static void setDotStep(int step);

protected:
    explicit TZMGTheGameHugView(const host::ui::Rect &frame) : host::ui::View(frame) {}

private:
    void observeOrientation();
    void closeAfterFourSeconds();

    std::weak_ptr<refreshNetDelegate> m_delegate;
    std::string m_refreshTag;
    std::shared_ptr<host::ui::ImageView> m_noReachView;
    std::shared_ptr<host::ui::ImageView> m_backImageView;
    std::shared_ptr<host::ui::ImageView> m_backImageView1;
    std::shared_ptr<host::ui::Button> m_changeBtn;
    std::shared_ptr<host::Timer> m_time;
    vesk::OrientationObserver m_orientation;
};
