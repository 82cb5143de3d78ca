// The base of every full SDK screen: white content under a purple bar with a white title and white bar
// items, light status-bar text, rotation limited to the game's orientations, helpers that put buttons
// into the bar, and the network-error alert whose "重试" runs a stored action again. Every bar setting
// acts on the screen's own navigation controller and is dropped when it has none. Main thread only.
#pragma once

#include "CustomUI/TZMGLook.h"

#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

// What an alert tells its delegate: the index of the button that dismissed it.
class TZMGAlertViewDelegate
{
public:
    virtual ~TZMGAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(host::ui::AlertView &alert, int buttonIndex) = 0;
};

// The action of a retry: sent to its target (the alert's delegate) with the stored object.
using TZMGAlertAction = std::function<void(TZMGAlertViewDelegate &target, const vesk::Object &object)>;

class TZMGBaseViewController : public host::ui::ViewController, public TZMGAlertViewDelegate
{
public:
    // The tag of a subview that is redrawn on every layout pass, and the network-error alert's.
    static constexpr int kRedrawnViewTag = 909100869;
    static constexpr int kNetworkErrorAlertTag = 999;

    // Before system version 7 the first screen also sets the segmented-control look for every
    // segmented control made afterwards.
    static std::shared_ptr<TZMGBaseViewController> create();

    // Rotation from the shared game information's `interfaceArr`, read at each call: the OR of 1 to 4
    // entries, otherwise 30; no rotation with exactly one entry; the older question walks the entries.
    unsigned supportedInterfaceOrientations() override;
    bool shouldAutorotate() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) override;
    int preferredStatusBarStyle() const override { return 1; }
    bool prefersStatusBarHidden() const override { return false; }
    void viewWillLayoutSubviews() override;

    // One colour, at scale 1.
    static std::shared_ptr<host::ui::Image> imageWithColor(const host::ui::Color &color, float width, float height);

    // The back item: a 74 x 32 button with the title and the image at the insets of the system version;
    // not installed (the caller makes it the left item).
    std::shared_ptr<host::ui::BarButtonItem> addLeftBarItemWithTitle(const std::string &title,
                                                                     std::shared_ptr<host::ui::Image> image,
                                                                     const vesk::Object &target,
                                                                     const vesk::Action &action);
    // A button sized to its title, the image (when given) as the normal background and the highlight
    // image (when given) as the highlighted and selected ones.
    std::shared_ptr<host::ui::BarButtonItem>
    setupBarButtonItemTitle(const std::string &title, std::shared_ptr<host::ui::Image> image,
                            std::shared_ptr<host::ui::Image> highlightImage, const vesk::Object &target,
                            const vesk::Action &action);
    // The item above, installed as the left (side 0) or the right (side 1) item.
    void addLeftBarItemWithTitle(const std::string &title, std::shared_ptr<host::ui::Image> image,
                                 std::shared_ptr<host::ui::Image> highlightImage, const vesk::Object &target,
                                 const vesk::Action &action);
    void addRightBarItemWithTitle(const std::string &title, std::shared_ptr<host::ui::Image> image,
                                  std::shared_ptr<host::ui::Image> highlightImage, const vesk::Object &target,
                                  const vesk::Action &action);
    void addLeftBarItemWithTitle(const std::string &title, const vesk::Object &target, const vesk::Action &action);
    void addRightBarItemWithTitle(const std::string &title, const vesk::Object &target, const vesk::Action &action);
    // Side 1: the right item; any other side: the left item.
    void setNavigationBarItem(const std::shared_ptr<host::ui::BarButtonItem> &item, int side);

    // Stores the action, the delegate as its target and the object (both weakly), then shows the alert
    // "网络出问题了，请稍候再试" with "取消" (0) and "重试" (1), tag 999, reporting to the delegate.
    void showNetworkErrorAlertViewWithDelegate(const std::shared_ptr<TZMGAlertViewDelegate> &delegate,
                                               TZMGAlertAction action, const vesk::Object &object = nullptr);
    // "重试" on the tag-999 alert sends the stored action to the stored target, when it still exists.
    void alertViewClickedButtonAtIndex(host::ui::AlertView &alert, int buttonIndex) override;

    const TZMGAlertAction &confirmActionForAlertView() const { return m_confirmAction; }
    std::shared_ptr<TZMGAlertViewDelegate> targetForAlertView() const { return m_target.lock(); }
    vesk::Object actionObject() const { return m_actionObject.lock(); }

    // The segmented-control look of systems before version 7, on the appearance.
    static void applySegmentedControlLook();

protected:
    TZMGBaseViewController();
    void viewDidLoad() override;

private:
    TZMGAlertAction m_confirmAction;
    std::weak_ptr<TZMGAlertViewDelegate> m_target;
    std::weak_ptr<void> m_actionObject;
};
