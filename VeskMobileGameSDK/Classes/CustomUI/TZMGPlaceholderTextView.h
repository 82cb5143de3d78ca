// A text view that shows a grey placeholder while its text is empty; the placeholder fades out when
// typing starts and back in when the text is cleared.
#pragma once

#include "ui/TextView.h"

class TZMGPlaceholderTextView : public host::ui::TextView
{
public:
    // The placeholder label's tag.
    static constexpr int kPlaceholderTag = 999;
    // Seconds the placeholder fades.
    static constexpr double kFadeDuration = 0.25;

    // Placeholder "", light grey; the view then hears of every text view's typed changes.
    static std::shared_ptr<TZMGPlaceholderTextView> initWithFrame(const host::ui::Rect &frame);
    ~TZMGPlaceholderTextView() override;

    const std::string &placeholder() const { return m_placeholder; }
    // Shown from the next drawing on.
    void setPlaceholder(const std::string &placeholder);
    const host::ui::Color &placeholderColor() const { return m_placeholderColor; }
    // Reaches a label made after it only: an existing label keeps its colour.
    void setPlaceholderColor(const host::ui::Color &color) { m_placeholderColor = color; }
    // Made by the first drawing with a placeholder; null until then.
    const std::shared_ptr<host::ui::Label> &placeHolderLabel() const { return m_placeholderLabel; }

    void setText(const std::string &text) override;
    // With a placeholder: fades the placeholder in when the text is empty, out when it is not.
    void textChanged();

protected:
    explicit TZMGPlaceholderTextView(const host::ui::Rect &frame);
    // Makes or updates the placeholder label and shows it while the text is empty, then the text.
    void draw(cairo_t *cr, float width, float height) override;

private:
    std::shared_ptr<host::ui::View> placeholderView() const;

    std::string m_placeholder;
    host::ui::Color m_placeholderColor;
    std::shared_ptr<host::ui::Label> m_placeholderLabel;
    int m_observer = 0;
};
