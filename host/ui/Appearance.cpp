/*
 * Keeps one look object for each kind of control, made on first use and never freed, and hands out
 * references through which callers read and change it. reset() assigns fresh values into the same
 * objects, so references taken earlier stay valid and see the cleared looks.
 */
#include "ui/Appearance.h"

namespace host {
namespace ui {

namespace {

SegmentedControlAppearance &segmented()
{
    static SegmentedControlAppearance *const appearance = new SegmentedControlAppearance();
    return *appearance;
}

NavigationBarAppearance &bars()
{
    static NavigationBarAppearance *const appearance = new NavigationBarAppearance();
    return *appearance;
}

BarButtonItemAppearance &barItems()
{
    static BarButtonItemAppearance *const appearance = new BarButtonItemAppearance();
    return *appearance;
}

} // namespace

NavigationBarAppearance &Appearance::navigationBar()
{
    return bars();
}

BarButtonItemAppearance &Appearance::barButtonItem()
{
    return barItems();
}

SegmentedControlAppearance &Appearance::segmentedControl()
{
    return segmented();
}

void Appearance::reset()
{
    segmented() = SegmentedControlAppearance();
    bars() = NavigationBarAppearance();
    barItems() = BarButtonItemAppearance();
}

} // namespace ui
} // namespace host
