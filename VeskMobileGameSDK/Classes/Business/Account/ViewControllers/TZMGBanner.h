// What the overlay and the welcome banner share: the turn that follows the status bar, the picture
// stretched from its middle, the one-line top banner with its two layouts, and the observation of the
// status-bar orientation; and the notice views' buttons that call their view back. Main thread.
#pragma once

#include "CustomUI/TZMGViewFactories.h"

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace vesk {

// Identity for portrait, a half turn upside down, -90° for landscape left and +90° for landscape right
// (orientations numbered as Screen::statusBarOrientation numbers them).
host::ui::Transform transformForStatusBarOrientation(int orientation);
// Portrait or portrait upside down; every other orientation counts as landscape.
bool isPortraitOrientation(int orientation);
// Sets the view's turn for the status bar's orientation now; true when that orientation is a portrait
// one (the caller then lays out for portrait, otherwise for landscape).
bool turnWithStatusBar(host::ui::View &view);
// The main screen's width in points.
float screenPointWidth();

// The bundle picture of that name, stretchable from its middle (caps of half its size in points,
// rounded down); null when the bundle has no such picture.
std::shared_ptr<host::ui::Image> imageStretchedFromMiddle(const std::string &name);

// The top banner of a view laid over the window: the picture on an image view (0, 0, owner width - 20,
// 39) centred at (screen width / 2, 40), holding one white line of `first` directly followed by
// `second`, cut in its middle when too long. Not yet added to the owner.
std::shared_ptr<host::ui::ImageView> makeTopBanner(const host::ui::View &owner, const std::string &imageName,
                                                   const std::string &first, const std::string &second);
// Its portrait place (10, 20, owner width - 20, 39), and its landscape one: 304 x 39 (owner width - 200
// on a pad) centred at (screen width / 2, 170).
void placeTopBanner(host::ui::View &banner, const host::ui::View &owner, bool portrait);

// A tap on `button` calls `action` on `view` while the view lives (the button does not keep it).
template <class V>
void callOnTap(host::ui::Button &button, const std::shared_ptr<V> &view, void (V::*action)())
{
    TZMGButtonFactory::addTargetAction(button, view, [action](const Object &target, const Object &) {
        (static_cast<V *>(target.get())->*action)();
    });
}

// One view's observation of UIApplicationDidChangeStatusBarOrientationNotification: at most one
// registration, ended by stop() or when the observer goes.
class OrientationObserver
{
public:
    OrientationObserver() = default;
    OrientationObserver(const OrientationObserver &) = delete;
    OrientationObserver &operator=(const OrientationObserver &) = delete;
    ~OrientationObserver() { stop(); }

    // Keeps the first handler while observing.
    void observe(std::function<void()> handler);
    // Calls `handler` with the view for each change while the view lives; a view that has gone hears
    // nothing.
    template <class V>
    void observe(const std::shared_ptr<V> &view, void (V::*handler)())
    {
        const std::weak_ptr<V> weak = view;
        observe([weak, handler] {
            if (const std::shared_ptr<V> alive = weak.lock()) {
                ((*alive).*handler)();
            }
        });
    }
    void stop();
    bool isObserving() const { return m_id != 0; }

private:
    int m_id = 0;
};

} // namespace vesk
