// The root of the view tree: the app's one window. Its subviews are its content, back to front;
// alerts are presented over them as its front-most subviews. It keeps the first responder and routes
// the screen's touches to the views they land on. While an alert (or an action sheet) is up it holds the
// window: touches and the wheel reach only it and what stands in front of it, and the keyboard's keys
// reach nothing behind it (Keyboard).
#pragma once

#include "ui/View.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace host {
struct PointerEvent;
struct WheelEvent;

namespace ui {

enum class TouchPhase
{
    Began,
    Moved,
    Ended,
    Cancelled,
};

class ViewController;

class Window : public View
{
public:
    // The app's window, made on first use with an empty frame; the host sets its frame to its surface's
    // size in points when it opens the surface. Main thread only.
    static Window &main();

    // Window levels: the app's window lies at the normal level, the status bar at its own.
    static constexpr float kLevelNormal = 0.0f;
    static constexpr float kLevelStatusBar = 1000.0f;
    // An extra window over the app's (an overlay). Its level and transform are recorded; the compositor
    // draws only the app's window. It stays listed among extraWindows while it lives.
    static std::shared_ptr<Window> create(const Rect &frame);
    // The live extra windows, lowest level first (equal levels in creation order).
    static std::vector<Window *> extraWindows();
    ~Window() override;
    float windowLevel() const { return m_level; }
    void setWindowLevel(float level) { m_level = level; }

    bool isKindOfClass(const std::string &className) const override;
    // Inside the frame, or past its edge on a view of the window that takes a click there, unless a view
    // in front of that one takes a click at the frame's nearest point: the surface may grow after launch
    // while the window keeps its size, and the game's view then rests below it, under its picture, however
    // far (CCEGLView::layoutSubviews); a screen over the game at the window's edge keeps the clicks beyond
    // it from the game as well.
    bool pointInside(const Point &point) const override;

    // How wide the surface shows this window, in points, as the view resting over the surface (the game's)
    // tells it: a surface narrowed after launch shows less than the frame, which keeps the launch size. It
    // counts while `source` lies on this window; before any, and once that view has left, the frame's width
    // is the answer, so a width no view stands for moves nothing. A change is heard by every view on the
    // window, parents before children (View::shownWidthDidChange).
    void setShownWidth(float width, const View &source);
    float shownWidth() const;

    // The front-most alert or action sheet among this window's subviews, while one is shown; null when
    // there is none. An alert goes only by its buttons. It holds the window's input (DECISIONS D48).
    View *modalView() const;
    // Whether `view` is an alert or an action sheet: shown on a window, it holds it.
    static bool holdsWindow(const View &view);
    // Whether input may reach `view` now: no alert holds the window, or `view` lies in the front-most
    // alert or in front of it. False for a view of another window.
    bool takesInput(const View &view) const;
    // Where a touch or the wheel at `location` lands: the view hit-testing finds there, or null when
    // that lies behind the alert that holds the window (or nothing was hit).
    std::shared_ptr<View> inputTarget(const Point &location);

