// The panel inside a scroll view that holds the scrolled children.
#pragma once

#include "Studio/GUI/Layouts/Layout.h"

namespace tern2d {
namespace ui {

// Larger than the view it scrolls in, yet its children's percent sizes and positions are fractions of
// the visible view: that is what a designer sees while placing them.
class ScrollInnerContainer : public Layout
{
public:
    static ScrollInnerContainer *create();

    // The widget parent's size; its own without one.
    virtual const CCSize &getLayoutSize() override;
};

} // namespace ui
} // namespace tern2d
