// The retained view tree of the native screens: views with frames and subviews, hit-testing and touch
// delivery, the first responder, lookup by text or tag for tests, and drawing with Cairo (each class
// draws its own content; the compositor puts the result over the GL frame).
#pragma once

#include "ui/Color.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace host {
namespace ui {

struct Point
{
    float x = 0;
    float y = 0;
};

// In points, relative to the superview's top-left corner (y grows downward).
struct Rect
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// One finger on the screen. The location is in window points (the root view's coordinates).
struct Touch
{
    int id = 0;
    Point location;
};

class TextInput;
class Window;
class TapGestureRecognizer;
class ViewController;

// A recorded view transition: what kind ("fade", "push", "moveIn", "reveal", "curlUp", ...), from which
// side ("fromLeft", "fromRight", "fromTop", "fromBottom" or empty) and for how long; the timing curve
// ("easeInEaseOut", empty for linear) and the key it was added under, when the caller gives them.
struct Transition
{
    std::string kind;
    std::string direction;
    double duration = 0;
    std::string timing = std::string();
    std::string key = std::string();
};

// Main thread only. A superview retains its subviews; a view knows its superview without retaining it.
class View : public std::enable_shared_from_this<View>
{
public:
    static std::shared_ptr<View> create(const Rect &frame = Rect());
    virtual ~View();

    // Class identity by name, for callers that look a class up by its name instead of its type: true for
    // this class's name and the names of its base classes ("View" here).
    virtual bool isKindOfClass(const std::string &className) const;

    const Rect &frame() const { return m_frame; }
    // Inside an animation block the change is animated from where the view is shown now.
    void setFrame(const Rect &frame);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);

