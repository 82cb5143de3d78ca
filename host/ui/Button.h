// A view with a title that runs an action when tapped.
#pragma once

#include "ui/Image.h"
#include "ui/View.h"

#include <functional>

namespace host {
namespace ui {

// Insets in points, as a control's edge insets give them.
struct EdgeInsets
{
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
};

class Button : public View
{
public:
    // The states a look can be given for; a state without its own look uses the normal one.
    enum class State
    {
        Normal,
        Highlighted,
        Selected,
    };

    static std::shared_ptr<Button> create(const std::string &title, const Rect &frame = Rect());

    bool isKindOfClass(const std::string &className) const override;
    std::string text() const override { return m_title; }
    const std::string &title() const { return m_title; }
    void setTitle(const std::string &title);
    // Replaces every action with this one (null: none).
    void setAction(std::function<void()> action);
    // Adds an action run by a tap after those added before; null is refused.
    void addAction(std::function<void()> action);
    void removeAllActions() { m_actions.clear(); }
    size_t actionCount() const { return m_actions.size(); }

    // A disabled button shows dimmed and runs nothing.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // True while a finger is down on the button: it shows its highlighted look.
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // Looks: the title's colour and size (bold when asked), an image drawn centred behind the title at its
    // point size (pixels over the screen scale) and a background image stretched over the bounds.
    void setTitleColor(const Color &color) { setTitleColor(color, State::Normal); }
    void setTitleColor(const Color &color, State state);
    void setTitleFont(float size, bool bold = false);
    float titleFontSize() const { return m_titleSize; }
    bool isTitleBold() const { return m_titleBold; }
    void setImage(std::shared_ptr<Image> image) { setImage(std::move(image), State::Normal); }
    void setImage(std::shared_ptr<Image> image, State state);
    void setBackgroundImage(std::shared_ptr<Image> image) { setBackgroundImage(std::move(image), State::Normal); }
    void setBackgroundImage(std::shared_ptr<Image> image, State state);
    // The look set for exactly that state (null / unset when none was).
    std::shared_ptr<Image> image(State state) const { return m_images[index(state)]; }
    std::shared_ptr<Image> backgroundImage(State state) const { return m_backgrounds[index(state)]; }
    Color titleColor(State state) const;
    // The state whose look shows now.
    State currentState() const;

    // Edge insets move the title and the image from where they would stand (the image left of the
    // title, the pair centred); a positive left inset moves right, a positive top inset down.
    const EdgeInsets &titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets &insets);
    const EdgeInsets &imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets &insets);
    // Where the image and title stand across the button, inside the content insets (centred by default).
    enum class ContentAlignment
    {
        Center,
        Left,
        Right,
    };
    ContentAlignment contentHorizontalAlignment() const { return m_contentAlignment; }
    void setContentHorizontalAlignment(ContentAlignment alignment);
    const EdgeInsets &contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets &insets);
    // While pressed: a soft white glow under the finger; images drawn darker.
    bool showsTouchWhenHighlighted() const { return m_glow; }
    void setShowsTouchWhenHighlighted(bool glow);
    bool adjustsImageWhenHighlighted() const { return m_darkenImages; }
    void setAdjustsImageWhenHighlighted(bool darken) { m_darkenImages = darken; }

    // The size the content needs: the title's text and the image side by side, or the background
    // image's size when larger (all in points).
    Point sizeThatFits() const;
    void sizeToFit();

    // A tap from the user or a test: runs the action unless the button is hidden or disabled. False when
    // nothing ran.
    bool tap();

    // A touch that ends inside the button taps it; one that ends outside lets it go.
    void touchesBegan(const std::vector<Touch> &touches) override;
    void touchesMoved(const std::vector<Touch> &touches) override;
    void touchesEnded(const std::vector<Touch> &touches) override;
    void touchesCancelled(const std::vector<Touch> &touches) override;

protected:
    Button(const std::string &title, const Rect &frame) : View(frame), m_title(title) {}
    void draw(cairo_t *cr, float width, float height) override;

private:
    static size_t index(State state) { return static_cast<size_t>(state); }

    std::string m_title;
    std::vector<std::function<void()>> m_actions;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_selected = false;
    Color m_titleColors[3] = {Color{0.0f, 0.478f, 1.0f, 1.0f}}; // normal: the system's tint
    bool m_titleColorSet[3] = {true, false, false};
    float m_titleSize = 17.0f;
    bool m_titleBold = false;
    std::shared_ptr<Image> m_images[3];
    std::shared_ptr<Image> m_backgrounds[3];
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
    EdgeInsets m_contentInsets;
    ContentAlignment m_contentAlignment = ContentAlignment::Center;
    bool m_glow = false;
    bool m_darkenImages = true;
};

} // namespace ui
} // namespace host
