// What the window shows in the keyboard's frame while the keyboard is up: a plain keyboard-grey panel
// that says where typing comes from (the computer's own keyboard), which keys move and hide, and a key
// that hides the keyboard. It takes every touch in its frame, as a keyboard does, so nothing behind it
// is reached there. Main thread only.
#pragma once

#include "ui/Button.h"
#include "ui/View.h"

#include <functional>
#include <memory>

namespace host {
namespace ui {

class KeyboardPanel : public View
{
public:
    // The hide key's title (what a person clicks, and what tests look for).
    static const char *const kHideKeyTitle;

    // `hide` runs when the hide key is tapped.
    static std::shared_ptr<KeyboardPanel> create(std::function<void()> hide);
    bool isKindOfClass(const std::string &className) const override;

    const std::shared_ptr<Button> &hideKey() const { return m_hideKey; }

protected:
    explicit KeyboardPanel(std::function<void()> hide);
    // The texts and the key keep their places from the panel's top and bottom edges at any height.
    void layoutSubviews() override;
    // The hairline along the top edge, as the keyboard's edge over the screen.
    void draw(cairo_t *cr, float width, float height) override;

private:
    std::shared_ptr<Label> m_title;
    std::shared_ptr<Label> m_hint;
    std::shared_ptr<Button> m_hideKey;
};

} // namespace ui
} // namespace host
