// What an edit box tells its delegate: editing began, the text changed while editing, editing ended,
// and the return that follows every end of editing.
#pragma once

#include <string>

namespace tern2d {
namespace extension {

class CCEditBox;

// The box does not own its delegate. Called on the main thread.
class CCEditBoxDelegate
{
public:
    virtual ~CCEditBoxDelegate() {}

    virtual void editBoxEditingDidBegin(CCEditBox *editBox) { (void)editBox; }
    virtual void editBoxEditingDidEnd(CCEditBox *editBox) { (void)editBox; }
    virtual void editBoxTextChanged(CCEditBox *editBox, const std::string &text)
    {
        (void)editBox;
        (void)text;
    }
    virtual void editBoxReturn(CCEditBox *editBox) { (void)editBox; }
};

} // namespace extension
} // namespace tern2d
