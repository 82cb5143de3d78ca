// A one-line label whose text, when wider than the label, scrolls left without end: one point per
// drawing, a redraw asked for every 0.01 s. The text is measured once; each step only moves an offset.
#pragma once

#include "ui/View.h"

#include <memory>

namespace host {
class Timer;
}

class TZMGScrollLabel : public host::ui::Label
{
public:
    static constexpr double kStepSeconds = 0.01;
    // Every drawing uses a box this wide, whatever the label's width.
    static constexpr float kDrawWidth = 320;

    static std::shared_ptr<TZMGScrollLabel> initWithFrame(const host::ui::Rect &frame);
    ~TZMGScrollLabel() override;

    // The owner calls it once after setting the text and the font; it then repeats itself.
    void updateLabel();

    float redColorFloat() const { return m_red; }
    void setRedColorFloat(float value) { m_red = value; }
    float greenColorFloat() const { return m_green; }
    void setGreenColorFloat(float value) { m_green = value; }
    float blueColorFloat() const { return m_blue; }
    void setBlueColorFloat(float value) { m_blue = value; }

    float num() const { return m_num; }
    float max() const { return m_max; }
    const host::ui::Rect &sFrame() const { return m_sFrame; }
    // The offset of the latest drawing.
    float drawnOffset() const { return m_drawn; }
    bool isRepeating() const { return m_timer != nullptr; }

    // One step: the offset moves and wraps.
    void drawRect(const host::ui::Rect &rect) override;

protected:
    explicit TZMGScrollLabel(const host::ui::Rect &frame);
    void draw(cairo_t *cr, float width, float height) override;
    void didMoveToWindow() override;

private:
    void stopRepeating();

    float m_num = 0;
    float m_max = 0;
    float m_drawn = 0;
    host::ui::Rect m_sFrame;
    float m_red = 0;
    float m_green = 0;
    float m_blue = 0;
    std::shared_ptr<host::Timer> m_timer;
};
