// The SDK's rounded button: a plain button until TzbuttonStyle gives it its look.
#pragma once

#include "ui/Button.h"

class TZButton : public host::ui::Button
{
public:
    static std::shared_ptr<TZButton> initWithFrame(const host::ui::Rect &frame);

    bool isKindOfClass(const std::string &className) const override;
    // A 1-point border, corners of 2 points that clip the content, images darkened while pressed, white
    // titles.
    void TzbuttonStyle();
    // A picture of one colour the size of the button's frame (pixels at scale 1), to be set as a
    // background image; null while the frame is empty.
    std::shared_ptr<host::ui::Image> buttonImageFromColor(const host::ui::Color &color) const;

protected:
    explicit TZButton(const host::ui::Rect &frame) : host::ui::Button(std::string(), frame) {}
};
