// The engine's own text field: a system-font label that takes the keyboard's input while attached,
// shows a placeholder in its own colour while empty, can hide its text behind bullets, and lets a
// delegate veto each step.
#pragma once

#include "label_nodes/CCLabelTTF.h"
#include "text_input_node/CCIMEDelegate.h"

#include <string>

namespace tern2d {

class CCTextFieldTTF;

// Each hook answers true to mean "do not".
class CCTextFieldDelegate
{
public:
    virtual ~CCTextFieldDelegate() {}

    virtual bool onTextFieldAttachWithIME(CCTextFieldTTF *sender)
    {
        (void)sender;
        return false;
    }
    virtual bool onTextFieldDetachWithIME(CCTextFieldTTF *sender)
    {
        (void)sender;
        return false;
    }
    // `text` holds `len` bytes; a typed line break arrives on its own as "\n".
    virtual bool onTextFieldInsertText(CCTextFieldTTF *sender, const char *text, int len)
    {
        (void)sender;
        (void)text;
        (void)len;
        return false;
    }
    // `delText` points at the last character's `len` bytes inside the field's text.
    virtual bool onTextFieldDeleteBackward(CCTextFieldTTF *sender, const char *delText, int len)
    {
        (void)sender;
        (void)delText;
        (void)len;
        return false;
    }
    virtual bool onDraw(CCTextFieldTTF *sender)
    {
        (void)sender;
        return false;
    }
};

// Main thread only.
class CCTextFieldTTF : public CCLabelTTF, public CCIMEDelegate
{
public:
    CCTextFieldTTF();
    virtual ~CCTextFieldTTF();

    // Autoreleased, or null when initialisation fails. A null placeholder leaves it empty.
    static CCTextFieldTTF *textFieldWithPlaceHolder(const char *placeholder, const CCSize &dimensions,
                                                    CCTextAlignment alignment, const char *fontName,
                                                    float fontSize);
    static CCTextFieldTTF *textFieldWithPlaceHolder(const char *placeholder, const char *fontName, float fontSize);

    // A non-null placeholder replaces the stored one, which the label then shows; the input text stays
    // empty.
    bool initWithPlaceHolder(const char *placeholder, const CCSize &dimensions, CCTextAlignment alignment,
                             const char *fontName, float fontSize);

    // Attach to the keyboard (and open it through the GL view) or detach (and close it).
    virtual bool attachWithIME() override;
    virtual bool detachWithIME() override;

    CCTextFieldDelegate *getDelegate() { return m_pDelegate; }
    // Not retained.
    void setDelegate(CCTextFieldDelegate *delegate) { m_pDelegate = delegate; }
    // UTF-8 characters in the input text.
    int getCharCount() { return m_nCharCount; }

    const ccColor3B &getColorSpaceHolder() { return m_ColorSpaceHolder; }
    void setColorSpaceHolder(const ccColor3B &color) { m_ColorSpaceHolder = color; }
    // Null counts as empty. Shown at once while the input text is empty.
    void setPlaceHolder(const char *text);
    const char *getPlaceHolder() { return m_placeHolder.c_str(); }
    // Bullets instead of the text: one per byte of the text.
    void setSecureTextEntry(bool value);
    bool isSecureTextEntry() { return m_bSecureTextEntry; }

    // The input text. Null counts as empty; the label shows the placeholder while it is empty.
    virtual void setString(const char *text) override;
    virtual const char *getString() override;

    virtual bool canAttachWithIME() override;
    virtual bool canDetachWithIME() override;
    // Inserts the text before its first line break; a line break then detaches the field.
    virtual void insertText(const char *text, int len) override;
    // Removes the last whole UTF-8 character.
    virtual void deleteBackward() override;
    virtual const char *getContentText() override;

    virtual void draw() override;

protected:
    CCTextFieldDelegate *m_pDelegate;
    int m_nCharCount;
    std::string m_inputText;
    std::string m_placeHolder;
    ccColor3B m_ColorSpaceHolder;
    bool m_bSecureTextEntry;

private:
    CCTextFieldTTF(const CCTextFieldTTF &) = delete;
    CCTextFieldTTF &operator=(const CCTextFieldTTF &) = delete;
};

} // namespace tern2d
