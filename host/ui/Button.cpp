/*
 * Turns touches into taps and draws the look of the current state. Touches set the highlight, and
 * one that ends inside the button calls tap(), which runs the actions in the order they were
 * added. The setters here store a look and ask for a redraw; draw() then picks colours and images
 * for currentState(), falling back to the normal ones. sizeThatFits() and draw() build the title's
 * text style with the same helper, so both measure the same text.
 */
#include "ui/Button.h"

#include "text/TextDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace host {
namespace ui {

std::shared_ptr<Button> Button::create(const std::string &title, const Rect &frame)
{
    return std::shared_ptr<Button>(new Button(title, frame));
}

bool Button::isKindOfClass(const std::string &className) const
{
    return className == "Button" || View::isKindOfClass(className);
}

void Button::touchesBegan(const std::vector<Touch> &)
{
    setHighlighted(m_enabled);
}

// Follows the first touch only: sliding off the button drops the highlight and sliding back
// restores it. Locations come in window coordinates, so they are converted before the test.
void Button::touchesMoved(const std::vector<Touch> &touches)
{
    if (!touches.empty()) {
        setHighlighted(m_enabled && pointInside(convertFromWindow(touches.front().location)));
    }
}

void Button::touchesCancelled(const std::vector<Touch> &)
{
    setHighlighted(false);
}

void Button::touchesEnded(const std::vector<Touch> &touches)
{
    setHighlighted(false);
    // One touch ending inside is enough, and the return keeps several fingers lifted together from
    // tapping more than once.
    for (const Touch &touch : touches) {
        if (pointInside(convertFromWindow(touch.location))) {
            tap();
            return;
        }
    }
}

bool Button::tap()
{
    if (isHidden() || !m_enabled || m_actions.empty()) {
        return false;
    }
    // An action may remove the button (an alert dismissing itself): keep it alive until they return.
    const std::shared_ptr<View> keep = shared_from_this();
    // Copied because an action may call setAction() or removeAllActions(), which would change the
    // vector under the loop. The actions present when the tap began all run.
    const std::vector<std::function<void()>> actions = m_actions;
    for (const std::function<void()> &action : actions) {
        action();
    }
    return true;
}

void Button::setAction(std::function<void()> action)
{
    // Clearing first means a null action leaves the list empty, and tap() then returns false.
    m_actions.clear();
    addAction(std::move(action));
}

void Button::addAction(std::function<void()> action)
{
    if (action) {
        m_actions.push_back(std::move(action));
    }
}

} // namespace ui
} // namespace host

namespace host {
namespace ui {

void Button::setTitle(const std::string &title)
{
    m_title = title;
    setNeedsDisplay();
}

void Button::setEnabled(bool enabled)
{
    if (enabled != m_enabled) {
        m_enabled = enabled;
        // Disabling drops the highlight; enabling again does not bring it back.
        m_highlighted = m_highlighted && enabled;
        setNeedsDisplay();
    }
}

void Button::setHighlighted(bool highlighted)
{
    if (highlighted != m_highlighted) {
        m_highlighted = highlighted;
        setNeedsDisplay();
    }
}

void Button::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        setNeedsDisplay();
    }
}

void Button::setTitleColor(const Color &color, State state)
{
    m_titleColors[index(state)] = color;
    // The flag is needed because a Color has no unset value: the default one is opaque black.
    m_titleColorSet[index(state)] = true;
    setNeedsDisplay();
}

void Button::setTitleFont(float size, bool bold)
{
    m_titleSize = size;
    m_titleBold = bold;
    setNeedsDisplay();
}

void Button::setImage(std::shared_ptr<Image> image, State state)
{
    // Null takes the state's own image away, and draw() goes back to the normal one.
    m_images[index(state)] = std::move(image);
    setNeedsDisplay();
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, State state)
{
    m_backgrounds[index(state)] = std::move(image);
    setNeedsDisplay();
}

void Button::setTitleEdgeInsets(const EdgeInsets &insets)
{
    m_titleInsets = insets;
    setNeedsDisplay();
}

void Button::setImageEdgeInsets(const EdgeInsets &insets)
{
    m_imageInsets = insets;
    setNeedsDisplay();
}

void Button::setShowsTouchWhenHighlighted(bool glow)
{
    m_glow = glow;
    setNeedsDisplay();
}

// Highlighted wins over selected, so a selected button shows its highlighted look while pressed.
// Disabled is not a state here; draw() greys the title on its own.
Button::State Button::currentState() const
{
    if (m_highlighted) {
        return State::Highlighted;
    }
    return m_selected ? State::Selected : State::Normal;
}

Color Button::titleColor(State state) const
{
    return m_titleColorSet[index(state)] ? m_titleColors[index(state)] : m_titleColors[0];
}

namespace {

text::TextStyle titleStyle(float size, bool bold)
{
    text::TextStyle style;
    style.size = size;
    style.bold = bold;
    return style;
}

} // namespace

