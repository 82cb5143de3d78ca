// A screen the SDK puts into the game's view rather than presenting it over the window: the store, and the
// own channel's payment selection when the game pays without the store, each on a navigation stack of its
// own whose pages are pushed inside it. The game's view takes clicks and the wheel wherever the person
// points (past the window's launch size too), so the stack's view, the container here, keeps them from it
// while the screen is up (DECISIONS D50), and stands where the window shows the game's view at any height
// and within the width the window shows (DECISIONS D9). Main thread.
#pragma once

#include "ui/NavigationController.h"
#include "ui/View.h"

#include <memory>

namespace vesk {

class OverGameContainer : public host::ui::View
{
public:
    static std::shared_ptr<OverGameContainer> create(const host::ui::Rect &frame);

    bool isKindOfClass(const std::string &className) const override;

    // Also anywhere on the view it was put in, past its own frame: a click there ends here.
    bool pointInside(const host::ui::Point &point) const override;
    // What the screens leave of a touch or a wheel turn ends here instead of reaching the game behind.
    void touchesBegan(const std::vector<host::ui::Touch> &) override {}
    void touchesMoved(const std::vector<host::ui::Touch> &) override {}
    void touchesEnded(const std::vector<host::ui::Touch> &) override {}
    void touchesCancelled(const std::vector<host::ui::Touch> &) override {}
    bool scrollWheel(const host::ui::Point &, float, float) override { return true; }

protected:
    explicit OverGameContainer(const host::ui::Rect &frame);
    // The frame asked for (kept, to be placed again) with the parts of it that lie above and right of what the
    // window shows of the view it is in cut off, so that its top, the screen's header and close, stays in
    // sight.
    host::ui::Rect constrainFrame(const host::ui::Rect &frame) const override;
    // Placed again, and the screen laid out again, as the game's view moves with the window's height
    // (EAGLView::restAt), as the width the window shows changes, or as the container comes onto the window.
    void superviewFrameDidChange() override { placeInSight(); }
    void shownWidthDidChange() override { placeInSight(); }
    void didMoveToWindow() override
    {
        if (window())
            placeInSight();
    }

private:
    void placeInSight();

    mutable host::ui::Rect m_asked;
};

// A navigation controller for `root` whose view is an OverGameContainer of the window's size, clear, with
// the bar in front (shown unless the caller or the root hides it).
std::shared_ptr<host::ui::NavigationController> navigationOverGame(const std::shared_ptr<host::ui::ViewController> &root);

} // namespace vesk
