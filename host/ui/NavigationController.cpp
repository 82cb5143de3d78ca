/*
 * Keeps a stack of screens and shows the top one's view beneath a bar that takes its title and
 * side items from that screen. A push or pop changes the stack and the links first, then, if the
 * container's view is loaded, moves the views and makes the appearance calls around an optional
 * slide. layOut places the bar and the top screen again whenever the container is laid out. Bar
 * and screens point back to the controller with raw pointers, which are cleared when a screen
 * leaves the stack or the controller is destroyed.
 */
#include "ui/NavigationController.h"

#include "device/DeviceProfile.h"
#include "text/TextDrawing.h"
#include "ui/Window.h"

#include <algorithm>
#include <cstdio>

namespace host {
namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::create(std::shared_ptr<View> customView)
{
    return std::shared_ptr<BarButtonItem>(new BarButtonItem(std::move(customView)));
}

// Holds its owner by raw pointer, since the controller owns the bar and a shared pointer back
// would keep both alive for good. The global tint is read once here, so a later change of the
// appearance does not reach a bar already made.
NavigationBar::NavigationBar(NavigationController &owner)
    : View(Rect())
    , m_owner(&owner)
{
    if (Appearance::navigationBar().barTintColor) {
        m_tint = *Appearance::navigationBar().barTintColor;
    }
}

bool NavigationBar::isKindOfClass(const std::string &className) const
{
    return className == "NavigationBar" || View::isKindOfClass(className);
}

void NavigationBar::setBackgroundImage(std::shared_ptr<Image> image)
{
    m_background = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::setTintColor(const Color &color)
{
    m_tint = color;
    setNeedsDisplay();
}

void NavigationBar::setTitleTextAttributes(const TextAttributes &attributes)
{
    m_titleAttributes = attributes;
    setNeedsDisplay();
}

// Asks the top screen at each call and stores nothing, so a push or pop needs no update here.
// Empty when the stack is empty or the controller is gone.
std::string NavigationBar::title() const
{
    ViewController *top = m_owner ? m_owner->topViewController() : nullptr;
    return top ? top->title() : std::string();
}

void NavigationBar::layoutSubviews()
{
    std::vector<std::shared_ptr<View>> items;
    if (ViewController *top = m_owner ? m_owner->topViewController() : nullptr) {
        for (const std::shared_ptr<BarButtonItem> &item :
             {top->navigationItem().leftBarButtonItem(), top->navigationItem().rightBarButtonItem()}) {
            // A missing item still takes its place as null, because the loop below tells left from
            // right by index: 0 is left, 1 is right.
            items.push_back(item ? item->customView() : nullptr);
        }
    }
    // An item that stays is only moved: taken off and put back, it would lose a press on it and come onto
    // the window anew (which a double click's later press reads as unseen).
    for (const std::shared_ptr<View> &view : m_itemViews) {
        // The superview test leaves alone a view that has since been put somewhere else.
        if (view->superview() == this && std::find(items.begin(), items.end(), view) == items.end()) {
            view->removeFromSuperview();
        }
    }
    m_itemViews.clear();
    const Rect bounds = frame();
    // The items and title sit in the lowest kBarHeight of the bar; where the bar is taller, the
    // extra height is above them.
    const float rowTop = bounds.height - kBarHeight;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::shared_ptr<View> &view = items[i];
        if (!view) {
            continue;
        }
        const bool left = i == 0;
        const Rect f = view->frame();
        const float x = left ? kItemMargin : bounds.width - kItemMargin - f.width;
        view->setFrame(Rect{x, rowTop + (kBarHeight - f.height) / 2, f.width, f.height});
        if (view->superview() != this) {
            addSubview(view);
        }
        m_itemViews.push_back(view);
    }
}

void NavigationBar::draw(cairo_t *cr, float width, float height)
{
    if (m_background) {
        m_background->draw(cr, 0, 0, width, height);
    }
    const std::string text = title();
    if (text.empty()) {
        return;
    }
    text::TextStyle style;
    style.size = m_titleAttributes.fontSize.value_or(17.0f);
    // The bold flag counts only together with a font size; with no size set the title is bold at
    // 17, whatever the flag says.
    style.bold = m_titleAttributes.fontSize ? m_titleAttributes.bold : true;
    style.alignment = text::Alignment::Center;
    const float rowTop = height - kBarHeight;
    // The shadow is drawn before the title so that the title covers it where they overlap.
    if (m_titleAttributes.shadowColor) {
        const Color &c = *m_titleAttributes.shadowColor;
        style.r = c.r;
        style.g = c.g;
        style.b = c.b;
        style.a = c.a;
        text::drawText(cr, text, m_titleAttributes.shadowOffset.x, rowTop + m_titleAttributes.shadowOffset.y, width,
                       kBarHeight, style);
    }
    const Color c = m_titleAttributes.textColor.value_or(Color::black());
    style.r = c.r;
    style.g = c.g;
    style.b = c.b;
    style.a = c.a;
    text::drawText(cr, text, 0, rowTop, width, kBarHeight, style);
}

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root)
{
    std::shared_ptr<NavigationController> controller(new NavigationController());
    // The bar needs the controller to exist, and the push below needs the bar, so the order is
    // fixed. The container has no view yet, so pushing the root only fills the stack; layOut
    // attaches its view later.
    controller->m_bar.reset(new NavigationBar(*controller));
    if (root) {
        controller->pushViewController(root, false);
    }
    return controller;
}

