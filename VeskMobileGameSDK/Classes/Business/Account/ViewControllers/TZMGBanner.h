// What the overlay and the welcome banner share: the turn that follows the status bar, the picture
// stretched from its middle, the one-line top banner with its two layouts, and the observation of the
// status-bar orientation. Main thread.
#pragma once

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
    void stop();
    bool isObserving() const { return m_id != 0; }

private:
    int m_id = 0;
};

} // namespace vesk
