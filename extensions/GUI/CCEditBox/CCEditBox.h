// A single-line text input in the node tree: labels over a nine-slice background while idle, and a
// native text field laid over the box while it is edited, with the GL view lifted above the keyboard.
// Events go to a delegate and to one script handler ("began", "changed", "ended", "return").
#pragma once

#include <string>

#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCEditBox/CCEditBoxDelegate.h"
#include "text_input_node/CCIMEDelegate.h"

namespace tern2d {
namespace extension {

// The keyboard the text field offers.
enum EditBoxInputMode {
    kEditBoxInputModeAny = 0,
    kEditBoxInputModeEmailAddr,
    kEditBoxInputModeNumeric,
    kEditBoxInputModePhoneNumber,
    kEditBoxInputModeUrl,
    kEditBoxInputModeDecimal,
    kEditBoxInputModeSingleLine,
};

// Each flag switches one setting of the text field on; none switches it off again.
enum EditBoxInputFlag {
    kEditBoxInputFlagPassword = 0,
    kEditBoxInputFlagSensitive,
    kEditBoxInputFlagInitialCapsWord,
    kEditBoxInputFlagInitialCapsSentence,
    kEditBoxInputFlagInitialCapsAllCharacters,
};

enum KeyboardReturnType {
    kKeyboardReturnTypeDefault = 0,
    kKeyboardReturnTypeDone,
    kKeyboardReturnTypeSend,
    kKeyboardReturnTypeSearch,
    kKeyboardReturnTypeGo,
};

class CCEditBoxImpl;

// Main thread only. The stored input mode, flag and colours record what was last set; the text field
// shows what was forwarded, and nothing is forwarded at creation.
class CCEditBox : public CCControlButton, public CCIMEDelegate
{
public:
    CCEditBox();
    virtual ~CCEditBox();

    // An autoreleased box of `size` over `normal`, with the optional highlighted and disabled
    // backgrounds; null when the background is null or the button cannot be made.
    static CCEditBox *create(const CCSize &size, CCScale9Sprite *normal, CCScale9Sprite *pressed = nullptr,
                             CCScale9Sprite *disabled = nullptr);
    bool initWithSizeAndBackgroundSprite(const CCSize &size, CCScale9Sprite *normal);

    // The target of a touch that ends inside the box: opens the keyboard.
    void touchDownAction(CCObject *sender, unsigned int controlEvent);

    void setDelegate(CCEditBoxDelegate *delegate);
    CCEditBoxDelegate *getDelegate() { return m_pDelegate; }

    // Null texts and font names are ignored.
    void setText(const char *text);
    // The text field's text; "" without one.
    const char *getText();
    void setPlaceHolder(const char *text);
    const char *getPlaceHolder() { return m_strPlaceHolder.c_str(); }

    void setFont(const char *fontName, int fontSize);
    // Forwarded with the stored size once a size is set.
    void setFontName(const char *fontName);
    // Forwarded with the stored name once a name is set.
    void setFontSize(int fontSize);
    void setFontColor(const ccColor3B &color);
    void setPlaceholderFont(const char *fontName, int fontSize);
    void setPlaceholderFontName(const char *fontName);
    void setPlaceholderFontSize(int fontSize);
    void setPlaceholderFontColor(const ccColor3B &color);

    void setInputMode(EditBoxInputMode inputMode);
    void setInputFlag(EditBoxInputFlag inputFlag);
    // A negative length has no limit; 0 refuses every character.
    void setMaxLength(int maxLength);
    int getMaxLength() { return m_nMaxLength; }
    void setReturnType(KeyboardReturnType returnType);

    // The box owns its handler: one that is replaced, unregistered, or still held when the box dies is
    // given back to the script engine.
    void registerScriptEditBoxHandler(int handler);
    void unregisterScriptEditBoxHandler();
    int getScriptEditBoxHandler() { return m_nScriptEditBoxHandler; }

    // The node's own operation, then the platform box's.
    using CCControlButton::setPosition;
    virtual void setPosition(const CCPoint &pos) override;
    virtual void setAnchorPoint(const CCPoint &anchorPoint) override;
    virtual void setContentSize(const CCSize &size) override;
    virtual void setVisible(bool visible) override;
    virtual void visit() override;
    virtual void onEnter() override;
    // Leaving the scene ends editing.
    virtual void onExit() override;

    // Lifts the GL view when the keyboard would cover the box, keeping it 4 points above the keyboard.
    virtual void keyboardWillShow(CCIMEKeyboardNotificationInfo &info) override;
    virtual void keyboardDidShow(CCIMEKeyboardNotificationInfo &info) override;
    // Asks the GL view back down by the distance this box last asked for.
    virtual void keyboardWillHide(CCIMEKeyboardNotificationInfo &info) override;
    virtual void keyboardDidHide(CCIMEKeyboardNotificationInfo &info) override;

protected:
    CCEditBoxImpl *m_pEditBoxImpl; // owned
    CCEditBoxDelegate *m_pDelegate;
    EditBoxInputMode m_eEditBoxInputMode;
    EditBoxInputFlag m_eEditBoxInputFlag;
    KeyboardReturnType m_eKeyboardReturnType;
    std::string m_strText;
    std::string m_strPlaceHolder;
    std::string m_strFontName;
    std::string m_strPlaceholderFontName;
    int m_nFontSize;
    int m_nPlaceholderFontSize;
    ccColor3B m_colText;
    ccColor3B m_colPlaceHolder;
    int m_nMaxLength;
    float m_fAdjustHeight;
    int m_nScriptEditBoxHandler;
};

} // namespace extension
} // namespace tern2d
