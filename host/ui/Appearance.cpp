#include "ui/Appearance.h"

namespace host {
namespace ui {

namespace {

SegmentedControlAppearance &segmented()
{
    static SegmentedControlAppearance *const appearance = new SegmentedControlAppearance();
    return *appearance;
}

} // namespace

SegmentedControlAppearance &Appearance::segmentedControl()
{
    return segmented();
}

void Appearance::reset()
{
    segmented() = SegmentedControlAppearance();
}

} // namespace ui
} // namespace host
