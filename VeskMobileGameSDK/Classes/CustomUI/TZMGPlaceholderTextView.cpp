/*
 * Keeps a placeholder label behind the content of a text view. Drawing creates that label when
 * first needed, measures it and puts it first among the subviews; text changes only fade its
 * alpha. Those changes arrive by two routes, the change notification and setText, and both end in
 * textChanged, which judges by the view's current text. Until a first drawing with a placeholder
 * there is no label, so a fade has nothing to act on.
 */
#include "CustomUI/TZMGPlaceholderTextView.h"

#include "dispatch/NotificationCenter.h"

using host::ui::Label;
using host::ui::Rect;

std::shared_ptr<TZMGPlaceholderTextView> TZMGPlaceholderTextView::initWithFrame(const Rect &frame)
{
    return std::shared_ptr<TZMGPlaceholderTextView>(new TZMGPlaceholderTextView(frame));
}

TZMGPlaceholderTextView::TZMGPlaceholderTextView(const Rect &frame)
    : host::ui::TextView(frame)
    // The platform's light grey.
    , m_placeholderColor{2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1.0f}
{
    // Any text view's change: the view then looks at its own text.
    m_observer = host::NotificationCenter::defaultCenter().addObserver(
        host::UITextViewTextDidChangeNotification, nullptr, [this](const host::Notification &) { textChanged(); });
}

TZMGPlaceholderTextView::~TZMGPlaceholderTextView()
{
    // The observer's callback holds a bare this, so it has to be gone before the view is.
    host::NotificationCenter::defaultCenter().removeObserver(m_observer);
}

void TZMGPlaceholderTextView::setPlaceholder(const std::string &placeholder)
{
    m_placeholder = placeholder;
    setNeedsDisplay();
}

std::shared_ptr<host::ui::View> TZMGPlaceholderTextView::placeholderView() const
{
    // Found by tag among the direct children, so another child carrying 999 ahead of the label
    // would be taken for it.
    for (const std::shared_ptr<host::ui::View> &child : subviews()) {
        if (child->tag() == kPlaceholderTag) {
            return child;
        }
    }
    return nullptr;
}

void TZMGPlaceholderTextView::textChanged()
{
    if (m_placeholder.empty()) {
        return;
    }
    const bool empty = text().empty();
    std::shared_ptr<host::ui::View> label = placeholderView();
    host::ui::View::animate(kFadeDuration, [&] {
        if (label) {
            label->setAlpha(empty ? 1.0f : 0.0f);
        }
    });
}

void TZMGPlaceholderTextView::setText(const std::string &text)
{
    // The base stores the text first because textChanged reads it back through text().
    host::ui::TextView::setText(text);
    textChanged();
}

void TZMGPlaceholderTextView::draw(cairo_t *cr, float width, float height)
{
    if (!m_placeholder.empty()) {
        if (!m_placeholderLabel) {
            m_placeholderLabel = Label::create(std::string());
            m_placeholderLabel->setNumberOfLines(2);
            m_placeholderLabel->setFont(fontFamily(), fontSize());
            m_placeholderLabel->setBackgroundColor(host::ui::Color::clear());
            m_placeholderLabel->setTextColor(m_placeholderColor);
            // Starts transparent, so a label made while there is text stays hidden; the check
            // further down raises it to 1 when the text is empty.
            m_placeholderLabel->setAlpha(0);
            m_placeholderLabel->setTag(kPlaceholderTag);
            m_placeholderLabel->setAutoresizingMask(18);
            addSubview(m_placeholderLabel);
        }
        // Only what changed is set again, so that drawing does not ask for another drawing.
        const Rect frame{4, 4, width - 16, 0};
        m_placeholderLabel->setText(m_placeholder);
        // A view 320 wide gives 304 to measure in; the label then takes whatever size comes back.
        const host::ui::Point size = m_placeholderLabel->sizeThatFits(frame.width);
        const Rect fitted{frame.x, frame.y, size.x, size.y};
        const Rect now = m_placeholderLabel->frame();
        if (now.x != fitted.x || now.y != fitted.y || now.width != fitted.width || now.height != fitted.height) {
            m_placeholderLabel->setFrame(fitted);
        }
        if (subviews().front() != m_placeholderLabel) {
            insertSubview(m_placeholderLabel, 0);
        }
    }
    if (text().empty() && !m_placeholder.empty()) {
        std::shared_ptr<host::ui::View> label = placeholderView();
        if (label && label->alpha() != 1.0f) {
            label->setAlpha(1);
        }
    }
    host::ui::TextView::draw(cr, width, height);
}
