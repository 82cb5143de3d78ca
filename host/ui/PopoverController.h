// A floating panel that shows a view controller's view next to a rectangle of another view, on top of
// everything in the window. This layer draws no arrow: the permitted direction is kept, and an upward
// arrow places the panel just below the rectangle (other directions just above it). Main thread only.
#pragma once

#include "ui/ViewController.h"

#include <memory>

namespace host {
namespace ui {

class PopoverController
{
public:
    static constexpr unsigned kArrowUp = 1, kArrowDown = 2, kArrowLeft = 4, kArrowRight = 8, kArrowAny = 15;

    // The content is held weakly: it usually owns its popover.
    explicit PopoverController(std::weak_ptr<ViewController> content);
    ~PopoverController();
    PopoverController(const PopoverController &) = delete;
    PopoverController &operator=(const PopoverController &) = delete;

    std::shared_ptr<ViewController> contentViewController() const { return m_content.lock(); }
    const Point &contentSize() const { return m_contentSize; }
    // Resizes a panel that shows at once.
    void setContentSize(const Point &size);

    bool isPopoverVisible() const { return m_panel != nullptr; }
    // Shows the panel anchored at `rect` (in `view`'s coordinates); false, and nothing shown, when
    // `view` is in no window. Presenting again while visible moves the panel.
    bool presentFromRect(const Rect &rect, View &view, unsigned arrowDirections, bool animated);
    void dismissPopover(bool animated);

    // The last presentation's anchor (in the anchoring view's coordinates) and arrow directions.
    const Rect &anchorRect() const { return m_anchor; }
    unsigned arrowDirections() const { return m_arrows; }
    // The panel while it shows.
    const std::shared_ptr<View> &panel() const { return m_panel; }

private:
    void place();

    std::weak_ptr<ViewController> m_content;
    Point m_contentSize{0, 0};
    std::shared_ptr<View> m_panel;
    Rect m_anchor;
    Rect m_anchorInWindow;
    unsigned m_arrows = 0;
};

} // namespace ui
} // namespace host
