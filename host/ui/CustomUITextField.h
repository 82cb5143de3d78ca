// The edit box's native text field: a text field laid over the GL view while an edit box is being
// edited. The GL view looks it up by its class name to close it when the game is touched.
#pragma once

#include "ui/TextField.h"

namespace host {
namespace ui {

class CustomUITextField : public TextField
{
public:
    static std::shared_ptr<CustomUITextField> create(const Rect &frame = Rect())
    {
        return std::shared_ptr<CustomUITextField>(new CustomUITextField(frame));
    }

    bool isKindOfClass(const std::string &className) const override
    {
        return className == "CustomUITextField" || TextField::isKindOfClass(className);
    }

protected:
    explicit CustomUITextField(const Rect &frame) : TextField(frame) {}
};

} // namespace ui
} // namespace host
