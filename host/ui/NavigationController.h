// Navigation: a stack of screens under a bar that shows the top screen's title and bar items. The
// bar's looks (background image, tint, title attributes) are the controller's to set.
#pragma once

#include "ui/Appearance.h"
#include "ui/ViewController.h"

#include <memory>
#include <vector>

namespace host {
namespace ui {

// An item of a navigation bar; here always one with a custom view (the bar places the view).
class BarButtonItem
{
public:
    static std::shared_ptr<BarButtonItem> create(std::shared_ptr<View> customView);
    virtual ~BarButtonItem() = default;
    const std::shared_ptr<View> &customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<View> view) { m_customView = std::move(view); }

protected:
    explicit BarButtonItem(std::shared_ptr<View> customView) : m_customView(std::move(customView)) {}

private:
    std::shared_ptr<View> m_customView;
};

class NavigationController;

// The bar: a background image stretched over it, the title centred in its lowest 44 points, the left
// item's view at its left and the right item's at its right.
class NavigationBar : public View
{
public:
    static constexpr float kBarHeight = 44.0f;
    // Points between a bar item's view and the bar's side.
    static constexpr float kItemMargin = 8.0f;

    bool isKindOfClass(const std::string &className) const override;

    const std::shared_ptr<Image> &backgroundImage() const { return m_background; }
    void setBackgroundImage(std::shared_ptr<Image> image);
    const Color &tintColor() const { return m_tint; }
    void setTintColor(const Color &color);
    const TextAttributes &titleTextAttributes() const { return m_titleAttributes; }
    void setTitleTextAttributes(const TextAttributes &attributes);
    // The title shown now (the top screen's).
    std::string title() const;

protected:
    void draw(cairo_t *cr, float width, float height) override;
    void layoutSubviews() override;

private:
    friend class NavigationController;
    explicit NavigationBar(NavigationController &owner);

    // Cleared when the controller goes before its view.
    NavigationController *m_owner;
    std::shared_ptr<Image> m_background;
    Color m_tint{0.0f, 0.478f, 1.0f, 1.0f};
    TextAttributes m_titleAttributes;
    // The item views placed now.
    std::vector<std::shared_ptr<View>> m_itemViews;
};

class NavigationController : public ViewController
{
public:
    // Seconds a push or a pop slides when animated.
    static constexpr double kSlideDuration = 0.3;

    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>> &viewControllers() const { return m_stack; }
    ViewController *topViewController() const { return m_stack.empty() ? nullptr : m_stack.back().get(); }
    NavigationBar &navigationBar();

    // Puts `controller` on top. Refused (false) for null and for a screen already in a stack.
    bool pushViewController(const std::shared_ptr<ViewController> &controller, bool animated);
    // Takes the top screen off, never the root; null when only the root is left.
    std::shared_ptr<ViewController> popViewController(bool animated);
    // Takes every screen above the root off; what it took, bottom first.
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);

    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden);
    // The bar's height: 64 points (it reaches under the status bar) from system version 7 on, 44 before.
    static float barHeight();

    // Appearing and disappearing as a whole (presented, dismissed) is passed on to the top screen.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Rotation follows the top screen.
    unsigned supportedInterfaceOrientations() override;
    bool shouldAutorotate() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) override;

protected:
    NavigationController() = default;
    std::shared_ptr<View> loadView() override;
    void viewWillLayoutSubviews() override;

private:
    void adopt(ViewController &controller);
    void release(ViewController &controller);
    // Places the bar and the top screen's view.
    void layOut();
    Rect contentFrame() const;

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    bool m_barHidden = false;
};

} // namespace ui
} // namespace host
