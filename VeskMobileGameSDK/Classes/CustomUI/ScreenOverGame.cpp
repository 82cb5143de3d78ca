#include "CustomUI/ScreenOverGame.h"

#include "ui/Window.h"

#include <algorithm>
#include <limits>

using host::ui::Point;
using host::ui::Rect;
using host::ui::View;

namespace vesk {

namespace {

// How far down `host`'s own coordinates the window's top edge lies: 0 where the window shows the host's
// top, more where the host rests above the window (the game's view launched taller than the window is now).
float hiddenTopOf(const View &host)
{
    if (!host.window())
        return 0;
    return std::max(0.0f, host.convertFromWindow(Point{0, 0}).y);
}

// How far across `host`'s own coordinates the window shows: its right edge where the surface is narrower than
// the window's launch width, none past the frame where the window shows more.
float shownRightOf(const View &host)
{
    const host::ui::Window *window = host.window();
    if (!window)
        return std::numeric_limits<float>::infinity();
    return host.convertFromWindow(Point{window->shownWidth(), 0}).x;
}

} // namespace

std::shared_ptr<OverGameContainer> OverGameContainer::create(const Rect &frame)
{
    return std::shared_ptr<OverGameContainer>(new OverGameContainer(frame));
}

OverGameContainer::OverGameContainer(const Rect &frame) : View(frame), m_asked(frame) {}

bool OverGameContainer::isKindOfClass(const std::string &className) const
{
    return className == "OverGameContainer" || View::isKindOfClass(className);
}

bool OverGameContainer::pointInside(const Point &point) const
{
    if (View::pointInside(point))
        return true;
    // The host's plain bounds: a window's own answer asks its views, this one among them.
    const View *host = superview();
    return host && host->View::pointInside(convertToSuperview(point));
}

Rect OverGameContainer::constrainFrame(const Rect &frame) const
{
    m_asked = frame;
    const View *host = superview();
    const float top = std::max(frame.y, host ? hiddenTopOf(*host) : 0.0f);
    const float right = std::min(frame.x + frame.width, host ? shownRightOf(*host) : frame.x + frame.width);
    return Rect{frame.x, top, std::max(0.0f, right - frame.x), std::max(0.0f, frame.y + frame.height - top)};
}

void OverGameContainer::placeInSight()
{
    const Rect before = frame();
    setFrame(m_asked);
    const Rect &after = frame();
    if (after.y == before.y && after.height == before.height && after.x == before.x && after.width == before.width)
        return;
    // The navigation controller places its bar and top page at its view's layout, and each page its parts at
    // its own; laid out now, so that a click right after the move finds them where they are drawn.
    setNeedsLayout();
    for (const std::shared_ptr<View> &part : subviews())
        part->setNeedsLayout();
    layoutIfNeeded();
}

std::shared_ptr<host::ui::NavigationController> navigationOverGame(const std::shared_ptr<host::ui::ViewController> &root)
{
    auto navigation = host::ui::NavigationController::create(root);
    // In place of the controller's own view, and as that one: the window's size, clear, its bar in front.
    const Rect &bounds = host::ui::Window::main().frame();
    auto container = OverGameContainer::create(Rect{0, 0, bounds.width, bounds.height});
    container->setBackgroundColor(host::ui::Color::clear());
    container->addSubview(navigation->navigationBar().shared_from_this());
    navigation->setView(container);
    return navigation;
}

} // namespace vesk
