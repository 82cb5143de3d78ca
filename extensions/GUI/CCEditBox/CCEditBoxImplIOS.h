// The platform box of this build: a native text field of the host view tree over the GL view while
// editing, and two engine labels (text and placeholder) as children of the edit box while idle.
#pragma once

#include <string>

#include "GUI/CCEditBox/CCEditBoxImpl.h"

namespace tern2d {

class CCLabelTTF;

namespace extension {

class EditBoxImplIOS;

// Main thread only.
class CCEditBoxImplIOS : public CCEditBoxImpl
{
public:
    explicit CCEditBoxImplIOS(CCEditBox *editBox);
    // Closes the field quietly (a keyboard going down still returns the GL view) and lets it go.
    virtual ~CCEditBoxImplIOS();

    // Creates the native control and the idle labels; false when the control cannot be made.
    virtual bool initWithSize(const CCSize &size) override;
    // The field takes the font when it exists (else the system font) scaled to the screen; both labels
    // take the name and size as given.
    virtual void setFont(const char *fontName, int fontSize) override;
    virtual void setFontColor(const ccColor3B &color) override;
    // The placeholder's font follows setFont.
    virtual void setPlaceholderFont(const char *fontName, int fontSize) override;
    // The placeholder label only; the field's own placeholder keeps the platform's colour.
    virtual void setPlaceholderFontColor(const ccColor3B &color) override;
    virtual void setInputMode(EditBoxInputMode inputMode) override;
    virtual void setInputFlag(EditBoxInputFlag inputFlag) override;
    virtual void setMaxLength(int maxLength) override;
    virtual int getMaxLength() override { return m_nMaxTextLength; }
    virtual void setReturnType(KeyboardReturnType returnType) override;
    virtual bool isEditing() override;
    // While idle the labels show the new text, or the placeholder when it is empty.
    virtual void setText(const char *text) override;
    virtual const char *getText() override;
    virtual void setPlaceHolder(const char *text) override;
    // Only the box being edited lifts the view; any box's negative distance brings it back.
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) override;
    virtual void openKeyboard() override;
    virtual void closeKeyboard() override;
    virtual void setPosition(const CCPoint &pos) override;
    virtual void setVisible(bool visible) override;
    virtual void setContentSize(const CCSize &size) override;
    virtual void setAnchorPoint(const CCPoint &anchorPoint) override;
    virtual void visit() override;
    virtual void onEnter() override;
    virtual void onEndEditing() override;

    EditBoxImplIOS *getNativeControl() { return m_systemControl; }

private:
    void initInactiveLabels(const CCSize &size);
    void placeInactiveLabels();
    // The label shows the field's text, or bullets for it in secure entry, clipped to the box.
    void setInactiveText(const char *text);
    // Lays the field over the box in the GL view's coordinates.
    void adjustTextFieldPosition();

    CCLabelTTF *m_pLabel;            // a child of the edit box
    CCLabelTTF *m_pLabelPlaceHolder; // a child of the edit box
    CCSize m_tContentSize;
    CCPoint m_obPosition;
    CCPoint m_obAnchorPoint;
    EditBoxImplIOS *m_systemControl; // owned
    int m_nMaxTextLength;
    bool m_bInRetinaMode;
    std::string m_textCopy; // what getText handed out
};

} // namespace extension
} // namespace tern2d