// The bar and the screens are shared and may outlive the controller. Clearing their pointers stops
// title() and layoutSubviews from reaching a dead owner, and dropping the change handlers stops an
// item from calling a bar that may be gone.
NavigationController::~NavigationController()
{
    m_bar->m_owner = nullptr;
    for (const std::shared_ptr<ViewController> &controller : m_stack) {
        controller->m_navigationController = nullptr;
        controller->m_navigationItem.setChangeHandler(nullptr);
    }
}

NavigationBar &NavigationController::navigationBar()
{
    return *m_bar;
}

float NavigationController::barHeight()
{
    // Before version 7 the bar is just its row; from 7 on it is 64 high, which takes in the status
    // bar's strip above the row.
    return DeviceProfile::current().systemVersionNumber() < 7.0 ? NavigationBar::kBarHeight : 64.0f;
}

std::shared_ptr<View> NavigationController::loadView()
{
    std::shared_ptr<View> view = ViewController::loadView();
    // Only a container: what its screens leave clear shows what lies under it (the store's dimming).
    view->setBackgroundColor(Color::clear());
    // The bar is the container's last subview, and the insertions at size() - 1 count on that to
    // put a screen directly beneath it.
    view->addSubview(m_bar);
    return view;
}

void NavigationController::viewWillLayoutSubviews()
{
    layOut();
}

// Depends on the top screen, so a push or pop must change the stack before asking. In a 320 by 480
// container on version 7, a screen with no extended edges gets y = 64 and height 416; one with
// extended edges, or any screen while the bar is hidden, gets y = 0 and 480.
Rect NavigationController::contentFrame() const
{
    const Rect bounds = m_view ? m_view->frame() : Rect();
    ViewController *top = topViewController();
    // From version 7 a screen reaches under the bar unless it asks not to.
    const bool under = m_barHidden || (DeviceProfile::current().systemVersionNumber() >= 7.0 && top &&
                                       top->edgesForExtendedLayout() != 0);
    const float y = under ? 0 : barHeight();
    return Rect{0, y, bounds.width, bounds.height - y};
}

void NavigationController::layOut()
{
    if (!m_view) {
        return;
    }
    const Rect bounds = m_view->frame();
    m_bar->setFrame(Rect{0, 0, bounds.width, barHeight()});
    m_bar->setHidden(m_barHidden);
    // Asked for outright because the items can change while the bar's frame stays the same.
    m_bar->setNeedsLayout();
    if (ViewController *top = topViewController()) {
        std::shared_ptr<View> content = top->view();
        const Rect target = contentFrame();
        // True for a screen pushed before the container's view was loaded, which is attached here
        // for the first time.
        if (content->superview() != m_view.get()) {
            m_view->insertSubview(content, m_view->subviews().size() - 1);
        }
        // A view sliding in keeps its animation; it ends where the layout puts it.
        if (content->frame().x == 0 || !View::animationsRunning()) {
            content->setFrame(target);
        }
    }
    // The bar stays in front of the content.
    m_view->addSubview(m_bar);
}

void NavigationController::adopt(ViewController &controller)
{
    controller.m_navigationController = this;
    NavigationBar *bar = m_bar.get();
    // The handler holds the bar by raw pointer, so it must be cleared before the bar can go:
    // release() does so for a screen that leaves, the destructor for those still stacked.
    controller.m_navigationItem.setChangeHandler([bar] { bar->setNeedsLayout(); });
}

// Undoes adopt() but leaves the stack alone: callers take the screen out of m_stack themselves.
void NavigationController::release(ViewController &controller)
{
    controller.m_navigationController = nullptr;
    controller.m_navigationItem.setChangeHandler(nullptr);
}

