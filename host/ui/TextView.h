// A multi-line text view: takes the keyboard's typing while it is first responder and posts
// UITextViewTextDidChangeNotification (with itself as object) after each typed change, and
// UITextViewTextDidBeginEditingNotification when it becomes first responder. It keeps a caret or a
// selection, which the keys move and edit and a click places, as a text field does. A text longer than its
// box scrolls: the wheel and a drag move it, and while it is edited each key, paste and click brings the
// caret's line into the box.
#pragma once

#include "text/ParagraphDirections.h"
#include "ui/LaidOutText.h"
#include "ui/ScrolledText.h"
#include "ui/TextEditor.h"
#include "ui/TextInput.h"
#include "ui/TextSelection.h"
#include "ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace host {
namespace ui {

class TextView : public View, public TextInput, private TextEditor::Input
{
public:
    static std::shared_ptr<TextView> create(const Rect &frame = Rect());

    bool isKindOfClass(const std::string &className) const override;
    std::string text() const override { return m_text; }
    // Replaces the text, with the caret at its end and no selection; no notification (it tells of the
    // user's edits only).
    virtual void setText(const std::string &text);
    // The caret, or the selection, in UTF-16 units of the text.
    TextRange selectedRange() const;
    // Clamped to the text and to whole characters.
    void setSelectedRange(const TextRange &range);
    // An empty family is the system font.
    const std::string &fontFamily() const { return m_family; }
    float fontSize() const { return m_fontSize; }
    void setFont(const std::string &family, float size);
    const Color &textColor() const { return m_textColor; }
    void setTextColor(const Color &color);

    // Asked before each edit (typing, Backspace, Delete, a cut, a paste) with the text it puts in ("" for
    // a removal); false drops the change (no notification), leaving the text, the caret and the selection
    // as they were. Unset, every change is taken. The edit replaces the selection, or goes in at the caret.
    using ShouldChangeHandler = std::function<bool(TextView &, const std::string &replacement)>;
    void setShouldChangeHandler(ShouldChangeHandler handler) { m_shouldChange = std::move(handler); }

    // The edit menu, as a text field without secure entry answers it.
    bool canPerformAction(const std::string &action) const override;

    bool canBecomeFirstResponder() override { return true; }
    // Posts UITextViewTextDidBeginEditingNotification when it takes the keys, with the caret at the end of
    // the text; giving them up drops the selection.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    TextInput *textInput() override { return this; }
    bool hasText() const override { return !m_text.empty(); }
    // Replaces the selection, or goes in at the caret ("\n" is a line break here).
    void insertText(const std::string &text) override;
    // Backspace and Delete: remove the selection, else what a person sees as one character before (after)
    // the caret, CR LF included (Backspace takes alone a last vowel sign, virama, tone mark, Hebrew point or
    // jamo; an accent or an Arabic vowel sign goes with its letter).
    void deleteBackward() override;
    void deleteForward() override;
    // The arrows, stepping as Backspace and Delete do, and Home and End to the start and the end of the
    // whole text; Shift extends the selection.
    void moveCaret(CaretMove move, bool extend) override;
    // As a text field's, but a paste puts the whole of the pasteboard's text in.
    void selectAll() override;
    void copy() override;
    void cut() override;
    void paste() override;
    // A tap starts editing, with the caret where it landed on the text as it is drawn (at the end past it).
    // A drag scrolls the text instead, its ends as far as it goes.
    void touchesBegan(const std::vector<Touch> &touches) override;
    void touchesMoved(const std::vector<Touch> &touches) override;
    void touchesEnded(const std::vector<Touch> &touches) override;
    void touchesCancelled(const std::vector<Touch> &touches) override;
    // Vertical: each notch scrolls the text kWheelNotch points, no further than its ends; taken only while
    // the text can move that way, so that the form behind takes the wheel at the text's ends.
    bool scrollWheel(const Point &location, float notchesX, float notchesY) override;

protected:
    explicit TextView(const Rect &frame);
    // The text from the top-left, inset 8 points, wrapped over as many lines as fit, the last cut with an
    // ellipsis where more follows; scrolled, or while editing, the lines at its scroll offset whole, clipped
    // to the box, with the selection highlighted behind them, or the caret where it stands.
    void draw(cairo_t *cr, float width, float height) override;

private:
    // The editing keys over this view's text and selection.
    TextEditor editor();
    // The should-change handler hears the replacement alone.
    bool editorShouldChange(size_t start, size_t end, const std::string &replacement) final;
    // What is laid out follows the edit; then the did-change notification.
    void editorTextChanged(size_t start, size_t end, size_t inserted) final;
    void editorSelectionChanged() final;
    void editorPasteText(const std::string &text) final;
    // The arrows as the view draws its text while edited: over the lines laid out around the caret.
    std::optional<size_t> editorCaretBeside(size_t at, bool right) final;
    std::optional<size_t> editorEndBeside(size_t start, size_t end, bool right) final;
    // What is laid out around the caret, as the next draw shows it; null where the view is not edited or has
    // no box to lay its text out in.
    const ScrolledText *editedLines();
    // The byte offset of the caret position a click at `point` (the view's own coordinates) reaches.
    size_t indexAt(const Point &point);
    // Whether the view shows its head: it rests at the text's top, not edited.
    bool showsHead() const { return !isFirstResponder() && m_scrolled.atTop(); }
    LaidOutText::Source source(float width, float height) const;
    // The head of the text that a box of the view's size `width` x `height` shows, as drawn on `cr` (any
    // scale without one), laid out anew only when something in it changed.
    const LaidOutText &laidOut(cairo_t *cr, float width, float height);
    // The text laid out as it shows scrolled, as laidOut lays out the head; `asDrawn`, with the caret not yet
    // brought into the box where a key asked for that since the last draw.
    const ScrolledText &scrolled(cairo_t *cr, float width, float height, bool asDrawn = false);

    std::string m_text;
    // Counts the text's changes, so that an edit knows whether the handler set the text meanwhile.
    uint64_t m_textVersion = 0;
    TextSelection m_selection;
    // Each paragraph's direction, which every part of the text laid out runs in.
    text::ParagraphDirections m_directions;
    std::string m_family;
    float m_fontSize = 12.0f;
    Color m_textColor = Color::black();
    ShouldChangeHandler m_shouldChange;
    std::unique_ptr<LaidOutText> m_laidOut;
    ScrolledText m_scrolled;
    // The touch that began on the view, and whether it became a drag.
    int m_touchId = -1;
    float m_touchStartY = 0;
    float m_touchLastY = 0;
    bool m_dragging = false;
};

} // namespace ui
} // namespace host