    // One report of a finger on the screen, at `location` in window points. A touch that begins goes to
    // the view it lands on (inputTarget); every later report of the same id goes to that view, wherever
    // the finger is. False when no view took the report (nothing hit, a touch that began behind an alert,
    // or an unknown id). A later report of a touch whose view an alert now holds from input cancels it
    // there instead (false).
    bool sendTouch(TouchPhase phase, int id, const Point &location);
    // An alert or action sheet has just come to the window (shown, added or inserted): every touch in
    // progress on a view that no longer takes input is cancelled where it last was, so that its end acts on
    // nothing behind the alert.
    void cancelTouchesBehindAlert();
    // The touch id of the desktop's one pointer.
    static constexpr int kPointerTouchId = 1;
    // The surface's pointer (a report in surface pixels, `scale` pixels a point) as the finger kPointerTouchId.
    // A press that begins less than 0.4 s after the last one ended and within 5 points of where it ended (a
    // double click's second, or third) is dropped whole, from press to release (false), where it lands on a
    // view that came onto the window or into sight there (put on it, or it or a view it lies in unhidden), or
    // inside one that did (a page pushed inside a presented screen, the page a pop puts back, a face a button
    // unhides in its own place, a new root), after the first press of these clicks began and less than 0.5 s
    // ago; and where an earlier press of these clicks, released less than 0.5 s ago, took away the view it
    // began on (it left the window or was hidden while that press was down or its release was handled) or
    // began on an alert, an action sheet or a presented screen (it went, or is going), and this one does not
    // land on that view. What came or was uncovered so is unseen yet. What a press shows inside the view it
    // began on (a highlight, a pressed picture) is part of that view, not new; alpha counts for nothing, as
    // a hit ignores it. So a second press is dropped on what the first brought or uncovered at its release,
    // and a third only while it begins less than 0.5 s after the first release; on what the first brought
    // as it began, only while hold and gap together are under 0.5 s. A dropped press began on nothing. A
    // wheel turn a view takes ends the clicks (sendWheel). Times are the host clock's; a time read on a
    // clock since replaced counts as long ago. Why, and the cases: DECISIONS D49.
    bool sendPointer(const PointerEvent &event, float scale);
    // The surface's wheel (a report in surface pixels, `scale` pixels a point): offered to the view under
    // the pointer (inputTarget), then up its superviews, until one scrolls (View::scrollWheel). False when
    // none took it. A turn taken ends the pointer's clicks: the next press is a first one, whatever the
    // scroll moved or brought under it.
    bool sendWheel(const WheelEvent &event, float scale);
    // A tap as a finger makes it: down and up at the centre of `view`. True when the touch landed on
    // `view` or inside it; false for a view that is not in this window, hidden, behind an alert, or
    // covered at its centre by another view (which then gets the tap, as it would from a finger).
    bool tap(const View &view);
    // Down and up at `location`; false when no view took the press.
    bool tapAt(const Point &location);

    View *firstResponder() const;
    // Tab: the next text field or text view of the screen (the previous one with `backwards`) becomes
    // first responder. The screen's fields are those a click could reach now were the keyboard not in
    // front (shown, taking touches, not covered at their centre by the screen or a screen over it, not
    // behind an alert), in reading order: top to bottom, and left to right within a row; after the last
    // comes the first again. Without a first responder among them the first (the last) is chosen. The field
    // that takes the keys comes into sight after its screen's own move (scrollIntoSight). False when no
    // other field took the keys.
    bool focusNextTextField(bool backwards = false);
    // Scrolls each scroll view around `view` by the least that shows it wholly in the part of the scroll view
    // the keyboard panel leaves uncovered (all of it while the keyboard is down), 8 points clear of the
    // panel where that part still holds it; a view taller than that part comes over the whole of it. A view
    // already there moves nothing. Where the view names its box (View::setShownWith), the box comes in its
    // place wherever that part holds the box whole. For Tab, typing, and a click on a field with a box.
    void scrollIntoSight(View &view);

    // The screen at the bottom of the window: its view fills the window behind everything presented.
    // Replacing it takes the old one's view off the window; null leaves no root.
    void setRootViewController(const std::shared_ptr<ViewController> &controller);
    ViewController *rootViewController() const { return m_rootViewController.get(); }

