// The editing keys, written once for the text fields and the text view: typing over the selection,
// Backspace and Delete, the arrows, Home and End, select-all, copy, cut and paste. It works on an input's
// text, the count of the text's changes and its selection, which stay the input's own; what differs
// between the inputs stays theirs too (the Input below): what their handlers hear, what an edit tells,
// and what a paste puts in. Made for each key over the input's members. Main thread only.
#pragma once

#include "ui/TextInput.h"
#include "ui/TextSelection.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace host {
namespace ui {

class View;

class TextEditor
{
public:
    // What an input does at each step of an edit.
    class Input
    {
    public:
        // The hooks' names start with "editor" so that no method a screen's subclass of an input declares
        // for its own ends overrides one by chance (a text view's subclass with its own `textChanged` once
        // took the place of the did-change notification). An input marks each hook final, except those a
        // subclass is meant to override.

        // Asked before the edit that replaces bytes [start, end) of the text with `replacement`: the
        // input's should-change handler, told in the input's own terms. False refuses the edit.
        virtual bool editorShouldChange(size_t start, size_t end, const std::string &replacement) = 0;
        // After an edit replaced bytes [start, end) of the text with `inserted` bytes: the change handler and
        // the did-change notification.
        virtual void editorTextChanged(size_t start, size_t end, size_t inserted) = 0;
        // After the caret or the selection moved, by an edit too: kept to what the input allows, and drawn.
        virtual void editorSelectionChanged() = 0;
        // What a paste puts in: one edit of the selection unless the input takes it otherwise.
        virtual void editorPasteText(const std::string &text) = 0;
        // The caret position drawn beside the caret at `at` on its right (`right`) or its left, as the input
        // lays its text out: `at` itself at the text's edge as drawn. Nullopt where nothing laid out tells;
        // the arrow then steps as the text goes.
        virtual std::optional<size_t> editorCaretBeside(size_t at, bool right) = 0;
        // Of a selection's ends `start` and `end`, the one drawn on the right (`right`) or on the left;
        // nullopt where nothing laid out tells.
        virtual std::optional<size_t> editorEndBeside(size_t start, size_t end, bool right) = 0;

    protected:
        ~Input() = default;
    };

    // `view` is the input as a view: its edit menu's answers, and kept alive through an edit whose
    // handler drops the last other reference to it. `oneLine` cuts a paste at its first line break; `step`
    // is what Left, Right, Backspace and Delete step over.
    TextEditor(View &view, Input &input, std::string &text, uint64_t &version, TextSelection &selection,
               bool oneLine, TextSelection::Step step);

    // Replaces bytes [start, end) (character boundaries) with `replacement` once the input allows it;
    // the caret ends after the new text, and after a character it joined. False when refused, and when the
    // handler set the text itself: the range was the old text's, so the handler's text stands.
    bool change(size_t start, size_t end, const std::string &replacement);
    bool replaceSelection(const std::string &replacement);

    void deleteBackward();
    void deleteForward();
    // Shift (`extend`) moves one end of the selection, where the edit menu allows "select:". Left and Right
    // go the way the arrow points as the text is drawn, over a right-to-left text and across a direction's
    // boundary too, and without Shift a selection collapses to its end drawn on that side; Home and End go to
    // the text's start and end. Where the input cannot tell (nothing laid out, a password field's bullets)
    // the arrows step as the text goes.
    void moveCaret(CaretMove move, bool extend);
    // Each where the edit menu allows it; a cut copies, then removes the selection as one edit (the copy
    // stays if the removal is refused); a paste of nothing asks nothing.
    void selectAll();
    void copy();
    void cut();
    void paste();

private:
    // Where Left or Right takes the caret, or collapses a selection, as the text is drawn; nullopt for Home
    // and End, in a password field, and where the input cannot tell.
    std::optional<size_t> stopAsDrawn(CaretMove move, bool extend);

    View &m_view;
    Input &m_input;
    std::string &m_text;
    uint64_t &m_version;
    TextSelection &m_selection;
    bool m_oneLine;
    TextSelection::Step m_step;
};

} // namespace ui
} // namespace host