Point Button::sizeThatFits() const
{
    double tw = 0;
    double th = 0;
    if (!m_title.empty()) {
        text::measureText(m_title, titleStyle(m_titleSize, m_titleBold), &tw, &th);
    }
    // Only the normal images count, and no insets. A title 60.2 wide beside an image 20 wide gives
    // 80.2, rounded up to 81; a background 120 wide makes it 120.
    const std::shared_ptr<Image> &image = m_images[0];
    const double iw = image ? image->pointWidth() : 0;
    const double ih = image ? image->pointHeight() : 0;
    double w = tw + iw;
    double h = std::max(th, ih);
    if (const std::shared_ptr<Image> &background = m_backgrounds[0]) {
        w = std::max<double>(w, background->pointWidth());
        h = std::max<double>(h, background->pointHeight());
    }
    return Point{static_cast<float>(std::ceil(w)), static_cast<float>(std::ceil(h))};
}

void Button::sizeToFit()
{
    const Point size = sizeThatFits();
    setFrame(Rect{frame().x, frame().y, size.x, size.y});
}

void Button::setContentHorizontalAlignment(ContentAlignment alignment)
{
    m_contentAlignment = alignment;
    setNeedsDisplay();
}

void Button::setContentEdgeInsets(const EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsDisplay();
}

void Button::draw(cairo_t *cr, float width, float height)
{
    const State state = currentState();
    const std::shared_ptr<Image> &background = m_backgrounds[index(state)] ? m_backgrounds[index(state)] : m_backgrounds[0];
    const std::shared_ptr<Image> &image = m_images[index(state)] ? m_images[index(state)] : m_images[0];
    if (m_highlighted && !m_backgrounds[index(State::Highlighted)]) {
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
        cairo_fill(cr);
    }
    if (background) {
        background->draw(cr, 0, 0, width, height);
    }
    text::TextStyle style = titleStyle(m_titleSize, m_titleBold);
    // An off-centre alignment or any of these insets switches to placing image and title side by
    // side, the only case that needs the title measured.
    const bool insets = m_titleInsets.left != 0 || m_titleInsets.right != 0 || m_titleInsets.top != 0 ||
                        m_titleInsets.bottom != 0 || m_imageInsets.left != 0 || m_imageInsets.right != 0 ||
                        m_imageInsets.top != 0 || m_imageInsets.bottom != 0 || m_contentInsets.left != 0 ||
                        m_contentInsets.right != 0 || m_contentAlignment != ContentAlignment::Center;
    const double iw = image ? image->pointWidth() : 0;
    const double ih = image ? image->pointHeight() : 0;
    // Without insets the image stands centred behind the title; with them the two stand side by side.
    double tw = 0;
    if (insets && !m_title.empty()) {
        text::measureText(m_title, style, &tw, nullptr);
    }
    // Image and title are placed as one group. With width 100, image 20, title 40 and a left
    // content inset of 10, the centred group starts at (100 - 20 - 40) / 2 + 5 = 25 and its title
    // at 45; aligned left the group starts at 10, aligned right at 40.
    double groupX = (width - iw - tw) / 2 + (m_contentInsets.left - m_contentInsets.right) / 2;
    if (m_contentAlignment == ContentAlignment::Left) {
        groupX = m_contentInsets.left;
    } else if (m_contentAlignment == ContentAlignment::Right) {
        groupX = width - m_contentInsets.right - iw - tw;
    }
    if (image) {
        double x = insets ? groupX : (width - iw) / 2;
        double y = (height - ih) / 2;
        // Half the difference of the insets, as for something centred between them: a left inset
        // of 10 alone moves the image by 5.
        x += (m_imageInsets.left - m_imageInsets.right) / 2;
        y += (m_imageInsets.top - m_imageInsets.bottom) / 2;
        image->draw(cr, x, y, iw, ih);
        if (m_highlighted && m_darkenImages) {
            cairo_rectangle(cr, x, y, iw, ih);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_fill(cr);
        }
    }
    if (m_highlighted && m_glow) {
        cairo_arc(cr, width / 2, height / 2, std::min(width, height) / 2, 0, 2 * 3.14159265358979);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
        cairo_fill(cr);
    }
    // Disabled looks grey; highlighted dims the tint unless the state has its own colour.
    const bool ownColour = m_titleColorSet[index(state)] && state != State::Normal;
    const Color c = !m_enabled ? Color{0.6f, 0.6f, 0.6f, 1.0f} : titleColor(state);
    style.r = c.r;
    style.g = c.g;
    style.b = c.b;
    style.a = m_highlighted && !ownColour ? c.a * 0.5f : c.a;
    if (!insets) {
        style.alignment = text::Alignment::Center;
        text::drawText(cr, m_title, 0, 0, width, height, style);
        return;
    }
    const double tx = groupX + iw + (m_titleInsets.left - m_titleInsets.right) / 2;
    const double ty = (m_titleInsets.top - m_titleInsets.bottom) / 2;
    style.alignment = text::Alignment::Left;
    // The box is one point wider than the measured text, and at least 2 wide when the title is
    // empty.
    text::drawText(cr, m_title, tx, ty, std::max(tw, 1.0) + 1, height, style);
}

} // namespace ui
} // namespace host
