// A screen: a view controller owns one view, made on first use, and presents other screens modally over
// the window, full screen or as a form sheet.
#pragma once

#include "ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace host {
namespace ui {

class BarButtonItem;
class NavigationController;

// What a screen shows in a navigation bar while it is on top: its title and its bar items.
class NavigationItem
{
public:
    const std::string &title() const { return m_title; }
    void setTitle(const std::string &title);
    const std::shared_ptr<BarButtonItem> &leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    const std::shared_ptr<BarButtonItem> &rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    // Whether the bar leaves out its back control for this item (a screen whose only way out is its own).
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);
    // Called after every change (the bar showing the item lays itself out again).
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed();

    std::string m_title;
    std::shared_ptr<BarButtonItem> m_left;
    std::shared_ptr<BarButtonItem> m_right;
    bool m_hidesBackButton = false;
    std::function<void()> m_changed;
};

// The interface-orientation mask bits: 1 << orientation (portrait 2, upside down 4, landscape right 8,
// landscape left 16).
enum : unsigned
{
    kOrientationMaskPortrait = 1u << 1,
    kOrientationMaskAll = 30u,
    kOrientationMaskAllButUpsideDown = 26u,
};

// Main thread only.
class ViewController : public std::enable_shared_from_this<ViewController>
{
public:
    enum class PresentationStyle
    {
        FullScreen,
        // A centred sheet of 540 x 620 points over a dimmed screen on the tablet; full screen on the phone.
        FormSheet,
    };

    // How a presented screen comes in: sliding up, turning over from the side, or fading in.
    enum class TransitionStyle
    {
        CoverVertical,
        FlipHorizontal,
        CrossDissolve,
    };

    // Seconds a presentation or dismissal slides.
    static constexpr double kTransitionDuration = 0.3;

    static std::shared_ptr<ViewController> create();
    virtual ~ViewController();

    // The controller's view, made by loadView the first time it is asked for; viewDidLoad (and the
    // did-load handler) run once, right after.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    // Gives the controller a view made elsewhere (no loadView then); did-load runs when it is first set.
    void setView(const std::shared_ptr<View> &view);
    void setDidLoadHandler(std::function<void(ViewController &)> handler) { m_didLoad = std::move(handler); }

    // Lifecycle: a navigation controller tells the screens it shows and hides; presenting and dismissing
    // tell the presented screen (a navigation controller passes it on to its top screen).
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // Called at the start of each layout pass over the controller's view.
    virtual void viewWillLayoutSubviews() {}

    // Rotation answers, asked by whoever rotates the interface: the mask of the orientations this screen
    // takes, whether it rotates at all, and (the older question) whether it takes one orientation.
    virtual unsigned supportedInterfaceOrientations() { return kOrientationMaskAllButUpsideDown; }
    virtual bool shouldAutorotate() { return true; }
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) { return orientation == 1; }
    // 0 dark status-bar text, 1 light.
    virtual int preferredStatusBarStyle() const { return 0; }
    virtual bool prefersStatusBarHidden() const { return false; }
    // Asks the status bar to read the two answers above again; counted for tests.
    void setNeedsStatusBarAppearanceUpdate() { ++m_statusBarUpdates; }
    int statusBarAppearanceUpdates() const { return m_statusBarUpdates; }
    // Which edges the view extends under bars to: 15 all (the default), 0 none.
    int edgesForExtendedLayout() const { return m_edges; }
    void setEdgesForExtendedLayout(int edges) { m_edges = edges; }

    // The title is the navigation item's.
    const std::string &title() const { return m_navigationItem.title(); }
    virtual void setTitle(const std::string &title) { m_navigationItem.setTitle(title); }
    NavigationItem &navigationItem() { return m_navigationItem; }
    // The navigation controller whose stack holds this screen; null when none does.
    NavigationController *navigationController() const { return m_navigationController; }

    // Containment: a parent holds its children; a child knows its parent without holding it. Adding a
    // child that has a parent moves it; a controller is never its own child.
    void addChildViewController(const std::shared_ptr<ViewController> &child);
    void removeFromParentViewController();
    ViewController *parentViewController() const { return m_parent; }
    const std::vector<std::shared_ptr<ViewController>> &childViewControllers() const { return m_children; }

    PresentationStyle modalPresentationStyle() const { return m_style; }
    void setModalPresentationStyle(PresentationStyle style) { m_style = style; }
    // An animated presentation other than the slide is recorded as a transition of the presented view
    // ("flipFromLeft" or "fade") and puts the view in place at once.
    TransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(TransitionStyle style) { m_transitionStyle = style; }

    // Swaps two children's views: `to`'s view takes `from`'s place in its superview and `from`'s view
    // leaves it; `from` hears viewWillDisappear and viewDidDisappear, `to` viewWillAppear and viewDidAppear
    // (animated), the views in place at once. A cross-dissolve records a "fade" of `duration` on the
    // incoming view. Refused (false) unless both are children of this controller and `from`'s view is in a
    // superview.
    bool transitionFromViewController(const std::shared_ptr<ViewController> &from,
                                      const std::shared_ptr<ViewController> &to, double duration,
                                      TransitionStyle style);

    // Shows `controller`'s view over everything on the main window; `completion` runs once it is in
    // place (after the slide when animated, at once otherwise). Refused and logged (false) when this
    // controller already presents one, for null, for itself, and for a controller presented elsewhere.
    bool presentViewController(const std::shared_ptr<ViewController> &controller, bool animated,
                               std::function<void()> completion = nullptr);
    // Takes away the controller this one presents (or, when it presents none, this one from its
    // presenter), with everything presented over it; `completion` runs once it is gone. False when
    // there is nothing to dismiss.
    bool dismissViewController(bool animated, std::function<void()> completion = nullptr);
    ViewController *presentedViewController() const { return m_presented.get(); }
    ViewController *presentingViewController() const { return m_presenting; }

protected:
    ViewController();
    // Makes the view: a white view the size of the window, by default.
    virtual std::shared_ptr<View> loadView();
    virtual void viewDidLoad() {}

private:
    friend class NavigationController;
    void didLoad();
    bool isPresentedOrPresenting() const { return m_presenting != nullptr || isRootOfWindow(); }
    bool isRootOfWindow() const;
    // The frame the presented view takes on the window.
    Rect presentedFrame() const;
    // Takes the presented chain off the window at once.
    void removePresented();

    std::shared_ptr<View> m_view;
    std::function<void(ViewController &)> m_didLoad;
    PresentationStyle m_style = PresentationStyle::FullScreen;
    TransitionStyle m_transitionStyle = TransitionStyle::CoverVertical;
    std::vector<std::shared_ptr<ViewController>> m_children;
    ViewController *m_parent = nullptr;
    std::shared_ptr<ViewController> m_presented;
    ViewController *m_presenting = nullptr;
    // The dimmed backdrop behind a form sheet.
    std::shared_ptr<View> m_backdrop;
    NavigationItem m_navigationItem;
    NavigationController *m_navigationController = nullptr;
    int m_statusBarUpdates = 0;
    int m_edges = 15;
};

} // namespace ui
} // namespace host