// Refuses null, the controller itself and a screen already in a navigation stack, this one or
// another, as a screen has a single back pointer. With no container view loaded only the stack
// changes, and the screen gets its appearance calls later through the controller's own
// viewWillAppear and viewDidAppear.
bool NavigationController::pushViewController(const std::shared_ptr<ViewController> &controller, bool animated)
{
    if (!controller || controller->m_navigationController || controller.get() == this) {
        std::fprintf(stderr, "host: pushViewController refused: no screen, or one already in a stack\n");
        return false;
    }
    std::shared_ptr<ViewController> below = m_stack.empty() ? nullptr : m_stack.back();
    m_stack.push_back(controller);
    adopt(*controller);
    m_bar->setNeedsLayout();
    if (!m_view) {
        return true;
    }
    if (below) {
        below->viewWillDisappear(animated);
    }
    controller->viewWillAppear(animated);
    std::shared_ptr<View> content = controller->view();
    const Rect target = contentFrame();
    m_view->insertSubview(content, m_view->subviews().size() - 1);
    m_view->setNeedsLayout();
    // Captured by value, so both screens stay alive until the slide has ended, even if they are
    // popped meanwhile.
    const auto finish = [below, controller, animated] {
        // By the end of a slide the screen below may be on top again after a quick pop, and its
        // view must then stay. The view is taken off only while the screen is still stacked and
        // covered.
        if (below && below->isViewLoaded() && below->navigationController() &&
            below->navigationController()->topViewController() != below.get()) {
            below->view()->removeFromSuperview();
        }
        if (below) {
            below->viewDidDisappear(animated);
        }
        controller->viewDidAppear(animated);
    };
    if (!animated) {
        content->setFrame(target);
        finish();
        return true;
    }
    // Starts one full width to the right: in a 320 wide container the view slides from x = 320 to
    // 0 at an unchanged height.
    content->setFrame(Rect{target.width, target.y, target.width, target.height});
    // The first lambda refers to locals of this call, so it relies on being run before animate
    // returns; the second carries its own copy of finish for later.
    View::animate(kSlideDuration, [&] { content->setFrame(target); }, [finish](bool) { finish(); });
    return true;
}

// The root stays: with fewer than two screens nothing changes and null comes back. Otherwise the
// removed screen is returned at once, though with a slide its view is still on its way out.
std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    if (m_stack.size() < 2) {
        return nullptr;
    }
    std::shared_ptr<ViewController> top = m_stack.back();
    m_stack.pop_back();
    release(*top);
    m_bar->setNeedsLayout();
    // Without a container view, or with a top screen that never loaded, there is nothing to slide:
    // the stack alone changes and no appearance calls are made.
    if (!m_view || !top->isViewLoaded()) {
        return top;
    }
    std::shared_ptr<ViewController> revealed = m_stack.back();
    top->viewWillDisappear(animated);
    revealed->viewWillAppear(animated);
    std::shared_ptr<View> revealedView = revealed->view();
    // The top is already off the stack, so contentFrame() answers for the revealed screen and its
    // own edges.
    revealedView->setFrame(contentFrame());
    // Index 0 puts it behind the leaving view, which uncovers it while sliding away.
    m_view->insertSubview(revealedView, 0);
    m_view->setNeedsLayout();
    const auto finish = [top, revealed, animated] {
        top->view()->removeFromSuperview();
        top->viewDidDisappear(animated);
        revealed->viewDidAppear(animated);
    };
    if (!animated) {
        finish();
        return top;
    }
    std::shared_ptr<View> leaving = top->view();
    const Rect from = leaving->frame();
    View::animate(kSlideDuration, [&] { leaving->setFrame(Rect{from.width, from.y, from.width, from.height}); },
                  [finish](bool) { finish(); });
    return top;
}

// Takes out the screens between root and top without animation or appearance calls, then pops the
// top as usual, so a slide goes straight from the top to the root. The result runs downwards from
// just under the top, with the top last: a stack of A, B, C, D returns C, B, D and keeps A. It is
// empty when only the root is there.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    std::vector<std::shared_ptr<ViewController>> popped;
    while (m_stack.size() > 2) {
        std::shared_ptr<ViewController> middle = m_stack[m_stack.size() - 2];
        m_stack.erase(m_stack.end() - 2);
        release(*middle);
        if (middle->isViewLoaded()) {
            middle->view()->removeFromSuperview();
        }
        popped.push_back(middle);
    }
    if (std::shared_ptr<ViewController> top = popViewController(animated)) {
        popped.push_back(top);
    }
    return popped;
}

void NavigationController::setNavigationBarHidden(bool hidden)
{
    // Takes effect at the next layout, which moves both bar and content; before the view loads the
    // flag simply waits for the first one.
    m_barHidden = hidden;
    if (m_view) {
        m_view->setNeedsLayout();
    }
}

// This and the three methods after it pass the container's own appearance on to the top screen
// alone. Changes within the stack do not come through here: push and pop call the screens
// directly.
void NavigationController::viewWillAppear(bool animated)
{
    if (ViewController *top = topViewController()) {
        // A screen appears only after it has loaded.
        top->view();
        top->viewWillAppear(animated);
    }
}

void NavigationController::viewDidAppear(bool animated)
{
    if (ViewController *top = topViewController()) {
        top->viewDidAppear(animated);
    }
}

void NavigationController::viewWillDisappear(bool animated)
{
    if (ViewController *top = topViewController()) {
        top->viewWillDisappear(animated);
    }
}

void NavigationController::viewDidDisappear(bool animated)
{
    if (ViewController *top = topViewController()) {
        top->viewDidDisappear(animated);
    }
}

// The top screen decides, here and in the two rotation methods below, so the answer can change
// with each push or pop; an empty stack falls back to a default.
unsigned NavigationController::supportedInterfaceOrientations()
{
    ViewController *top = topViewController();
    return top ? top->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

bool NavigationController::shouldAutorotate()
{
    ViewController *top = topViewController();
    return top ? top->shouldAutorotate() : true;
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(int orientation)
{
    ViewController *top = topViewController();
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation)
               : ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

} // namespace ui
} // namespace host
