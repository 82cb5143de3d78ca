#include "ui/TextEditor.h"

#include "text/TextBoundaries.h"
#include "ui/Pasteboard.h"
#include "ui/View.h"

#include <memory>
#include <optional>

namespace host {
namespace ui {

TextEditor::TextEditor(View &view, Input &input, std::string &text, uint64_t &version, TextSelection &selection,
                       bool oneLine, TextSelection::Step step)
    : m_view(view)
    , m_input(input)
    , m_text(text)
    , m_version(version)
    , m_selection(selection)
    , m_oneLine(oneLine)
    , m_step(step)
{
}

bool TextEditor::change(size_t start, size_t end, const std::string &replacement)
{
    // A handler may drop the last other reference to the input (closing its screen).
    const std::shared_ptr<View> keep = m_view.shared_from_this();
    const uint64_t version = m_version;
    if (!m_input.editorShouldChange(start, end, replacement) || m_version != version) {
        return false;
    }
    m_selection.replacing(m_text, m_version, start, end, replacement, m_version + 1);
    m_text.replace(start, end - start, replacement);
    ++m_version;
    // After the character that holds the new text's end: in a text set by program the edit may join broken
    // sequences around it into one (deleting "a" from "\xE4" "a" "\xB8\xAD" makes 中), and the keys take a
    // caret between characters only.
    m_selection.collapse(text::characterBoundaryAtOrAfter(m_text, start + replacement.size()));
    m_input.editorSelectionChanged();
    m_input.editorTextChanged(start, end, replacement.size());
    return true;
}

bool TextEditor::replaceSelection(const std::string &replacement)
{
    return change(m_selection.start(), m_selection.end(), replacement);
}

void TextEditor::deleteBackward()
{
    const auto [start, end] = m_selection.deletion(m_text, false, m_step);
    if (start != end) {
        change(start, end, std::string());
    }
}

void TextEditor::deleteForward()
{
    const auto [start, end] = m_selection.deletion(m_text, true, m_step);
    if (start != end) {
        change(start, end, std::string());
    }
}

void TextEditor::moveCaret(CaretMove move, bool extend)
{
    if (extend && !m_view.canPerformAction("select:")) {
        return;
    }
    if (const std::optional<size_t> to = stopAsDrawn(move, extend)) {
        m_selection.moveCaretTo(*to, extend);
    } else {
        m_selection.move(m_text, move, extend, m_step);
    }
    m_input.editorSelectionChanged();
}

std::optional<size_t> TextEditor::stopAsDrawn(CaretMove move, bool extend)
{
    // A password field's bullets run left to right, a code point each: there the text goes as drawn.
    if ((move != CaretMove::Left && move != CaretMove::Right) || m_step != TextSelection::Step::Cluster) {
        return std::nullopt;
    }
    const bool right = move == CaretMove::Right;
    if (!extend && !m_selection.isEmpty()) {
        return m_input.editorEndBeside(m_selection.start(), m_selection.end(), right);
    }
    return m_input.editorCaretBeside(m_selection.caretAt(), right);
}

void TextEditor::selectAll()
{
    if (m_view.canPerformAction("selectAll:")) {
        m_selection.select(0, m_text.size());
        m_input.editorSelectionChanged();
    }
}

void TextEditor::copy()
{
    if (!m_selection.isEmpty() && m_view.canPerformAction("copy:")) {
        Pasteboard::general().setString(m_selection.selectedText(m_text));
    }
}

void TextEditor::cut()
{
    if (m_selection.isEmpty() || !m_view.canPerformAction("cut:")) {
        return;
    }
    Pasteboard::general().setString(m_selection.selectedText(m_text));
    replaceSelection(std::string());
}

void TextEditor::paste()
{
    if (!m_view.canPerformAction("paste:")) {
        return;
    }
    if (const std::optional<std::string> text = TextSelection::pastedText(m_oneLine)) {
        const std::shared_ptr<View> keep = m_view.shared_from_this();
        m_input.editorPasteText(*text);
    }
}

} // namespace ui
} // namespace host
