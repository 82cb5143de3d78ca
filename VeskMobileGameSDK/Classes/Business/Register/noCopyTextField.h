// A text field whose edit menu offers neither paste nor selection (the registration's password field).
#pragma once

#include "ui/TextField.h"

class noCopyTextField : public host::ui::TextField
{
public:
    static std::shared_ptr<noCopyTextField> initWithFrame(const host::ui::Rect &frame)
    {
        return std::shared_ptr<noCopyTextField>(new noCopyTextField(frame));
    }
    bool canPerformAction(const std::string &action) const override
    {
        if (action == "paste:" || action == "select:" || action == "selectAll:") {
            return false;
        }
        return host::ui::TextField::canPerformAction(action);
    }

protected:
    explicit noCopyTextField(const host::ui::Rect &frame) : host::ui::TextField(frame) {}
};
