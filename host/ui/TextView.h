// A multi-line text view: takes the keyboard's typing while it is first responder and posts
// UITextViewTextDidChangeNotification (with itself as object) after each typed change, and
// UITextViewTextDidBeginEditingNotification when it becomes first responder.
#pragma once

#include "ui/TextInput.h"
#include "ui/View.h"

#include <functional>

namespace host {
namespace ui {

class TextView : public View, public TextInput
{
public:
    static std::shared_ptr<TextView> create(const Rect &frame = Rect());

    bool isKindOfClass(const std::string &className) const override;
    std::string text() const override { return m_text; }
    // Replaces the text; no notification (it tells of the user's edits only).
    virtual void setText(const std::string &text);
    // An empty family is the system font.
    const std::string &fontFamily() const { return m_family; }
    float fontSize() const { return m_fontSize; }
    void setFont(const std::string &family, float size);
    const Color &textColor() const { return m_textColor; }
    void setTextColor(const Color &color);

    // Asked before each typed change with the text it would add ("" for a deletion); false drops the
    // change (no notification). Unset, every change is taken.
    using ShouldChangeHandler = std::function<bool(TextView &, const std::string &replacement)>;
    void setShouldChangeHandler(ShouldChangeHandler handler) { m_shouldChange = std::move(handler); }

    bool canBecomeFirstResponder() override { return true; }
    // Posts UITextViewTextDidBeginEditingNotification when it takes the keys.
    bool becomeFirstResponder() override;
    TextInput *textInput() override { return this; }
    bool hasText() const override { return !m_text.empty(); }
    void insertText(const std::string &text) override;
    // Removes the last whole UTF-8 character.
    void deleteBackward() override;
    // A tap starts editing.
    void touchesBegan(const std::vector<Touch> &) override {}
    void touchesEnded(const std::vector<Touch> &touches) override;

protected:
    explicit TextView(const Rect &frame);
    // The text from the top-left, inset 8 points, wrapped over as many lines as fit.
    void draw(cairo_t *cr, float width, float height) override;

private:
    void changed();
    bool shouldChange(const std::string &replacement);

    std::string m_text;
    std::string m_family;
    float m_fontSize = 12.0f;
    Color m_textColor = Color::black();
    ShouldChangeHandler m_shouldChange;
};

} // namespace ui
} // namespace host