    // For View: the responder changes behind becomeFirstResponder / resignFirstResponder.
    bool makeFirstResponder(View &view);
    bool resignFirstResponder(View &view);
    // Takes the first responder role from `view` even though it refuses to give it up.
    void forceResign(View &view);
    // A subtree leaves this window: a first responder inside it resigns (refusal or not) and its
    // touches end their routing. The last of the window's views leaving ends its clicks (sendPointer),
    // unless a pointer press or release being handled takes it away (a screen that makes another the root).
    // It comes onto the window afresh when put back.
    void subtreeWillLeave(View &subtree);
    // A subtree has come onto this window from no window or another (not one only moved inside it): its top
    // is noted with the order and time it came, which the views inside it share, for the clicks (sendPointer).
    void subtreeDidArrive(View &subtree);
    // `subtree`, on this window, goes out of sight (hidden): for the clicks, as if it left the window.
    void subtreeWillHide(View &subtree);
    // `subtree`, on this window, was unhidden: where it now shows, it came for the clicks, as if put on the
    // window, unless it shows inside the view a press in hand began on (a highlight, a pressed picture).
    void subtreeDidShow(View &subtree);
    // `subtree` moves inside this window to `to` (another superview): it keeps when it came, the youngest
    // note of the views it lies in now; from hidden views into shown ones it comes into sight, and out of it
    // the other way round (subtreeWillHide, subtreeDidShow).
    void subtreeWillMove(View &subtree, const View &to);
    void subtreeDidMove(View &subtree);

protected:
    // An extra window (what create makes); subclasses of overlay windows build on it.
    explicit Window(const Rect &frame);
    // An alert or action sheet put on the window takes the presses behind it there and then
    // (cancelTouchesBehindAlert), however it came.
    void didAddSubview(View &subview) override;

private:
    Window();

    float m_level = kLevelNormal;
    // The width told by setShownWidth and the view that told it.
    float m_shownWidth = 0;
    std::weak_ptr<const View> m_shownWidthSource;

    std::weak_ptr<View> m_firstResponder;
    std::shared_ptr<ViewController> m_rootViewController;
    // Set while one responder hands over to the next, so that the keyboard stays up in between.
    bool m_handingOver = false;
    struct TouchTarget
    {
        std::weak_ptr<View> view;
        Point lastLocation;
    };
    std::map<int, TouchTarget> m_touchTargets;
    // Names this window in the notes it leaves on views (View::m_arrival), which outlive its stay.
    const uint64_t m_serial;
    // The count of arrivals (views put on the window or shown there), the order of the latest.
    uint64_t m_arrivalCount = 0;
    // Set while sendPointer hands a press or release on: what leaves meanwhile is the click's own doing.
    bool m_handlingPointer = false;
    // Set between subtreeWillMove and subtreeDidMove while the moved view was shown before it moved.
    bool m_movedWasShown = false;
    // Notes `subtree` as come now (subtreeDidArrive).
    void noteArrival(View &subtree);
    // Whether `view` and every view it lies in are shown.
    static bool isShown(const View &view);
    // The pointer's clicks: the count of arrivals as the first press of the latest double click (or of a
    // single click) began, where and when the last press ended (none while it is down), and each press of
    // these clicks that reached a view: the view it began on, the alert, sheet or presented screen that view
    // lies in (if any), when the press ended, whether it is still down or being released, and whether the
    // view it began on left the window meanwhile (the click took it away).
    struct Taken
    {
        std::weak_ptr<View> view;
        std::optional<std::weak_ptr<View>> over;
        std::optional<int64_t> endMicroseconds;
        bool pressing;
        bool tookAway;
    };
    struct Click
    {
        uint64_t clockInstallation;
        uint64_t arrivalsAtFirstPress;
        std::optional<int64_t> endMicroseconds;
        Point endLocation;
        std::vector<Taken> taken;
    };
    std::optional<Click> m_lastClick;
    bool m_pointerDown = false;
    // Whether a pointer press beginning at `location` now is a double click's later press: it begins less
    // than 0.4 s after the last press ended and within 5 points of where it ended, on the same clock.
    bool repeatsLastClick(const Point &location) const;
    // Whether `view`, or a view it lies in, came onto the window after the first press of the double click
    // began and less than 0.5 s ago.
    bool cameDuringClicks(const View &view) const;
    // Whether a press of the double click that ended less than 0.5 s ago took away the view it began on
    // (which `view` does not lie in), or began on an alert, an action sheet or a presented screen that `view`
    // does not lie in.
    bool missesWhatTookClicks(const View &view) const;
    // Ends the routing of every touch whose view `cancels` picks, then cancels each where it last was, so
    // that its view lets go of it.
    void cancelTouchesOn(const std::function<bool(const View &)> &cancels);
    int m_nextTapId = 1 << 20;
};

} // namespace ui
} // namespace host
