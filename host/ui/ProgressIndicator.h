// A "please wait" box over the whole window: a spinner with a text under it, or a text alone, on a dark
// rounded box in the centre. While it is up it takes every touch and wheel turn over what it covers, so
// nothing behind it can be tapped or scrolled.
#pragma once

#include "ui/View.h"

namespace host {
namespace ui {

class ActivityIndicatorView;
class Label;

class ProgressIndicator : public View
{
public:
    enum class Mode
    {
        SpinnerAndText,
        TextOnly,
    };

    // Seconds the box fades in and out when animated.
    static constexpr double kFadeDuration = 0.2;

    static std::shared_ptr<ProgressIndicator> create(const std::string &text, Mode mode = Mode::SpinnerAndText);

    bool isKindOfClass(const std::string &className) const override;
    Mode mode() const { return m_mode; }
    void setText(const std::string &text);
    const std::shared_ptr<ActivityIndicatorView> &spinner() const { return m_spinner; }

    // Puts the box over everything on the main window, the spinner turning. False when already shown.
    bool show(bool animated);
    // The same over one view only (a screen's own indicator): the box covers `container`'s bounds.
    bool showInView(View &container, bool animated);
    // Takes the box off the window (after fading out when animated); the spinner stops.
    void hide(bool animated);
    bool isVisible() const { return superview() != nullptr && !m_hiding; }
    // hide(animated) once `delay` seconds of the clock have passed (a timer that holds the indicator).
    void hideAfterDelay(bool animated, double delay);

    // Points between the text (and spinner) and the box's edge; 16 unless set.
    float margin() const { return m_margin; }
    void setMargin(float margin);
    // Moves the box down (positive) from the centre of what it covers.
    float yOffset() const { return m_yOffset; }
    void setYOffset(float offset);
    std::string text() const override;

    // The indicators among `view`'s subviews: the front-most one (null when none), and all of them,
    // back to front.
    static std::shared_ptr<ProgressIndicator> topIndicator(View &view);
    static std::vector<std::shared_ptr<ProgressIndicator>> allIndicators(View &view);

    // Touches stop here, and so does the wheel: what the box covers (the game's view too, where a screen
    // shows it there) takes neither while it is up (DECISIONS D50).
    void touchesBegan(const std::vector<Touch> &) override {}
    void touchesMoved(const std::vector<Touch> &) override {}
    void touchesEnded(const std::vector<Touch> &) override {}
    void touchesCancelled(const std::vector<Touch> &) override {}
    bool scrollWheel(const Point &location, float notchesX, float notchesY) override;

    ~ProgressIndicator() override;

private:
    ProgressIndicator(Mode mode);
    void layOut();
    // A box of text alone is a message to the player that goes by itself: the debug log says what it said
    // when it shows, and that it went when it is taken off or goes with the view it covered.
    void logShown();
    void logGone();

    Mode m_mode;
    std::shared_ptr<View> m_box;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    std::shared_ptr<Label> m_label;
    bool m_hiding = false;
    bool m_logged = false;
    float m_margin = 16.0f;
    float m_yOffset = 0;
};

} // namespace ui
} // namespace host
