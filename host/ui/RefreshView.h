// Pull-to-refresh for a scroll view: a pull-down view above its content and a pull-up view below it.
// Pulled far enough (kHeight) and let go, a view starts refreshing: it stays in sight (the scroll
// view's inset grows by its height), shows "正在加载，请稍候" and calls its begin-refreshing callback
// until its owner ends the refreshing state. The pull-down view also shows when a refresh last ended,
// kept in the user defaults across runs. Main thread only.
#pragma once

#include "ui/ImageView.h"
#include "ui/ScrollView.h"

#include <functional>
#include <memory>
#include <string>

namespace host {
namespace ui {

class RefreshView : public View, public ScrollViewObserver
{
public:
    enum class State
    {
        Normal,
        Pulling,
        Refreshing,
    };
    using Callback = std::function<void(RefreshView &)>;

    static constexpr float kHeight = 64.0f;
    // The arrow shown beside the texts: "arrow.png" at the top of the application bundle (none when the
    // bundle has no such picture).
    static constexpr const char *kArrowImageName = "arrow.png";

    bool isKindOfClass(const std::string &className) const override;
    // The class's own name, for logs.
    virtual const char *className() const = 0;

    // Runs when the view starts refreshing, with the view; it may end the state at once.
    void setBeginRefreshingCallback(Callback callback) { m_callback = std::move(callback); }

    // Puts the view into the scroll view's content and follows its scrolling; another scroll view it
    // followed is left first.
    void attachTo(const std::shared_ptr<ScrollView> &scrollView);
    // Leaves the scroll view (ending a refresh first, without the callback).
    void detach();
    ScrollView *scrollView() const { return m_scrollView.lock().get(); }

    // Starts refreshing (nothing when already refreshing): keeps the view in sight and calls back.
    void beginRefreshing();
    // Back to the resting state: the inset it took is given back and the content settles.
    void endRefreshing();
    bool isRefreshing() const { return m_state == State::Refreshing; }
    State state() const { return m_state; }

    // The status line shown now.
    std::string statusText() const;

    void scrollViewDidScroll(ScrollView &scrollView) override;
    void scrollViewDidChangeContentSize(ScrollView &scrollView) override;
    void scrollViewDidEndDragging(ScrollView &scrollView) override;

protected:
    RefreshView();
    void layoutSubviews() override;

    // The status texts of the three states.
    virtual const char *textFor(State state) const = 0;
    // How far the content is pulled past this view's edge now (negative: not past it).
    virtual float pulledDistance(const ScrollView &scrollView) const = 0;
    // Where the view sits in the content.
    virtual float contentY(const ScrollView &scrollView) const = 0;
    // Adds (or with a negative `amount`, gives back) room at this view's edge.
    virtual void growInset(ScrollView &scrollView, float amount) const = 0;
    // After the refreshing state began: brings the view into sight.
    virtual void reveal(ScrollView &scrollView) const { (void)scrollView; }
    // After the refreshing state ended.
    virtual void didEndRefreshing() {}
    // True for an arrow pointing up at rest.
    virtual bool arrowPointsUp() const = 0;

    void setState(State state);
    void placeInContent();
    const std::shared_ptr<Label> &statusLabel() const { return m_status; }

private:
    std::weak_ptr<ScrollView> m_scrollView;
    Callback m_callback;
    State m_state = State::Normal;
    float m_takenInset = 0;
    std::shared_ptr<Label> m_status;
    std::shared_ptr<ImageView> m_arrow;
};

// Above the content: pull down to reload.
class RefreshHeaderView : public RefreshView
{
public:
    // The user-defaults key of the time (seconds since the epoch) the last refresh ended.
    static constexpr const char *kLastUpdatedKey = "host.ui.RefreshHeaderView.lastUpdated";

    static std::shared_ptr<RefreshHeaderView> create();
    bool isKindOfClass(const std::string &className) const override;
    const char *className() const override { return "RefreshHeaderView"; }

    // "最后更新：" and the time of the last refresh: "今天 HH:mm" on today's date, "MM-dd HH:mm" in the
    // current year, "yyyy-MM-dd HH:mm" before it (local time); empty while no refresh has ended.
    std::string lastUpdatedText() const;
    // The time part alone for a moment `then` seen at `now` (seconds since the epoch).
    static std::string formatUpdateTime(double then, double now);

protected:
    RefreshHeaderView();
    void layoutSubviews() override;
    const char *textFor(State state) const override;
    float pulledDistance(const ScrollView &scrollView) const override;
    float contentY(const ScrollView &scrollView) const override;
    void growInset(ScrollView &scrollView, float amount) const override;
    void reveal(ScrollView &scrollView) const override;
    void didEndRefreshing() override;
    bool arrowPointsUp() const override { return false; }
    void didMoveToWindow() override;

private:
    void showLastUpdated();
    std::shared_ptr<Label> m_time;
};

// Below the content: pull up to load more.
class RefreshFooterView : public RefreshView
{
public:
    static std::shared_ptr<RefreshFooterView> create();
    bool isKindOfClass(const std::string &className) const override;
    const char *className() const override { return "RefreshFooterView"; }

protected:
    RefreshFooterView() = default;
    const char *textFor(State state) const override;
    float pulledDistance(const ScrollView &scrollView) const override;
    float contentY(const ScrollView &scrollView) const override;
    void growInset(ScrollView &scrollView, float amount) const override;
    bool arrowPointsUp() const override { return true; }

private:
    // The bottom of what the footer follows: the content, or the visible area when the content is
    // shorter.
    static float contentBottom(const ScrollView &scrollView);
};

} // namespace ui
} // namespace host
