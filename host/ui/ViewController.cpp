/*
 * Keeps a screen's view, its children and the screens it presents in step with the window's view
 * tree. A controller loads its view on first request and ties itself to it in didLoad, so that
 * layout passes and the responder walk lead back to the controller. Ownership runs downward:
 * children and the presented screen are held by shared pointers, while m_parent and m_presenting
 * are plain back pointers cleared whenever a link is cut. Presenting and dismissing follow that
 * chain, put views straight into the main window, and leave the final step of a slide to the
 * animation's completion.
 */
#include "ui/ViewController.h"

#include "device/DeviceProfile.h"
#include "ui/Window.h"

#include <algorithm>
#include <cstdio>

namespace host {
namespace ui {

std::shared_ptr<ViewController> ViewController::create()
{
    return std::shared_ptr<ViewController>(new ViewController());
}

void NavigationItem::setTitle(const std::string &title)
{
    m_title = title;
    changed();
}

// Like the other setters here it reports without comparing, so setting the same value again still
// runs the handler.
void NavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBackButton = hides;
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    m_left = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    m_right = std::move(item);
    changed();
}

void NavigationItem::changed()
{
    if (m_changed) {
        // Runs a copy, so a handler that replaces or clears m_changed does not destroy the
        // function it is running in.
        const auto handler = m_changed;
        handler();
    }
}

ViewController::ViewController() = default;

// Children and the presented screen may outlive this controller when someone else holds them, so
// their plain back pointers are cleared before they dangle.
ViewController::~ViewController()
{
    if (m_presented) {
        m_presented->m_presenting = nullptr;
    }
    for (const auto &child : m_children) {
        child->m_parent = nullptr;
    }
}

// Links the controllers only; the child's view has to be put into a superview separately. A child
// has one parent at a time, so it leaves its old one first, and adding it again to the same parent
// changes nothing.
void ViewController::addChildViewController(const std::shared_ptr<ViewController> &child)
{
    if (!child || child.get() == this || child->m_parent == this) {
        return;
    }
    child->removeFromParentViewController();
    child->m_parent = this;
    m_children.push_back(child);
}

void ViewController::removeFromParentViewController()
{
    ViewController *parent = m_parent;
    if (!parent) {
        return;
    }
    m_parent = nullptr;
    // The parent's reference may be the last one: keep this controller alive until the call returns.
    std::shared_ptr<ViewController> self = weak_from_this().lock();
    auto &siblings = parent->m_children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [this](const std::shared_ptr<ViewController> &held) { return held.get() == this; }),
                   siblings.end());
}

// Swaps two children's views inside whatever superview holds the outgoing one. The incoming view
// goes in front and keeps its own frame. The swap is complete on return: `duration` only goes into
// the recorded transition, and a style other than the two tested records none.
bool ViewController::transitionFromViewController(const std::shared_ptr<ViewController> &from,
                                                  const std::shared_ptr<ViewController> &to, double duration,
                                                  TransitionStyle style)
{
    if (!from || !to || from->m_parent != this || to->m_parent != this) {
        std::fprintf(stderr, "host: transitionFromViewController refused: both must be children of this screen\n");
        return false;
    }
    View *container = from->view()->superview();
    if (!container) {
        std::fprintf(stderr, "host: transitionFromViewController refused: the outgoing view is in no superview\n");
        return false;
    }
    // The children hear that they appear and disappear, as a screen presented or pushed does: a screen
    // that loads its rows as it appears (the payment selection) would otherwise show none. Both are held
    // here, as a handler may drop the reference the caller passed.
    const std::shared_ptr<ViewController> keepFrom = from;
    const std::shared_ptr<ViewController> keepTo = to;
    std::shared_ptr<View> incoming = to->view();
    from->viewWillDisappear(true);
    to->viewWillAppear(true);
    container->addSubview(incoming);
    from->view()->removeFromSuperview();
    if (style == TransitionStyle::CrossDissolve) {
        incoming->addTransition(Transition{"fade", "", duration});
    } else if (style == TransitionStyle::FlipHorizontal) {
        incoming->addTransition(Transition{"flipFromLeft", "", duration});
    }
    // In place at once, as a recorded transition of a presentation is.
    from->viewDidDisappear(true);
    to->viewDidAppear(true);
    return true;
}

