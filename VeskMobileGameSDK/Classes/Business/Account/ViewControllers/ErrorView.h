// The SDK's full-screen panel for a failed load: an illustration, "出错了！", a hint to check the network
// and a "刷新" button that asks the owning screen to load again. The owner lays it over its content
// (tag 10010 by convention) and removes it in its refresh; the view never removes itself. Main thread.
#pragma once

#include "ui/View.h"

#include <memory>

class ErrorViewRefreshDelegate
{
public:
    virtual ~ErrorViewRefreshDelegate() = default;
    // Loads the failed page or list again. A delegate that leaves it out is told nothing.
    virtual void refreshCurrentView() {}
};

class ErrorView : public host::ui::View
{
public:
    // The tags of the parts, made on the first display pass and found again by them afterwards.
    static constexpr int kImageTag = 60000;
    static constexpr int kTitleTag = 60001;
    static constexpr int kHintTag = 60002;
    static constexpr int kButtonTag = 60003;

    // An opaque light-grey view with no parts yet.
    static std::shared_ptr<ErrorView> initWithFrame(const host::ui::Rect &frame);
    bool isKindOfClass(const std::string &className) const override;

    // Held weakly: the owning screen outlives the view it shows.
    void setDelegate(const std::weak_ptr<ErrorViewRefreshDelegate> &delegate) { m_delegate = delegate; }
    std::shared_ptr<ErrorViewRefreshDelegate> delegate() const { return m_delegate.lock(); }

    // The action of "刷新": tells the delegate, if one is still there; nothing else.
    void refreshButtonClicked();

    // Makes the missing parts and places all four for the size of `rect` (negative sizes count as 0).
    // An owner whose view changed size asks for it again with setNeedsDisplay.
    void drawRect(const host::ui::Rect &rect) override;

protected:
    explicit ErrorView(const host::ui::Rect &frame);

private:
    std::weak_ptr<ErrorViewRefreshDelegate> m_delegate;
};
