// The spinning wheel that says "working": twelve spokes fading round, turning once a second while it
// animates.
#pragma once

#include "ui/View.h"

namespace host {
namespace ui {

class ActivityIndicatorView : public View
{
public:
    // 37 x 37 points, white, like the large white style.
    static std::shared_ptr<ActivityIndicatorView> create();

    bool isKindOfClass(const std::string &className) const override;
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return repeatingRotationPeriod() > 0; }

protected:
    ActivityIndicatorView();
    void draw(cairo_t *cr, float width, float height) override;
};

} // namespace ui
} // namespace host