    // Looks. The background is clear unless set; alpha multiplies the whole subtree; the transform
    // applies about the view's centre; the border is drawn inside the bounds over the content; corner
    // radius rounds the background and the border, and the content too when the view clips.
    const Color &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color &color);
    float alpha() const { return m_alpha; }
    // Inside an animation block the change is animated.
    void setAlpha(float alpha);
    const Transform &transform() const { return m_transform; }
    void setTransform(const Transform &transform);
    float borderWidth() const { return m_borderWidth; }
    const Color &borderColor() const { return m_borderColor; }
    void setBorder(float width, const Color &color);
    float cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(float radius);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);
    // How the view follows its superview's size, as the platform's bits (63 all): when the superview's
    // size changes by a delta, each axis shares that delta among its flexible parts (margin before,
    // size, margin after) in proportion to their current lengths (evenly when they are all zero); an
    // axis with no flexible part keeps its place and size.
    static constexpr int kFlexibleLeftMargin = 1;
    static constexpr int kFlexibleWidth = 2;
    static constexpr int kFlexibleRightMargin = 4;
    static constexpr int kFlexibleTopMargin = 8;
    static constexpr int kFlexibleHeight = 16;
    static constexpr int kFlexibleBottomMargin = 32;
    int autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(int mask) { m_autoresizingMask = mask; }

    // Marks the tree changed, so that the next frame draws it again. Every setter that changes what a
    // view shows calls it; a subclass calls it when its own content changes. It also marks the view for
    // the next display pass.
    void setNeedsDisplay();
    // Marks only `rect` of this view (its own points) changed, where its content changed there alone (a web
    // page's damage): while nothing else is marked, the next frame draws again only what the window shows
    // there, and blends and uploads no more than that. No display pass is asked for.
    void setNeedsDisplayInRect(const Rect &rect);
    // The compositor's question, as it draws the tree: whether all that changed since the last answer lies in
    // the window's area it answers in `area` (window points), where only parts of views were marked since
    // `drawnRevision`. False when a view was marked whole since then. Forgets the area either way.
    static bool takeChangedArea(uint64_t drawnRevision, Rect *area);
    // How often this view was asked to draw again (its own setNeedsDisplay calls).
    uint64_t displayRequestCount() const { return m_displayRequests; }
    // The display pass: every visible, non-empty view of this subtree that was marked since its last
    // pass runs drawRect with its bounds, parents before children (so a builder's new subviews get their
    // pass too). The compositor runs it over the window before each drawing, after the layout pass.
    void displayIfNeeded();

    // Layout passes. A layout pass over a view runs its will-layout handler (its controller's hook),
    // then its layoutSubviews, then the same for each subview. setNeedsLayout marks the view for the
    // next pass; layoutIfNeeded runs a pass over the marked views of this subtree now. The compositor
    // runs one over the window before each drawing.
    void setNeedsLayout();
    void layoutIfNeeded();
    void setWillLayoutHandler(std::function<void()> handler) { m_willLayout = std::move(handler); }
    // Grows with every change to any view; the compositor redraws only when it moved.
    static uint64_t treeRevision();

    // Draws this view and its subviews, back to front, on `cr` whose origin is the superview's top-left
    // corner (in points). Hidden, fully transparent and zero-size views draw nothing of their own.
    void render(cairo_t *cr);

    // Animations on the host clock. `changes` runs at once; the frame and alpha changes it makes are
    // shown moving from their old values over `duration` seconds. `completion` runs once the animation
    // has ended (from the run loop's timers), at once when `duration` is not positive.
    static void animate(double duration, const std::function<void()> &changes,
                        std::function<void(bool finished)> completion = nullptr);
    // True while some animation, transition or rotation still moves on screen.
    static bool animationsRunning();
    // The frame and alpha as shown at this moment of an animation.
    Rect presentationFrame() const;
    float presentationAlpha() const;
    // Records a transition of this view's content; it counts as running for `duration`.
    void addTransition(const Transition &transition);
    const std::vector<Transition> &transitions() const { return m_transitions; }
    // Turns the view about its centre once every `period` seconds, forever; 0 stops it.
    void setRepeatingRotation(double period);
    double repeatingRotationPeriod() const { return m_rotationPeriod; }

    // Tap recognisers attached to this view: a one-finger tap that begins and ends on the view (or on a
    // subview that passes its touches up) fires each of them.
    void addGestureRecognizer(const std::shared_ptr<TapGestureRecognizer> &recognizer);
    const std::vector<std::shared_ptr<TapGestureRecognizer>> &gestureRecognizers() const { return m_recognizers; }
    // A view that ignores touches lets them through to what is behind it (labels do).
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }

    // Puts `view` in front of the other subviews, taking it from its old superview. Refused (false) for
    // null, for this view itself and for an ancestor of this view, which would make a cycle.
    bool addSubview(const std::shared_ptr<View> &view);
    // The same at `index` in the back-to-front order (0 is behind every other subview; past the end is
    // in front).
    bool insertSubview(const std::shared_ptr<View> &view, size_t index);
    // Takes the view out of its superview, which may release the last reference to it. A first
    // responder inside the removed subtree resigns first.
    void removeFromSuperview();
    View *superview() const { return m_superview; }
    // Back to front.
    const std::vector<std::shared_ptr<View>> &subviews() const { return m_subviews; }
    bool isDescendantOf(const View *view) const;
    // The window at the root of this view's tree; null while the tree hangs in no window.
    Window *window() const;

    // Between window points (the root's coordinates) and this view's own (origin at its top-left).
    Point convertFromWindow(const Point &point) const;
    Point convertToWindow(const Point &point) const;
    // Between the superview's coordinates and this view's own, through the frame's origin and the
    // transform (about the centre).
    Point convertFromSuperview(const Point &point) const;
    Point convertToSuperview(const Point &point) const;
    // `point` in this view's coordinates. A subclass may answer otherwise (a backdrop that lets every
    // touch through answers false); hit-testing asks it.
    virtual bool pointInside(const Point &point) const;
    // The front-most, deepest visible view of this subtree that takes touches and contains `point` (in
    // this view's coordinates); null when there is none.
    std::shared_ptr<View> hitTest(const Point &point);

    // Touches that began on this view (hit-testing chose it). A view that does not handle them passes
    // them to its superview, as the next responder.
    virtual void touchesBegan(const std::vector<Touch> &touches);
    virtual void touchesMoved(const std::vector<Touch> &touches);
    virtual void touchesEnded(const std::vector<Touch> &touches);
    virtual void touchesCancelled(const std::vector<Touch> &touches);

    // The mouse wheel turned over this view, at `location` in window points, by `notchesX` to the right
    // and `notchesY` toward the person (fractions from a smooth wheel). A view that scrolls moves its
    // content and answers true; the window offers the turn to the view under the pointer, then to each of
    // its superviews until one takes it. Plain views take none.
    virtual bool scrollWheel(const Point &location, float notchesX, float notchesY);
    // How far one notch moves the content: 40 points on screen, for the native and the engine's scroll
    // views alike (about a row of a list).
    static constexpr float kWheelNotch = 40.0f;

    // The screen's own routine for closing the keyboard (what its background tap runs), set on a view
    // that holds the screen's fields. The keyboard's hide key and Escape run the nearest one up from the
    // first responder; where there is none, the first responder resigns.
    void setKeyboardHideAction(std::function<void()> action) { m_keyboardHideAction = std::move(action); }
    const std::function<void()> &keyboardHideAction() const { return m_keyboardHideAction; }
    // The box a form draws around this field, which comes into sight with it as it takes the keys
    // (Window::scrollIntoSight): the window cannot tell such a box from any other superview. Held weakly;
    // one that is not around this view counts for nothing.
    void setShownWith(const std::shared_ptr<View> &box) { m_shownWith = box; }
    std::shared_ptr<View> shownWith() const { return m_shownWith.lock(); }

    // The first responder of a window receives the keyboard's typing when it has a text input. Only a
    // view in a window can become first responder; the previous one resigns first, and a refusal to
    // resign keeps it. The keyboard shows while the first responder takes text (see Keyboard).
    virtual bool canBecomeFirstResponder() { return false; }
    virtual bool becomeFirstResponder();
    // A click on this field gives it the keys: true when it has them afterwards. Where it names a box
    // (setShownWith) and had not the keys, the box then comes into sight as Tab brings it, after what the
    // screen moved as the field began.
    bool becomeFirstResponderFromClick();
    virtual bool canResignFirstResponder() { return true; }
    // True when this view is no longer the first responder afterwards.
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Whether the view, as first responder, gives the keys back when a touch begins outside it (a web page's
    // field, which no screen routine closes). The window asks it.
    virtual bool resignsOnTouchOutside() const { return false; }
    // Makes the first responder inside this subtree (this view included) resign; with `force` it resigns
    // even when it would refuse. True when no first responder is left in the subtree.
    bool endEditing(bool force);
    // The edit menu's query: whether this view offers `action` ("copy:", "cut:", "paste:", "select:",
    // "selectAll:") now. Plain views offer none.
    virtual bool canPerformAction(const std::string &action) const;
    // The edit-menu actions offered now, in the menu's order.
    std::vector<std::string> editMenuActions() const;
    // What the keyboard types into while this view is first responder; null for views that take no text.
    virtual TextInput *textInput() { return nullptr; }

    // The text the view shows (a label's text, a button's title); empty for a plain view.
    virtual std::string text() const { return std::string(); }

    // The first visible view of this subtree, this view included, whose text is `text` or whose tag is
    // `tag`; subviews are searched front to back, depth first. Null when there is none.
    std::shared_ptr<View> findViewByText(const std::string &text);
    std::shared_ptr<View> findViewWithTag(int tag);
    // The view with `tag` in this subtree, this view first, hidden ones included (how a screen finds
    // its own parts again); null when there is none.
    std::shared_ptr<View> viewWithTag(int tag);

    // The responder walk: the controller whose view this is, else the nearest one up the superviews;
    // null when no controller owns a view on the way (or it has gone).
    std::shared_ptr<ViewController> owningViewController() const;
    // Set by a controller on the view it owns.
    void setOwnerController(const std::weak_ptr<ViewController> &controller) { m_ownerController = controller; }

protected:
    explicit View(const Rect &frame);

    // The view's own content, drawn over its background in its own coordinates (origin top-left,
    // `width` x `height` points). Nothing for a plain view.
    virtual void draw(cairo_t *cr, float width, float height);

    // The builder of a display pass: a view that makes or places its parts when drawn overrides it.
    // `rect` is the area to draw, the view's bounds. Nothing for a plain view.
    virtual void drawRect(const Rect &rect);

    // The view joined a window or left one (window() tells which); called for every view of a subtree
    // that moves, parents before children.
    virtual void didMoveToWindow() {}
    // `subview` was just put among this view's subviews, or moved among them (addSubview, insertSubview).
    virtual void didAddSubview(View &subview) { (void)subview; }
    // Lays out the subviews in a layout pass (nothing for a plain view).
    virtual void layoutSubviews() {}
    // The superview's frame has just changed, moved or resized (after this view's autoresizing): nothing for
    // a plain view. A view that keeps to the part of its superview the window shows places itself again; it
    // must not leave its superview meanwhile.
    virtual void superviewFrameDidChange() {}
    // The width the surface shows of the window changed (Window::setShownWidth): nothing for a plain view.
    virtual void shownWidthDidChange() {}
    // The frame a view takes when asked for `frame`: a view of a fixed size (a picker) keeps its own.
    virtual Rect constrainFrame(const Rect &frame) const { return frame; }

private:
    // The window notes on the view what its clicks need (Window::subtreeDidArrive).
    friend class Window;
    template <class Match>
    std::shared_ptr<View> findFirst(const Match &match);
    void notifyMovedToWindow();
    void resizeSubviews(float oldWidth, float oldHeight);
    void autoresize(float dw, float dh);

    Rect m_frame;
    Color m_backgroundColor = Color::clear();
    float m_alpha = 1.0f;
    Transform m_transform;
    float m_borderWidth = 0;
    Color m_borderColor = Color::black();
    float m_cornerRadius = 0;
    bool m_clipsToBounds = false;
    // The time of a running animation of the frame or of the alpha. Each keeps its own, so a fade begun
    // during a slide starts where the view is shown and leaves the slide's course alone, and the reverse.
    struct Animation
    {
        int64_t start = 0;
        int64_t end = 0;
        // The clock installation start and end were read in: under another clock the animation has ended.
        uint64_t installation = 0;
        // Begins it with the animation block being run.
        void begin();
        // How far it has come now, in [0, 1); negative when it is over (ended, timed on a clock since
        // replaced, or never begun), so the view stands at its model value.
        double progress() const;
    };
    Animation m_frameAnimation;
    Rect m_fromFrame;
    Animation m_alphaAnimation;
    float m_fromAlpha = 1;
    std::vector<Transition> m_transitions;
    double m_rotationPeriod = 0;
    std::vector<std::shared_ptr<TapGestureRecognizer>> m_recognizers;
    int m_tag = 0;
    int m_autoresizingMask = 0;
    uint64_t m_displayRequests = 0;
    bool m_needsDisplayPass = true;
    bool m_needsLayout = true;
    std::function<void()> m_willLayout;
    std::function<void()> m_keyboardHideAction;
    std::weak_ptr<View> m_shownWith;
    bool m_hidden = false;
    bool m_userInteractionEnabled = true;
    View *m_superview = nullptr;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::weak_ptr<ViewController> m_ownerController;
    // When this view last came onto a window or into sight there with the subtree it heads: the window (its
    // serial, 0 for none), that window's count of arrivals then, and the time on the clock installation of
    // then. A view inside it came with it; the window's clicks read the notes up the superviews.
    struct ArrivalNote
    {
        uint64_t window = 0;
        uint64_t order = 0;
        uint64_t clockInstallation = 0;
        int64_t microseconds = 0;
    };
    ArrivalNote m_arrival;
};

