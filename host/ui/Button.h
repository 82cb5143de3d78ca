// A view with a title that runs an action when tapped.
#pragma once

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
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    // A tap from the user or a test: runs the action unless the button is hidden. False when nothing ran.
    bool tap();

    // A touch that ends inside the button taps it; one that ends outside lets it go.
    void touchesBegan(const std::vector<Touch> &touches) override;
    void touchesMoved(const std::vector<Touch> &touches) override;
    void touchesEnded(const std::vector<Touch> &touches) override;
    void touchesCancelled(const std::vector<Touch> &touches) override;

protected:
    Button(const std::string &title, const Rect &frame) : View(frame), m_title(title) {}

private:
    std::string m_title;
    std::function<void()> m_action;
};

} // namespace ui
} // namespace host