std::shared_ptr<View> ViewController::loadView()
{
    const Rect &bounds = Window::main().frame();
    std::shared_ptr<View> view = View::create(Rect{0, 0, bounds.width, bounds.height});
    view->setBackgroundColor(Color::white());
    return view;
}

// Loads on first use. An override of loadView that returns null falls back to the plain white
// view, called by its qualified name to bypass the override. m_view is filled before didLoad runs,
// so viewDidLoad can call view() without loading again.
std::shared_ptr<View> ViewController::view()
{
    if (!m_view) {
        m_view = loadView();
        if (!m_view) {
            m_view = ViewController::loadView();
        }
        didLoad();
    }
    return m_view;
}

// A view set before any was loaded takes the place of loadView and goes through didLoad. Setting
// null empties the slot, and the next view() loads again.
void ViewController::setView(const std::shared_ptr<View> &view)
{
    const bool first = !m_view;
    m_view = view;
    if (first && m_view) {
        didLoad();
    }
}

void ViewController::didLoad()
{
    // The controller owns the view and the view owns this handler, so a shared pointer in it would
    // keep both alive forever. A shared pointer must already own the controller here, which rules
    // out loading the view in a constructor, where the weak pointer would be empty.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_view->setOwnerController(weak);
    m_view->setWillLayoutHandler([weak] {
        if (std::shared_ptr<ViewController> self = weak.lock()) {
            self->viewWillLayoutSubviews();
        }
    });
    viewDidLoad();
    if (m_didLoad) {
        const auto handler = m_didLoad;
        handler(*this);
    }
}

// A form sheet on a pad is centred and at most 540 x 620: in a 768 x 1024 window it stands at
// (114, 202). A window narrower than 540 gives the sheet its full width with x at 0. Every other
// case fills the window.
Rect ViewController::presentedFrame() const
{
    const Rect &bounds = Window::main().frame();
    if (m_style == PresentationStyle::FormSheet && DeviceProfile::current().idiom == DeviceIdiom::Pad) {
        const float w = std::min(540.0f, bounds.width);
        const float h = std::min(620.0f, bounds.height);
        return Rect{(bounds.width - w) / 2, (bounds.height - h) / 2, w, h};
    }
    return Rect{0, 0, bounds.width, bounds.height};
}

bool ViewController::presentViewController(const std::shared_ptr<ViewController> &controller, bool animated,
                                           std::function<void()> completion)
{
    if (!controller || controller.get() == this) {
        std::fprintf(stderr, "host: presentViewController refused: nothing to present\n");
        return false;
    }
    if (m_presented) {
        std::fprintf(stderr, "host: presentViewController refused: this screen already presents another\n");
        return false;
    }
    // A controller belongs to one chain at a time, as it has room for a single m_presenting.
    if (controller->m_presenting || controller->isPresentedOrPresenting()) {
        std::fprintf(stderr, "host: presentViewController refused: that screen is already presented\n");
        return false;
    }
    // Linked before any of the controller's handlers run, so an attempt to present from
    // viewDidLoad or viewWillAppear already meets the refusals above.
    m_presented = controller;
    controller->m_presenting = this;

    Window &window = Window::main();
    const Rect target = controller->presentedFrame();
    if (controller->m_style == PresentationStyle::FormSheet && DeviceProfile::current().idiom == DeviceIdiom::Pad) {
        const Rect &bounds = window.frame();
        // Added before the sheet's view, so it dims the window behind the sheet and not the sheet
        // itself.
        controller->m_backdrop = View::create(Rect{0, 0, bounds.width, bounds.height});
        controller->m_backdrop->setBackgroundColor(Color{0, 0, 0, 0.4f});
        window.addSubview(controller->m_backdrop);
    }
    std::shared_ptr<View> view = controller->view();
    controller->viewWillAppear(animated);
    window.addSubview(view);
    if (animated && controller->m_transitionStyle != TransitionStyle::CoverVertical) {
        view->setFrame(target);
        const bool flip = controller->m_transitionStyle == TransitionStyle::FlipHorizontal;
        view->addTransition(Transition{flip ? "flipFromLeft" : "fade", "", kTransitionDuration});
    }
    // Without a slide the screen is in place now, so viewDidAppear and `completion` run before
    // this call returns, even while a recorded fade or flip still counts as running.
    if (!animated || controller->m_transitionStyle != TransitionStyle::CoverVertical) {
        view->setFrame(target);
        controller->viewDidAppear(animated);
        if (completion) {
            completion();
        }
        return true;
    }
    // Slides up from below the window.
    view->setFrame(Rect{target.x, window.frame().height, target.width, target.height});
    // The change block runs inside animate, so it may capture by reference. The completion runs
    // after this function has returned and therefore holds its own copies, which also keep the
    // controller alive.
    View::animate(kTransitionDuration, [&] { view->setFrame(target); },
                  [controller, animated, completion](bool) {
                      controller->viewDidAppear(animated);
                      if (completion) {
                          completion();
                      }
                  });
    return true;
}