// A view that shows one text. It takes no touches.
class Label : public View
{
public:
    static std::shared_ptr<Label> create(const std::string &text, const Rect &frame = Rect());
    bool isKindOfClass(const std::string &className) const override;
    std::string text() const override { return m_text; }
    void setText(const std::string &text);

    enum class Alignment
    {
        Left,
        Center,
        Right,
    };
    // An empty family is the system font.
    void setFont(const std::string &family, float size, bool bold = false);
    const std::string &fontFamily() const { return m_family; }
    float fontSize() const { return m_fontSize; }
    const Color &textColor() const { return m_textColor; }
    void setTextColor(const Color &color);
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);
    // At most this many lines, the last one cut with an ellipsis; 0 allows as many as fit.
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    bool isBold() const { return m_bold; }
    // How a text too long for the label is cut: at its end (the default) or in its middle; or wrapped
    // at any character (not at word ends first) and cut at its end.
    enum class LineBreakMode
    {
        TruncatingTail,
        TruncatingMiddle,
        CharWrapping,
    };
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    // Called with the new text whenever the text changes (an observer of the text).
    void setTextChangeHandler(std::function<void(const std::string &)> handler) { m_onText = std::move(handler); }
    // The size the text takes in the label's font, wrapped within `maxWidth` over at most
    // numberOfLines lines (0: any); an empty text takes no room.
    Point sizeThatFits(float maxWidth) const;
    // Keeps the origin and takes sizeThatFits of the current width (of any width when 0).
    void sizeToFit();

protected:
    Label(const std::string &text, const Rect &frame);
    void draw(cairo_t *cr, float width, float height) override;

private:
    std::string m_text;
    std::string m_family;
    float m_fontSize = 17.0f;
    bool m_bold = false;
    Color m_textColor = Color::black();
    Alignment m_alignment = Alignment::Left;
    int m_lines = 1;
    LineBreakMode m_lineBreakMode = LineBreakMode::TruncatingTail;
    std::function<void(const std::string &)> m_onText;
};

} // namespace ui
} // namespace host
