// A row of segments, one of them selected; a tap selects a segment and runs the value-changed action.
// It takes the segmented-control appearance in force when it is made.
#pragma once

#include "ui/Appearance.h"
#include "ui/View.h"

#include <functional>
#include <vector>

namespace host {
namespace ui {

class SegmentedControl : public View
{
public:
    static std::shared_ptr<SegmentedControl> create(const std::vector<std::string> &titles, const Rect &frame = Rect());

    bool isKindOfClass(const std::string &className) const override;
    size_t numberOfSegments() const { return m_titles.size(); }
    std::string titleForSegment(size_t index) const;
    // -1: none.
    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool momentary) { m_momentary = momentary; }
    const Color &tintColor() const { return m_tint; }
    void setTintColor(const Color &color);
    // The platform's style value (2 the bar style); kept, drawn alike.
    int controlStyle() const { return m_style; }
    void setControlStyle(int style) { m_style = style; }
    const SegmentedControlAppearance &looks() const { return m_looks; }
    // Runs after a tap changed the selection.
    void setValueChangedAction(std::function<void()> action) { m_onChange = std::move(action); }

    // A tap selects the segment under the finger (a momentary control selects none afterwards).
    void touchesBegan(const std::vector<Touch> &) override {}
    void touchesEnded(const std::vector<Touch> &touches) override;
    bool tapSegment(size_t index);

protected:
    SegmentedControl(const std::vector<std::string> &titles, const Rect &frame);
    // With background images: each segment's image of its state, the divider image between segments
    // and the titles in their attributes; without: the flat look of a tinted outline.
    void draw(cairo_t *cr, float width, float height) override;

private:
    std::vector<std::string> m_titles;
    int m_selected = -1;
    bool m_momentary = false;
    Color m_tint{0.0f, 0.478f, 1.0f, 1.0f};
    int m_style = 0;
    SegmentedControlAppearance m_looks;
    std::function<void()> m_onChange;
};

} // namespace ui
} // namespace host
