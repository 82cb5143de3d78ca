/*
 * Holds the geometry shared by views laid over the window and the bookkeeping of one notification
 * registration. A caller turns its view with turnWithStatusBar() and passes the returned portrait
 * flag to placeTopBanner(), so that the turn and the layout rest on the same orientation.
 * makeTopBanner() builds the banner once with its label inside; later orientation changes only
 * move the banner's frame. OrientationObserver tells the caller when to repeat those steps.
 */
#include "Business/Account/ViewControllers/TZMGBanner.h"

#include "Common/TZMGResources.h"

#include "device/DeviceProfile.h"
#include "dispatch/NotificationCenter.h"
#include "ui/Screen.h"

#include <cmath>

using host::ui::Rect;

namespace vesk {

namespace {

const float kPi = 3.14159265358979323846f;

} // namespace

host::ui::Transform transformForStatusBarOrientation(int orientation)
{
    // The number is cast without a check; portrait and values that match no case end in the
    // default, an unturned view.
    switch (static_cast<host::InterfaceOrientation>(orientation)) {
    case host::InterfaceOrientation::PortraitUpsideDown:
        return host::ui::Transform::rotation(kPi);
    case host::InterfaceOrientation::LandscapeLeft:
        return host::ui::Transform::rotation(-kPi / 2);
    case host::InterfaceOrientation::LandscapeRight:
        return host::ui::Transform::rotation(kPi / 2);
    default:
        return host::ui::Transform();
    }
}

bool isPortraitOrientation(int orientation)
{
    return orientation == static_cast<int>(host::InterfaceOrientation::Portrait) ||
           orientation == static_cast<int>(host::InterfaceOrientation::PortraitUpsideDown);
}

bool turnWithStatusBar(host::ui::View &view)
{
    // Read once and used twice, so the transform and the returned flag cannot disagree.
    const int orientation = host::ui::Screen::statusBarOrientation();
    view.setTransform(transformForStatusBarOrientation(orientation));
    return isPortraitOrientation(orientation);
}

float screenPointWidth()
{
    return host::DeviceProfile::current().pointWidth();
}

std::shared_ptr<host::ui::Image> imageStretchedFromMiddle(const std::string &name)
{
    std::shared_ptr<host::ui::Image> image = imageNamedFromTZMGBundle(name);
    if (!image) {
        return nullptr;
    }
    // The caps are whole points: a picture 39 points high gives 19.5, cut to 19.
    return image->stretchableImage(static_cast<int>(std::floor(image->pointWidth() / 2)),
                                   static_cast<int>(std::floor(image->pointHeight() / 2)));
}

std::shared_ptr<host::ui::ImageView> makeTopBanner(const host::ui::View &owner, const std::string &imageName,
                                                   const std::string &first, const std::string &second)
{
    // With owner and screen both 320 wide, width is 300, x is 160 - 150 = 10 and y is 40 - 19.5 =
    // 20.5, which centres the banner on (160, 40).
    const float width = owner.frame().width - 20;
    auto banner = host::ui::ImageView::create(Rect{screenPointWidth() / 2 - width / 2, 40 - 39.0f / 2, width, 39});
    banner->setImage(imageStretchedFromMiddle(imageName));
    // The line's left edge counts the banner's own x once more: it sits 40 points further in.
    auto label = host::ui::Label::create(first + second,
                                         Rect{banner->frame().x + 40, owner.frame().y, banner->frame().width - 80, 39});
    label->setFont(std::string(), 12);
    label->setTextColor(host::ui::Color::white());
    label->setAlignment(host::ui::Label::Alignment::Center);
    label->setLineBreakMode(host::ui::Label::LineBreakMode::TruncatingMiddle);
    label->setBackgroundColor(host::ui::Color::clear());
    // The label's frame counts from the banner's corner: for a banner at x 10 and 300 wide it
    // starts at 50 and is 220 wide, ending 30 points before the right edge.
    banner->addSubview(label);
    return banner;
}

void placeTopBanner(host::ui::View &banner, const host::ui::View &owner, bool portrait)
{
    const float ownerWidth = owner.frame().width;
    if (portrait) {
        banner.setFrame(Rect{10, 20, ownerWidth - 20, 39});
        return;
    }
    const bool pad = host::DeviceProfile::current().idiom == host::DeviceIdiom::Pad;
    // On a phone screen 480 wide, x is 240 - 152 = 88 and y is 170 - 19.5 = 150.5. On a pad an
    // owner 1024 wide gives a banner of 824.
    const float width = pad ? ownerWidth - 200 : 304;
    banner.setFrame(Rect{screenPointWidth() / 2 - width / 2, 170 - 39.0f / 2, width, 39});
}

void OrientationObserver::observe(std::function<void()> handler)
{
    // An id of 0 means no registration. A second call is ignored, so changing the handler takes a
    // stop() first; an empty handler is not registered at all.
    if (m_id != 0 || !handler) {
        return;
    }
    m_id = host::NotificationCenter::defaultCenter().addObserver(
        host::UIApplicationDidChangeStatusBarOrientationNotification, std::move(handler));
}

void OrientationObserver::stop()
{
    if (m_id != 0) {
        host::NotificationCenter::defaultCenter().removeObserver(m_id);
        // Resetting the id makes a repeated stop() do nothing, so the destructor may follow an
        // explicit one, and lets observe() register again.
        m_id = 0;
    }
}

} // namespace vesk
