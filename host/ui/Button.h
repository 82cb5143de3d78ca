// A view with a title that runs an action when tapped.
#pragma once

#include "ui/Image.h"
#include "ui/View.h"

#include <functional>

namespace host {
namespace ui {

class Button : public View
{
public:
    static std::shared_ptr<Button> create(const std::string &title, const Rect &frame = Rect());

    bool isKindOfClass(const std::string &className) const override;
    std::string text() const override { return m_title; }
    const std::string &title() const { return m_title; }
    void setTitle(const std::string &title);
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    // A disabled button shows dimmed and runs nothing.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // True while a finger is down on the button: it shows its highlighted look.
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // Looks: the title's colour and size (bold when asked), an image drawn centred behind the title at its
    // point size (pixels over the screen scale) and a background image stretched over the bounds.
    void setTitleColor(const Color &color);
    void setTitleFont(float size, bool bold = false);
    void setImage(std::shared_ptr<Image> image);
    void setBackgroundImage(std::shared_ptr<Image> image);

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
    std::string m_title;
    std::function<void()> m_action;
    bool m_enabled = true;
    bool m_highlighted = false;
    Color m_titleColor{0.0f, 0.478f, 1.0f, 1.0f}; // the system's tint
    float m_titleSize = 17.0f;
    bool m_titleBold = false;
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_backgroundImage;
};

} // namespace ui
} // namespace host
