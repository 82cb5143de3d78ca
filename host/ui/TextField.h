// A single-line text field: takes the keyboard's typing while it is first responder, shows a
// placeholder while empty and bullets in secure entry. It keeps a caret or a selection, which the keys
// move and edit and a click places. Its owner may veto the start and end of editing and each change, as
// a text field's delegate does.
#pragma once

#include "text/ParagraphDirection.h"
#include "ui/LaidOutText.h"
#include "ui/TextEditor.h"
#include "ui/TextInput.h"
#include "ui/TextSelection.h"
#include "ui/View.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace host {
namespace ui {

class TextField : public View, public TextInput, private TextEditor::Input
{
public:
    using Handler = std::function<void(TextField &)>;
    using ShouldHandler = std::function<bool(TextField &)>;
    // `location` and `length` in UTF-16 code units of the current text; `replacement` in UTF-8.
    using ShouldChangeHandler =
        std::function<bool(TextField &, size_t location, size_t length, const std::string &replacement)>;

    using Color = ui::Color;

    static std::shared_ptr<TextField> create(const Rect &frame = Rect());

    bool isKindOfClass(const std::string &className) const override;

    // The text typed or set (UTF-8).
    std::string text() const override { return m_text; }
    // Replaces the text, with the caret at its end and no selection; the change handler does not run
    // (it hears of the user's edits only).
    void setText(const std::string &text);
    // The caret, or the selection, in UTF-16 units of the text.
    TextRange selectedRange() const;
    // Clamped to the text and to whole characters.
    void setSelectedRange(const TextRange &range);
    const std::string &placeholder() const { return m_placeholder; }
    void setPlaceholder(const std::string &placeholder)
    {
        m_placeholder = placeholder;
        setNeedsDisplay();
    }
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure)
    {
        m_secure = secure;
        setNeedsDisplay();
    }
    // What the field shows: the placeholder while empty, one bullet per character with secure entry,
    // otherwise the text.
    std::string displayText() const;

    // The return key runs this instead of inserting a line break; without a handler it does nothing.
    void setReturnHandler(Handler handler) { m_onReturn = std::move(handler); }
    // Runs once after each edit the field takes: typing, a deletion, a cut, a paste.
    void setChangeHandler(Handler handler) { m_onChange = std::move(handler); }
    // Asked before the field becomes first responder and before it resigns; false keeps things as they
    // are. Unset, both allow.
    void setShouldBeginEditingHandler(ShouldHandler handler) { m_shouldBegin = std::move(handler); }
    void setShouldEndEditingHandler(ShouldHandler handler) { m_shouldEnd = std::move(handler); }
    // Asked before each edit (typing, Backspace, Delete, a cut, a paste) with the range it replaces;
    // false drops it, leaving the text, the caret and the selection as they were (and the change handler
    // does not run). A handler that sets the text itself leaves the caret at the end of that text, and
    // that text stands whatever it answers.
    void setShouldChangeHandler(ShouldChangeHandler handler) { m_shouldChange = std::move(handler); }

    // Replaces `length` UTF-16 units at `location` with `text`, as typing over a selection or pasting
    // does: asks the should-change handler, then runs the change handler; the caret ends after the new
    // text. False when refused, or when the range lies outside the text or splits a character.
    bool replaceCharacters(size_t location, size_t length, const std::string &text);
    // The length of UTF-8 text in UTF-16 code units; a byte that starts no valid sequence counts as one.
    static size_t utf16Length(const std::string &utf8);
    // `text` with `length` units at `location` replaced; nil when the range lies outside the text or
    // splits a character.
    static std::optional<std::string> replacedText(const std::string &text, size_t location, size_t length,
                                                   const std::string &replacement);
    // The longest prefix of at most `units` UTF-16 units that ends on a caret position: a cut to a limit
    // keeps whole what a person sees as one character (a flag, a letter and its accent, a joined emoji),
    // in a password field too. It reads the text up to the cut and a stretch around it.
    static std::string prefixOfUnits(const std::string &text, size_t units);

    // Keyboard and text traits with the platform's values; 0 is each one's default.
    int keyboardType() const { return m_keyboardType; }
    void setKeyboardType(int type) { m_keyboardType = type; }
    int returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(int type) { m_returnKeyType = type; }
    int autocorrectionType() const { return m_autocorrectionType; }
    void setAutocorrectionType(int type) { m_autocorrectionType = type; }
    int autocapitalizationType() const { return m_autocapitalizationType; }
    void setAutocapitalizationType(int type) { m_autocapitalizationType = type; }
    // The font family and its size in points; an empty name is the system font.
    const std::string &fontName() const { return m_fontName; }
    float fontSize() const { return m_fontSize; }
    void setFont(const std::string &name, float size)
    {
        m_fontName = name;
        m_fontSize = size;
        setNeedsDisplay();
    }
    const Color &textColor() const { return m_textColor; }
    void setTextColor(const Color &color)
    {
        m_textColor = color;
        setNeedsDisplay();
    }

    // The edit menu: copy and cut of a non-empty, non-secure text; paste always; select and select-all
    // of a non-empty text.
    bool canPerformAction(const std::string &action) const override;

    bool canBecomeFirstResponder() override { return true; }
    // Taking the keys puts the caret at the end of the text; giving them up drops the selection.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    TextInput *textInput() override { return this; }

    // Where the text is drawn, for bounds given in the field's own coordinates: a small inset on both
    // sides by default. While the field is first responder the editing rectangle is used.
    virtual Rect textRectForBounds(const Rect &bounds) const;
    virtual Rect editingRectForBounds(const Rect &bounds) const { return textRectForBounds(bounds); }

