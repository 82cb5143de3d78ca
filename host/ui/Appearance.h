// The application-wide appearance registry: looks set once that every control of a kind created
// afterwards takes: segmented controls, navigation bars and bar button items. Main thread only; tests reset it.
#pragma once

#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/View.h"

#include <map>
#include <memory>
#include <optional>

namespace host {
namespace ui {

// The control states a look is given for, with the platform's values.
enum ControlState : int
{
    kControlStateNormal = 0,
    kControlStateHighlighted = 1,
    kControlStateSelected = 4,
};

// Text attributes of titles: what is unset keeps the control's own default.
struct TextAttributes
{
    std::optional<Color> textColor;
    std::optional<Color> shadowColor;
    Point shadowOffset;
    // A system font of this size.
    std::optional<float> fontSize;
    bool bold = false;
};

struct SegmentedControlAppearance
{
    // Stretched over each segment in its state.
    std::map<int, std::shared_ptr<Image>> backgroundImages;
    // Drawn between segments (left normal, right selected; one image serves every pair here).
    std::shared_ptr<Image> dividerImage;
    std::map<int, TextAttributes> titleAttributes;
};

// Bars and bar button items made after a look is set take it.
struct NavigationBarAppearance
{
    std::optional<Color> barTintColor;
};

struct BarButtonItemAppearance
{
    std::map<int, TextAttributes> titleAttributes;
};

class Appearance
{
public:
    static SegmentedControlAppearance &segmentedControl();
    static NavigationBarAppearance &navigationBar();
    static BarButtonItemAppearance &barButtonItem();
    // Back to no looks at all.
    static void reset();
};

} // namespace ui
} // namespace host
