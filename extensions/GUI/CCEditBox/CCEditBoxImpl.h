// The platform side of an edit box: the native text field that takes the typing while the box is
// edited, and the labels that show the text while it is not.
#pragma once

#include "GUI/CCEditBox/CCEditBox.h"

namespace tern2d {
namespace extension {

// Owned by its edit box. Main thread only.
class CCEditBoxImpl
{
public:
    explicit CCEditBoxImpl(CCEditBox *editBox)
        : m_pDelegate(nullptr)
        , m_pEditBox(editBox)
    {
    }
    virtual ~CCEditBoxImpl() {}

    virtual bool initWithSize(const CCSize &size) = 0;
    virtual void setFont(const char *fontName, int fontSize) = 0;
    virtual void setFontColor(const ccColor3B &color) = 0;
    virtual void setPlaceholderFont(const char *fontName, int fontSize) = 0;
    virtual void setPlaceholderFontColor(const ccColor3B &color) = 0;
    virtual void setInputMode(EditBoxInputMode inputMode) = 0;
    virtual void setInputFlag(EditBoxInputFlag inputFlag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setReturnType(KeyboardReturnType returnType) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char *text) = 0;
    // UTF-8; valid until the text changes.
    virtual const char *getText() = 0;
    virtual void setPlaceHolder(const char *text) = 0;
    // Lifts the GL view by `distance` design points (0 or less: back in place) over `duration` seconds.
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const CCPoint &pos) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const CCSize &size) = 0;
    virtual void setAnchorPoint(const CCPoint &anchorPoint) = 0;
    virtual void visit() = 0;
    virtual void onEnter() = 0;
    virtual void onEndEditing() = 0;

    void setDelegate(CCEditBoxDelegate *delegate) { m_pDelegate = delegate; }
    CCEditBoxDelegate *getDelegate() { return m_pDelegate; }
    CCEditBox *getCCEditBox() { return m_pEditBox; }

protected:
    CCEditBoxDelegate *m_pDelegate; // not owned
    CCEditBox *m_pEditBox;          // owns this
};

// A new platform box for `editBox`, owned by the caller.
CCEditBoxImpl *__createSystemEditBox(CCEditBox *editBox);

} // namespace extension
} // namespace tern2d
