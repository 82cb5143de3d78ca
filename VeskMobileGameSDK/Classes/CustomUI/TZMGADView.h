// A 320 x 50 banner that pages through the ads' pictures: built on its first drawing, it advances by
// itself every 3 seconds, wraps around through copies of the last and first ads at its ends, opens an
// ad's link when tapped and can be closed. Main thread.
#pragma once

#include "Core/TZMGADModel.h"

#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

#include <memory>
#include <vector>

namespace host {
class Timer;
}

class TZMGADView : public host::ui::View, public host::ui::ScrollViewObserver
{
public:
    static constexpr int kScrollViewTag = 10000;
    static constexpr int kCloseButtonTag = 10001;
    static constexpr float kPageWidth = 320;
    static constexpr float kPageHeight = 50;
    static constexpr double kAdvanceSeconds = 3.0;
    static constexpr double kAdvanceAnimationSeconds = 0.5;
    static constexpr double kRemovalDelaySeconds = 0.5;
    static constexpr const char *kClosedNotification = "CHANGESCROVIEWEFREAM";

    static std::shared_ptr<TZMGADView> initWithFrame(const host::ui::Rect &frame);
    ~TZMGADView() override;

    const std::vector<std::shared_ptr<TZMGADModel>> &dataArray() const { return m_dataArray; }
    void setDataArray(std::vector<std::shared_ptr<TZMGADModel>> ads);

    // Builds the banner on the first drawing and places it again on every one.
    void drawRect(const host::ui::Rect &rect) override;
    // The advance timer's tick.
    void scrollTimer();
    // After an advance or a swipe: the copies at the ends give way to the ads they copy.
    void timerDidStop();
    void scrollViewDidEndDecelerating(host::ui::ScrollView &scrollView) override;
    // A page tapped: its ad's link opens.
    void disAD(const host::ui::Button &page);
    void closeAD();
    void removeself();

    bool hasTimer() const { return m_timer != nullptr; }
    host::ui::ScrollView *scrollView() const;

protected:
    explicit TZMGADView(const host::ui::Rect &frame);

private:
    void buildPages(float width);
    void startTimer();
    void stopTimer();
    std::shared_ptr<host::ui::Button> makePage(std::size_t page, std::size_t ad);

    std::vector<std::shared_ptr<TZMGADModel>> m_dataArray;
    std::shared_ptr<host::Timer> m_timer;
    // The number of ads the pages were built for.
    std::size_t m_builtCount = 0;
};