    bool hasText() const override { return !m_text.empty(); }
    // Text up to each "\n" replaces the selection (or goes in at the caret), and each "\n" runs the
    // return handler; once the field stops being first responder (the handler closed it) the rest is
    // dropped with the keyboard.
    void insertText(const std::string &text) override;
    // Backspace and Delete: remove the selection, else what a person sees as one character before (after)
    // the caret (Backspace takes alone a last vowel sign, virama, tone mark, Hebrew point or jamo; an accent
    // or an Arabic vowel sign goes with its letter); in secure entry a code point, one bullet.
    void deleteBackward() override;
    void deleteForward() override;
    // The arrows, Home and End; with `extend` (Shift) they move one end of the selection, where the field
    // allows "select:". The arrows step as Backspace and Delete do.
    void moveCaret(CaretMove move, bool extend) override;
    // Each where canPerformAction allows it: select-all; copy of the selection to the general pasteboard;
    // cut, which copies and then removes it as Delete does (the copy stays if the removal is refused);
    // paste of the pasteboard's text up to its first line break (no return handler runs), as one edit
    // over the selection. A paste of nothing asks nothing.
    void selectAll() override;
    void copy() override;
    void cut() override;
    void paste() override;

    // A tap on the field starts editing: it becomes first responder, with the caret where the tap landed
    // on the text as it stood (at the end past it), also when the field had the keys.
    void touchesBegan(const std::vector<Touch> &touches) override;
    void touchesMoved(const std::vector<Touch> &touches) override;
    void touchesEnded(const std::vector<Touch> &touches) override;
    void touchesCancelled(const std::vector<Touch> &touches) override;

protected:
    explicit TextField(const Rect &frame) : View(frame) {}
    // The text, or the placeholder in grey while empty, in one line with a small inset, at the left (at the
    // right for a text that runs right to left); while editing, the selection highlighted behind it, or the
    // caret, kept in view (the end of a text wider than the field slides into view with a caret there).
    void draw(cairo_t *cr, float width, float height) override;

    // A field whose caret stays at the end: the keys and clicks move it nowhere else, and the only
    // selection is the whole text.
    virtual bool keepsCaretAtEnd() const { return false; }
    // What a paste puts in: by default one edit of the selection. A subclass may take a paste otherwise.
    void editorPasteText(const std::string &text) override;
    const TextSelection &selection() const { return m_selection; }

private:
    void run(const Handler &handler);
    // The editing keys over this field's text and selection.
    TextEditor editor();
    // The should-change handler hears the range in UTF-16 units.
    bool editorShouldChange(size_t start, size_t end, const std::string &replacement) final;
    void editorTextChanged(size_t start, size_t end, size_t inserted) final;
    // The selection moved: kept to what the field allows, and drawn.
    void editorSelectionChanged() final;
    // The arrows as the field draws its text while editing: over the stretch it shows, and on across wider
    // ones where a step leaves it.
    std::optional<size_t> editorCaretBeside(size_t at, bool right) final;
    std::optional<size_t> editorEndBeside(size_t start, size_t end, bool right) final;
    // The stretch shown while editing, laid out as draw lays it out; null where the field is not edited or
    // shows no single line to go by.
    const LaidOutText *editedLineShown();
    // The byte offset of the caret position a click at `point` (the field's own coordinates) reaches.
    size_t indexAt(const Point &point);
    // What the field shows in `area` of the text (or the placeholder) as drawn on `cr` (any scale without
    // one), laid out anew only when something in it changed. While editing, a stretch of the text in one
    // line around the caret, with m_shift set to keep the caret in view; otherwise the text's head in the box.
    const LaidOutText &laidOut(cairo_t *cr, const Rect &area, bool editing);
    const LaidOutText &editedLine(cairo_t *cr, const Rect &area);
    // The direction the text is laid out in, whatever part of it is: the whole text's, left to right for
    // bullets.
    text::Direction direction();

    std::string m_text;
    // Counts the text's changes, so that an edit knows whether a handler set the text meanwhile.
    uint64_t m_textVersion = 0;
    TextSelection m_selection;
    // How far the text slides left while editing, to keep the caret in view (points), from the left edge of
    // the stretch laid out (m_laidOut) when this was last set with it (m_laidShift), else from the text's
    // start.
    double m_shift = 0;
    std::unique_ptr<LaidOutText> m_laidOut;
    bool m_laidOutEditing = false;
    double m_laidShift = 0;
    // Which sides of the stretch being edited were left short for showing too little, toward the text's
    // start and toward its end.
    std::array<bool, 2> m_laidShort{};
    // The text's paragraph direction, kept for the text of m_directionVersion and carried through each edit.
    std::optional<text::ParagraphDirection> m_direction;
    uint64_t m_directionVersion = 0;
    std::string m_placeholder;
    bool m_secure = false;
    Handler m_onReturn;
    Handler m_onChange;
    ShouldHandler m_shouldBegin;
    ShouldHandler m_shouldEnd;
    ShouldChangeHandler m_shouldChange;
    bool m_askingEnd = false;
    int m_keyboardType = 0;
    int m_returnKeyType = 0;
    int m_autocorrectionType = 0;
    int m_autocapitalizationType = 0;
    std::string m_fontName;
    float m_fontSize = 17.0f; // the platform's default text size
    Color m_textColor;
};

} // namespace ui
} // namespace host
