/*
 * Shows a content view in a rounded white panel added straight to the window of the anchoring
 * view. presentFromRect turns the anchor into window coordinates and creates the panel if there is
 * none; place() then sets the frames of panel and content, and runs again when the size changes.
 * m_panel doubles as the visible flag.
 */
#include "ui/PopoverController.h"

#include "ui/Window.h"

namespace host {
namespace ui {

PopoverController::PopoverController(std::weak_ptr<ViewController> content) : m_content(std::move(content)) {}

// The window holds the panel too, so it would stay on screen after its controller if not taken out
// here.
PopoverController::~PopoverController()
{
    if (m_panel)
        m_panel->removeFromSuperview();
}

void PopoverController::setContentSize(const Point &size)
{
    m_contentSize = size;
    if (m_panel)
        place();
}

// Needs m_panel. For an anchor at y 300, 40 high, and a content 200 high, the panel's top is 340
// with the up bit set (kArrowAny has it) or no direction given, else 100.
void PopoverController::place()
{
    const Rect &a = m_anchorInWindow;
    const float y = (m_arrows & kArrowUp) || m_arrows == 0 ? a.y + a.height : a.y - m_contentSize.y;
    m_panel->setFrame(Rect{a.x, y, m_contentSize.x, m_contentSize.y});
    if (std::shared_ptr<ViewController> content = m_content.lock())
        content->view()->setFrame(Rect{0, 0, m_contentSize.x, m_contentSize.y});
}

bool PopoverController::presentFromRect(const Rect &rect, View &view, unsigned arrowDirections, bool animated)
{
    Window *window = view.window();
    if (!window)
        return false;
    m_anchor = rect;
    m_arrows = arrowDirections;
    const Point origin = view.convertToWindow(Point{rect.x, rect.y});
    m_anchorInWindow = Rect{origin.x, origin.y, rect.width, rect.height};
    if (!m_panel) {
        m_panel = View::create();
        m_panel->setBackgroundColor(Color::white());
        m_panel->setCornerRadius(6);
        m_panel->setClipsToBounds(true);
        if (std::shared_ptr<ViewController> content = m_content.lock())
            m_panel->addSubview(content->view());
        window->addSubview(m_panel);
        if (animated) {
            m_panel->setAlpha(0);
            // Held by value, so the fade outlives the controller.
            const std::shared_ptr<View> panel = m_panel;
            View::animate(0.2, [panel] { panel->setAlpha(1); });
        }
    }
    place();
    return true;
}

void PopoverController::dismissPopover(bool animated)
{
    if (!m_panel)
        return;
    // Emptied before the fade: isPopoverVisible() turns false at once, and presenting during the
    // fade builds a new panel.
    const std::shared_ptr<View> panel = std::move(m_panel);
    m_panel.reset();
    if (!animated) {
        panel->removeFromSuperview();
        return;
    }
    View::animate(0.2, [panel] { panel->setAlpha(0); }, [panel](bool) { panel->removeFromSuperview(); });
}

} // namespace ui
} // namespace host
