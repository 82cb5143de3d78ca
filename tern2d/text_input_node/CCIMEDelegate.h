// An object that can take the keyboard's input: the IME dispatcher attaches one at a time to the
// keyboard and tells all of them when the keyboard shows and hides.
#pragma once

#include "cocoa/CCGeometry.h"

namespace tern2d {

// Both rectangles in design points, as the GL view fills them.
struct CCIMEKeyboardNotificationInfo
{
    CCRect begin;   // the keyboard's frame before the animation
    CCRect end;     // and after it
    float duration; // seconds
};

// Constructing a delegate registers it with the shared dispatcher; destroying it removes it (detaching
// it silently when it is attached). Main thread only.
class CCIMEDelegate
{
public:
    virtual ~CCIMEDelegate();

    // Ask the shared dispatcher to attach this delegate to the keyboard, or to detach it.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    // Vetoes: a delegate refuses to attach or detach unless it answers true.
    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // Typed text: `len` bytes of UTF-8 (not terminated at len).
    virtual void insertText(const char *text, int len)
    {
        (void)text;
        (void)len;
    }
    virtual void deleteBackward() {}
    // The delegate's text, or null.
    virtual const char *getContentText() { return nullptr; }

    virtual void keyboardWillShow(CCIMEKeyboardNotificationInfo &info) { (void)info; }
    virtual void keyboardDidShow(CCIMEKeyboardNotificationInfo &info) { (void)info; }
    virtual void keyboardWillHide(CCIMEKeyboardNotificationInfo &info) { (void)info; }
    virtual void keyboardDidHide(CCIMEKeyboardNotificationInfo &info) { (void)info; }

protected:
    CCIMEDelegate();
};

} // namespace tern2d
