// The widget set's single-line text input: an editable label with a limit counted in characters, a
// password display of style characters, and input-method activity turned into events on the next frame.
#pragma once

#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "text_input_node/CCTextFieldTTF.h"

namespace tern2d {
namespace ui {

// The renderer of TextField, and its own text-field delegate: the input-method callbacks only set the
// four flags, which the widget turns into events. Main thread only.
class UICCTextField : public CCTextFieldTTF, public CCTextFieldDelegate
{
public:
    UICCTextField();
    virtual ~UICCTextField();

    // Autoreleased, or null when the label cannot be made; a null placeholder leaves it empty.
    static UICCTextField *create(const char *placeholder, const char *fontName, float fontSize);

    // Only becomes its own delegate: the node itself is not marked running.
    virtual void onEnter() override;

    // Keeps what fits in the limit, whole characters only, and refreshes the password display.
    virtual void insertText(const char *text, int len) override;
    virtual void deleteBackward() override;

    virtual bool onTextFieldAttachWithIME(CCTextFieldTTF *sender) override;
    virtual bool onTextFieldDetachWithIME(CCTextFieldTTF *sender) override;
    // A lone "\n" ends the input and sets no flag; other text is refused once the limit is reached.
    virtual bool onTextFieldInsertText(CCTextFieldTTF *sender, const char *text, int len) override;
    virtual bool onTextFieldDeleteBackward(CCTextFieldTTF *sender, const char *delText, int len) override;

    void setMaxLengthEnabled(bool enable) { m_bMaxLengthEnabled = enable; }
    bool isMaxLengthEnabled() const { return m_bMaxLengthEnabled; }
    void setMaxLength(int length) { m_nMaxLength = length; }
    int getMaxLength() const { return m_nMaxLength; }
    void setPasswordEnabled(bool enable) { m_bPasswordEnabled = enable; }
    bool isPasswordEnabled() const { return m_bPasswordEnabled; }
    // Taken only when it is one printable ASCII character other than space (33 to 126).
    void setPasswordStyleText(const char *styleText);
    const char *getPasswordStyleText() const { return m_strPasswordStyleText.c_str(); }
    // Shows one style character per character of the text, at most the limit when it is on.
    void setPasswordText(const char *text);

    void setAttachWithIME(bool attach) { m_bAttachWithIME = attach; }
    bool getAttachWithIME() const { return m_bAttachWithIME; }
    void setDetachWithIME(bool detach) { m_bDetachWithIME = detach; }
    bool getDetachWithIME() const { return m_bDetachWithIME; }
    void setInsertText(bool insert) { m_bInsertText = insert; }
    bool getInsertText() const { return m_bInsertText; }
    void setDeleteBackward(bool deleteBackward) { m_bDeleteBackward = deleteBackward; }
    bool getDeleteBackward() const { return m_bDeleteBackward; }

protected:
    bool m_bMaxLengthEnabled;
    int m_nMaxLength;
    bool m_bPasswordEnabled;
    std::string m_strPasswordStyleText;
    bool m_bAttachWithIME;
    bool m_bDetachWithIME;
    bool m_bInsertText;
    bool m_bDeleteBackward;
};

// Values published to scripts.
enum TextFiledEventType {
    TEXTFIELD_EVENT_ATTACH_WITH_IME = 0,
    TEXTFIELD_EVENT_DETACH_WITH_IME = 1,
    TEXTFIELD_EVENT_INSERT_TEXT = 2,
    TEXTFIELD_EVENT_DELETE_BACKWARD = 3,
};

typedef void (CCObject::*SEL_TextFieldEvent)(CCObject *sender, TextFiledEventType type);

// Touch-enabled when new; a touch that hits it opens the keyboard. Events for what the input method did
// arrive at the next frame update, one per kind, in the order attach, detach, insert, delete. Main thread
// only.
class TextField : public Widget
{
public:
    TextField();
    virtual ~TextField();

    static TextField *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual bool init() override;
    virtual void onEnter() override;
    virtual void update(float dt) override;
    virtual std::string getDescription() const override;

    // Cut to the limit when it is on. In password mode the text is typed in (an insert event follows);
    // otherwise it replaces the text with no event.
    void setText(const std::string &text);
    // The input text, also in password mode.
    const char *getStringValue();
    void setPlaceHolder(const std::string &value);
    const char *getPlaceHolder();
    void setFontSize(int size);
    int getFontSize();
    void setFontName(const std::string &name);
    const char *getFontName();
    // These last until the next scale fit, which sets the renderer's box to the widget's size again.
    void setTextAreaSize(const CCSize &size);
    void setTextHorizontalAlignment(CCTextAlignment alignment);
    void setTextVerticalAlignment(CCVerticalTextAlignment alignment);

    void setMaxLengthEnabled(bool enable);
    bool isMaxLengthEnabled();
    void setMaxLength(int length);
    int getMaxLength();
    void setPasswordEnabled(bool enable);
    bool isPasswordEnabled();
    // The renderer may refuse it; the widget keeps and reports it anyway. Null changes nothing.
    void setPasswordStyleText(const char *styleText);
    const char *getPasswordStyleText() const { return m_strPasswordStyleText.c_str(); }

    // A touch area of its own, centred on the anchor as the widget's size would be.
    void setTouchSize(const CCSize &size);
    CCSize getTouchSize() const { return CCSize(m_fTouchWidth, m_fTouchHeight); }
    void setTouchAreaEnabled(bool enable) { m_bUseTouchArea = enable; }
    virtual bool hitTest(const CCPoint &point) override;
    virtual bool onTouchBegan(CCTouch *touch, CCEvent *event) override;

    void attachWithIME();
    virtual void didNotSelectSelf();

    // Replaces the listener; the target is not retained.
    void addEventListenerTextField(CCObject *target, SEL_TextFieldEvent selector);

    bool getAttachWithIME();
    void setAttachWithIME(bool attach);
    bool getDetachWithIME();
    void setDetachWithIME(bool detach);
    bool getInsertText();
    void setInsertText(bool insert);
    bool getDeleteBackward();
    void setDeleteBackward(bool deleteBackward);

    virtual void setAnchorPoint(const CCPoint &anchor) override;
    virtual const CCSize &getContentSize() override;
    virtual CCNode *getVirtualRenderer() override;

protected:
    virtual void initRenderer() override;
    virtual void onSizeChanged() override;
    virtual void updateTextureColor() override;
    virtual void updateTextureOpacity() override;
    virtual void updateTextureRGBA() override;
    virtual Widget *createCloneInstance() override;
    virtual void copySpecialProperties(Widget *model) override;

    void attachWithIMEEvent();
    void detachWithIMEEvent();
    void insertTextEvent();
    void deleteBackwardEvent();
    void sendTextFieldEvent(TextFiledEventType type);
    void textfieldRendererScaleChangedWithSize();

    UICCTextField *m_pTextFieldRenderer; // a node child at z -1
    float m_fTouchWidth;
    float m_fTouchHeight;
    bool m_bUseTouchArea;
    CCObject *m_pTextFieldEventListener; // not retained
    SEL_TextFieldEvent m_pfnTextFieldEventSelector;
    std::string m_strPasswordStyleText;
};

} // namespace ui
} // namespace tern2d

// Turns `&Class::method` of any CCObject subclass into a text-field listener selector.
#define textfieldeventselector(_SELECTOR) static_cast<tern2d::ui::SEL_TextFieldEvent>(&_SELECTOR)
