// The edit box's native control: the text field laid over the GL view while the box is edited, and the
// answers to the field's questions and news (begin, change, return, end) that reach the box's delegate
// and script handler.
#pragma once

#include <memory>
#include <string>

#include "ui/CustomUITextField.h"

namespace tern2d {

class CCEGLView;

namespace extension {

class CCEditBoxImplIOS;

// The GL view the native fields go over: the director's. Null while it has none.
CCEGLView *editBoxGLView();

// Owned by its platform box. Main thread only.
class EditBoxImplIOS
{
public:
    // A hidden field with `frame` (points) in the system font at two thirds of the frame's height, white
    // text, the default keys; null when the field cannot be made.
    static EditBoxImplIOS *create(const host::ui::Rect &frame, CCEditBoxImplIOS *editBox);
    // Closes the field without telling the box, and lets it go.
    ~EditBoxImplIOS();

    const std::shared_ptr<host::ui::CustomUITextField> &textField() const { return m_textField; }
    CCEditBoxImplIOS *editBox() const { return m_editBox; }
    bool isEditState() const { return m_editState; }

    // Shows the field over the GL view and makes it first responder, which begins editing; false (the
    // field hidden again) when it cannot take the keyboard.
    bool openKeyboard();
    // The field resigns (ending editing) and leaves the GL view.
    void closeKeyboard();

    // The field's delegate. Begin: edit state on; with the keyboard already up, the GL view re-posts its
    // will-show at the run loop's next pass so that this box can lift it; then the delegate and "began".
    bool textFieldShouldBeginEditing();
    // Within the maximum length, counted in UTF-16 units. `location` and `length` are UTF-16 units.
    bool textFieldShouldChangeCharacters(size_t location, size_t length, const std::string &replacement);
    // Every change while editing: the delegate with the new text, then "changed".
    void textChanged();
    // The return key ends editing and inserts nothing.
    bool textFieldShouldReturn();
    // Edit state off; the delegate's end and return, "ended" and "return"; the labels show the text.
    bool textFieldShouldEndEditing();
    // The GL view re-posts the keyboard's will-show.
    static void animationSelector();

private:
    EditBoxImplIOS(const std::shared_ptr<host::ui::CustomUITextField> &field, CCEditBoxImplIOS *editBox);
    void sendScriptEvent(const char *name);

    std::shared_ptr<host::ui::CustomUITextField> m_textField;
    CCEditBoxImplIOS *m_editBox; // owns this
    bool m_editState;
};

} // namespace extension
} // namespace tern2d
