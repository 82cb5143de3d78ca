// A screen: a view controller owns one view, made on first use, and presents other screens modally over
// the window, full screen or as a form sheet.
#pragma once

#include "ui/View.h"

#include <functional>
#include <memory>

namespace host {
namespace ui {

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

    PresentationStyle modalPresentationStyle() const { return m_style; }
    void setModalPresentationStyle(PresentationStyle style) { m_style = style; }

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
    ViewController() = default;
    // Makes the view: a white view the size of the window, by default.
    virtual std::shared_ptr<View> loadView();
    virtual void viewDidLoad() {}

private:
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
    std::shared_ptr<ViewController> m_presented;
    ViewController *m_presenting = nullptr;
    // The dimmed backdrop behind a form sheet.
    std::shared_ptr<View> m_backdrop;
};

} // namespace ui
} // namespace host
