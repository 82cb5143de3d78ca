/*
 * Adds pull-to-refresh to a scroll view, at the top or the bottom. The base class observes the
 * scroll view and runs the states: a drag switches between Normal and Pulling, letting go in
 * Pulling starts Refreshing, and endRefreshing returns to Normal. The header and footer classes
 * supply what depends on the edge: the pulled distance, the resting place, the inset to grow and
 * the texts. m_takenInset remembers the inset added for a refresh, so that ending or detaching
 * gives back the same amount. The header also stores and shows the time of the last refresh.
 */
#include "ui/RefreshView.h"

#include "defaults/UserDefaultsStore.h"
#include "dispatch/WallClock.h"
#include "fs/AppPaths.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

namespace host {
namespace ui {

namespace {

const Color kTextColor{90 / 255.0f, 90 / 255.0f, 90 / 255.0f, 1};

std::shared_ptr<Image> arrowImage()
{
    const std::string path = AppPaths::bundleDir() + "/" + RefreshView::kArrowImageName;
    // The overload with an error code reports a missing file as false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return nullptr;
    }
    return Image::fromPngFile(path);
}

std::tm localTime(double seconds)
{
    const std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::string formatTime(const char *format, const std::tm &time)
{
    char buffer[64];
    const size_t n = std::strftime(buffer, sizeof buffer, format, &time);
    // strftime returns 0 when the result does not fit, and the buffer is then unspecified; the
    // length n makes that an empty string.
    return std::string(buffer, n);
}

} // namespace

// Sets no state: textFor belongs to the subclasses, whose overrides are not in effect while the
// base is being constructed. Each create therefore calls setState(Normal) afterwards.
RefreshView::RefreshView() : View(Rect{0, 0, 320, kHeight})
{
    setAutoresizingMask(kFlexibleWidth);
    m_status = Label::create("");
    m_status->setFont("", 13, true);
    m_status->setTextColor(kTextColor);
    m_status->setAlignment(Label::Alignment::Center);
    addSubview(m_status);
    m_arrow = ImageView::create();
    m_arrow->setImage(arrowImage());
    addSubview(m_arrow);
}

bool RefreshView::isKindOfClass(const std::string &className) const
{
    return className == "RefreshView" || View::isKindOfClass(className);
}

void RefreshView::layoutSubviews()
{
    const float width = frame().width;
    m_status->setFrame(Rect{0, 12, width, 20});
    const std::shared_ptr<Image> &arrow = m_arrow->image();
    const float w = arrow ? arrow->pointWidth() : 0;
    const float h = arrow ? arrow->pointHeight() : 0;
    // The arrow's centre stays 100 points left of the middle: at width 320 a 20 point wide arrow
    // starts at 160 - 100 - 10 = 50. Without an image it has no size.
    m_arrow->setFrame(Rect{width / 2 - 100 - w / 2, (kHeight - h) / 2, w, h});
}

// Detaches first, so a refresh still running on the old scroll view gives its inset back there.
// m_scrollView must be set before placeInContent, which reads it. A null scroll view just
// detaches.
void RefreshView::attachTo(const std::shared_ptr<ScrollView> &scrollView)
{
    detach();
    if (!scrollView) {
        return;
    }
    m_scrollView = scrollView;
    scrollView->contentView()->addSubview(shared_from_this());
    scrollView->addObserver(std::dynamic_pointer_cast<ScrollViewObserver>(shared_from_this()));
    setState(State::Normal);
    placeInContent();
}

// Breaks off a refresh without didEndRefreshing, so the header records no time for it. The state
// is set directly; label and arrow catch up with setState in the next attachTo.
void RefreshView::detach()
{
    std::shared_ptr<ScrollView> scrollView = m_scrollView.lock();
    if (!scrollView) {
        return;
    }
    if (isRefreshing()) {
        growInset(*scrollView, -m_takenInset);
        m_takenInset = 0;
        m_state = State::Normal;
    }
    scrollView->removeObserver(this);
    m_scrollView.reset();
    removeFromSuperview();
}

void RefreshView::placeInContent()
{
    if (std::shared_ptr<ScrollView> scrollView = m_scrollView.lock()) {
        const Rect wanted{0, contentY(*scrollView), scrollView->frame().width, kHeight};
        const Rect &now = frame();
        // Runs on every scroll step, so the frame is set only when it really differs.
        if (now.x != wanted.x || now.y != wanted.y || now.width != wanted.width || now.height != wanted.height) {
            setFrame(wanted);
        }
    }
}

void RefreshView::setState(State state)
{
    m_state = state;
    m_status->setText(textFor(state));
    m_arrow->setHidden(state == State::Refreshing);
    // Pulling flips the edge's usual direction. Where arrowPointsUp() is false, Normal gives false
    // and no rotation, and Pulling gives true and a half turn.
    const bool up = arrowPointsUp() != (state == State::Pulling);
    m_arrow->setTransform(up ? Transform::rotation(static_cast<float>(M_PI)) : Transform());
    setNeedsLayout();
}

std::string RefreshView::statusText() const
{
    return m_status->text();
}

// Works without a scroll view too: then only the state changes and the callback runs.
void RefreshView::beginRefreshing()
{
    if (isRefreshing()) {
        return;
    }
    const std::shared_ptr<View> keep = shared_from_this();
    // Comes before the inset and offset change, so that scroll notices they cause find
    // isRefreshing() true and leave the state alone.
    setState(State::Refreshing);
    if (std::shared_ptr<ScrollView> scrollView = m_scrollView.lock()) {
        m_takenInset = kHeight;
        growInset(*scrollView, m_takenInset);
        reveal(*scrollView);
    }
    if (m_callback) {
        // A copy, so the callback may replace m_callback while it runs; `keep` likewise holds the
        // view if the callback detaches it.
        const Callback callback = m_callback;
        callback(*this);
    }
}

void RefreshView::endRefreshing()
{
    if (!isRefreshing()) {
        return;
    }
    setState(State::Normal);
    if (std::shared_ptr<ScrollView> scrollView = m_scrollView.lock()) {
        // The inset goes back before the limits are read, so the clamp uses the range that holds
        // without the refresh. While a finger is dragging, the offset is left to it.
        growInset(*scrollView, -m_takenInset);
        m_takenInset = 0;
        const float y = std::clamp(scrollView->contentOffset().y, scrollView->minimumOffsetY(),
                                   scrollView->maximumOffsetY());
        if (!scrollView->isDragging()) {
            scrollView->setContentOffset(Point{scrollView->contentOffset().x, y}, true);
        }
    }
    didEndRefreshing();
}

void RefreshView::scrollViewDidScroll(ScrollView &scrollView)
{
    // The insets (another pull view's refresh) and the view's size move the resting place too.
    placeInContent();
    // Only a finger on the view can arm a refresh; a scroll that coasts past the edge cannot.
    // Pushing back under kHeight before letting go returns to Normal, and the release then starts
    // nothing.
    if (isRefreshing() || !scrollView.isDragging()) {
        return;
    }
    const State wanted = pulledDistance(scrollView) >= kHeight ? State::Pulling : State::Normal;
    if (wanted != m_state) {
        setState(wanted);
    }
}

void RefreshView::scrollViewDidChangeContentSize(ScrollView &)
{
    placeInContent();
}

void RefreshView::scrollViewDidEndDragging(ScrollView &)
{
    if (m_state == State::Pulling) {
        beginRefreshing();
    }
}

// Pull-down.

std::shared_ptr<RefreshHeaderView> RefreshHeaderView::create()
{
    std::shared_ptr<RefreshHeaderView> view(new RefreshHeaderView());
    view->setState(State::Normal);
    view->showLastUpdated();
    return view;
}

RefreshHeaderView::RefreshHeaderView()
{
    m_time = Label::create("");
    m_time->setFont("", 12);
    m_time->setTextColor(kTextColor);
    m_time->setAlignment(Label::Alignment::Center);
    addSubview(m_time);
}

bool RefreshHeaderView::isKindOfClass(const std::string &className) const
{
    return className == "RefreshHeaderView" || RefreshView::isKindOfClass(className);
}

void RefreshHeaderView::layoutSubviews()
{
    RefreshView::layoutSubviews();
    m_time->setFrame(Rect{0, 34, frame().width, 18});
}

const char *RefreshHeaderView::textFor(State state) const
{
    // There is no default, so compilers can warn when State gains a value; Refreshing takes the
    // return below.
    switch (state) {
    case State::Normal:
        return "下拉即可刷新";
    case State::Pulling:
        return "松开立即刷新";
    case State::Refreshing:
        break;
    }
    return "正在加载，请稍候";
}

// Measured from the resting offset, which is minus the top inset: with an inset of 20, offset -20
// gives 0 and offset -80 gives 60. Below zero once the content is scrolled up.
float RefreshHeaderView::pulledDistance(const ScrollView &scrollView) const
{
    return -(scrollView.contentOffset().y + scrollView.contentInset().top);
}

float RefreshHeaderView::contentY(const ScrollView &) const
{
    return -kHeight;
}

// A negative amount gives the space back.
void RefreshHeaderView::growInset(ScrollView &scrollView, float amount) const
{
    EdgeInsets inset = scrollView.contentInset();
    inset.top += amount;
    scrollView.setContentInset(inset);
}

// Reads the minimum offset after beginRefreshing has grown the inset, so the scroll ends with the
// header in view.
void RefreshHeaderView::reveal(ScrollView &scrollView) const
{
    scrollView.setContentOffset(Point{scrollView.contentOffset().x, scrollView.minimumOffsetY()}, true);
}

// The time goes into the shared defaults under one key, so other header views show it too when
// they next read it.
void RefreshHeaderView::didEndRefreshing()
{
    UserDefaultsStore &defaults = UserDefaultsStore::standard();
    defaults.setDouble(kLastUpdatedKey, WallClock::nowSeconds());
    defaults.synchronize();
    showLastUpdated();
}

void RefreshHeaderView::didMoveToWindow()
{
    // Another pull-down view may have refreshed since; "今天" may have become yesterday.
    showLastUpdated();
}

std::string RefreshHeaderView::formatUpdateTime(double then, double now)
{
    const std::tm t = localTime(then);
    const std::tm n = localTime(now);
    // The day of the year alone would also match the same day of another year. A time at 08:07
    // today gives "今天 08:07"; an earlier day this year adds month and day, and another year adds
    // the year as well.
    if (t.tm_year == n.tm_year && t.tm_yday == n.tm_yday) {
        return "今天 " + formatTime("%H:%M", t);
    }
    if (t.tm_year == n.tm_year) {
        return formatTime("%m-%d %H:%M", t);
    }
    return formatTime("%Y-%m-%d %H:%M", t);
}

std::string RefreshHeaderView::lastUpdatedText() const
{
    return m_time->text();
}

void RefreshHeaderView::showLastUpdated()
{
    const std::optional<double> then = UserDefaultsStore::standard().doubleForKey(kLastUpdatedKey);
    // The label stays empty until a first refresh has been stored.
    m_time->setText(then ? "最后更新：" + formatUpdateTime(*then, WallClock::nowSeconds()) : std::string());
}

// Pull-up.

std::shared_ptr<RefreshFooterView> RefreshFooterView::create()
{
    std::shared_ptr<RefreshFooterView> view(new RefreshFooterView());
    view->setState(State::Normal);
    return view;
}

bool RefreshFooterView::isKindOfClass(const std::string &className) const
{
    return className == "RefreshFooterView" || RefreshView::isKindOfClass(className);
}

const char *RefreshFooterView::textFor(State state) const
{
    switch (state) {
    case State::Normal:
        return "正在加载更多内容";
    case State::Pulling:
        return "松开立即加载更多内容";
    case State::Refreshing:
        break;
    }
    return "正在加载，请稍候";
}

// Content shorter than the view counts as filling it: 200 points in a view 480 high with no top
// inset give 480, which puts the footer just past the lower edge instead of in the middle of the
// view.
float RefreshFooterView::contentBottom(const ScrollView &scrollView)
{
    return std::max(scrollView.contentSize().y, scrollView.frame().height - scrollView.contentInset().top);
}

// Content of 1000 in a view 480 high with a bottom inset of 20 rests at offset 540: 540 + 480 - 20
// - 1000 = 0. At offset 600 the distance is 60.
float RefreshFooterView::pulledDistance(const ScrollView &scrollView) const
{
    return scrollView.contentOffset().y + scrollView.frame().height - scrollView.contentInset().bottom -
           contentBottom(scrollView);
}

float RefreshFooterView::contentY(const ScrollView &scrollView) const
{
    return contentBottom(scrollView);
}

void RefreshFooterView::growInset(ScrollView &scrollView, float amount) const
{
    EdgeInsets inset = scrollView.contentInset();
    inset.bottom += amount;
    scrollView.setContentInset(inset);
}

} // namespace ui
} // namespace host
