// A backdrop that never takes a touch: hit-testing finds neither it nor anything inside it, so touches
// reach the views behind it.
#pragma once

#include "ui/View.h"

class TZMGBackRaundView : public host::ui::View
{
public:
    static std::shared_ptr<TZMGBackRaundView> initWithFrame(const host::ui::Rect &frame)
    {
        return std::shared_ptr<TZMGBackRaundView>(new TZMGBackRaundView(frame));
    }
    bool pointInside(const host::ui::Point &) const override { return false; }

protected:
    explicit TZMGBackRaundView(const host::ui::Rect &frame) : host::ui::View(frame) {}
};