// Takes down the whole chain above this controller, topmost screen first. It reads m_view
// directly, as view() would load one just to remove it. The back pointer is cleared before the
// reset, which may release the controller.
void ViewController::removePresented()
{
    if (!m_presented) {
        return;
    }
    m_presented->removePresented();
    if (m_presented->m_view) {
        m_presented->m_view->removeFromSuperview();
    }
    if (m_presented->m_backdrop) {
        m_presented->m_backdrop->removeFromSuperview();
        m_presented->m_backdrop.reset();
    }
    m_presented->m_presenting = nullptr;
    m_presented.reset();
}

// Dismisses what this controller presents, or, when it presents nothing, asks its presenter to
// dismiss it. If A presents B and B presents C, the call on C or on B removes C, and the call on A
// removes both, with the disappear calls going to B alone. With neither link it returns false and
// `completion` is not run.
bool ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    if (!m_presented) {
        if (m_presenting) {
            return m_presenting->dismissViewController(animated, std::move(completion));
        }
        return false;
    }
    // Held past removePresented, which may drop the last other reference, so that viewDidDisappear
    // still has its controller.
    std::shared_ptr<ViewController> leaving = m_presented;
    leaving->viewWillDisappear(animated);
    if (!animated) {
        removePresented();
        leaving->viewDidDisappear(animated);
        if (completion) {
            completion();
        }
        return true;
    }
    // Slides down out of the window, then leaves it. The chain is kept until then, so that presenting
    // again in between is refused as it would be while the sheet is still on screen.
    std::shared_ptr<ViewController> self = weak_from_this().lock();
    std::shared_ptr<View> view = m_presented->view();
    // Starts from the frame the view has now and changes only y, so a sheet that was moved leaves
    // straight down from its place.
    const Rect from = view->frame();
    const float bottom = Window::main().frame().height;
    View::animate(kTransitionDuration, [&] { view->setFrame(Rect{from.x, bottom, from.width, from.height}); },
                  [self, leaving, animated, completion](bool) {
                      self->removePresented();
                      leaving->viewDidDisappear(animated);
                      if (completion) {
                          completion();
                      }
                  });
    return true;
}

} // namespace ui
} // namespace host

namespace host {
namespace ui {

bool ViewController::isRootOfWindow() const
{
    return Window::main().rootViewController() == this;
}

// The walk begins with this view itself. An owner that has been released does not end it: the
// search goes on to the superviews.
std::shared_ptr<ViewController> View::owningViewController() const
{
    for (const View *view = this; view; view = view->superview()) {
        if (std::shared_ptr<ViewController> controller = view->m_ownerController.lock()) {
            return controller;
        }
    }
    return nullptr;
}

} // namespace ui
} // namespace host
