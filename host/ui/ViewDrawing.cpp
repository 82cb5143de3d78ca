// The looks of a view, its drawing on a Cairo context and its animations on the host clock.
#include "ui/View.h"

#include "dispatch/Clock.h"
#include "dispatch/Timer.h"
#include "text/TextDrawing.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace host {
namespace ui {

namespace {

// Counts display marks, whole or partial. s_wholeRevision keeps the count at the last whole mark,
// so comparing the two tells what kind of change came since a drawing. If a whole mark makes both
// 5 and a partial one then makes this 6, whoever drew at 5 needs only the changed area, and
// whoever drew at 4 needs everything.
std::atomic<uint64_t> s_revision{1};
// The revision of the last view marked whole, and what views marked in part have covered of the window
// since the compositor last asked (window points; empty while none).
std::atomic<uint64_t> s_wholeRevision{1};
Rect s_changedArea;
bool s_hasChangedArea = false;

// The animation block being run by View::animate, if any.
struct AnimationContext
{
    bool active = false;
    int64_t start = 0;
    int64_t end = 0;
};
// Setters read this to learn whether they run inside an animation block. View::animate saves and
// restores it around the block, so blocks may nest.
AnimationContext s_context;
// When the last running animation or transition ends (host-clock microseconds), and the clock's
// installation it was read in: a time on a clock since replaced (a test's own) says nothing of the screen.
int64_t s_animatingUntil = 0;
uint64_t s_animatingInstallation = 0;
// Views turning without end. Only those the main window shows keep the screen animating: a spinner on
// a screen taken off the window (or hidden) moves nobody's pixels.
std::vector<const View *> s_rotatingViews;

const double kPi = 3.14159265358979323846;

int64_t now()
{
    return Clock::current().nowMicroseconds();
}

// The screen animates until `end` at least (host-clock microseconds).
void animateUntil(int64_t end)
{
    // An end read on a replaced clock could lie far ahead of the new one and win the maximum
    // below, so it is dropped first.
    if (s_animatingInstallation != Clock::installation()) {
        s_animatingInstallation = Clock::installation();
        s_animatingUntil = 0;
    }
    s_animatingUntil = std::max(s_animatingUntil, end);
}

float lerp(float a, float b, double t)
{
    return static_cast<float>(a + (b - a) * t);
}

void roundedRect(cairo_t *cr, double x, double y, double w, double h, double r)
{
    // Arcs larger than half the shorter side would overlap. A 100 x 20 box asked for radius 50
    // gets 10, which gives round ends.
    r = std::min(r, std::min(w, h) / 2);
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Without a new sub-path, Cairo would join the current point to the first arc with a line. The
    // arcs run from the top right corner clockwise on screen, and Cairo adds the straight edges
    // between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

} // namespace

Transform Transform::rotation(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // With y pointing down, positive radians turn clockwise on screen: a quarter turn takes (1, 0)
    // to (0, 1).
    return Transform{c, s, -s, c, 0, 0};
}

Transform Transform::scale(float sx, float sy)
{
    return Transform{sx, 0, 0, sy, 0, 0};
}

void View::setNeedsDisplay()
{
    ++m_displayRequests;
    // Raising the whole revision makes takeChangedArea answer false for a drawing made before this
    // call, whatever partial areas were gathered.
    s_wholeRevision = ++s_revision;
    m_needsDisplayPass = true;
}

void View::setNeedsDisplayInRect(const Rect &rect)
{
    // The revision rises even when the rectangle is empty or the view is off the main window, so
    // treeRevision changes although no area is added.
    ++s_revision;
    if (!(rect.width > 0) || !(rect.height > 0) || window() != &Window::main()) {
        // Nothing the main window shows changed.
        return;
    }
    // Each view's transform is affine: the corners' box holds the whole rectangle.
    const Point corners[] = {convertToWindow(Point{rect.x, rect.y}),
                             convertToWindow(Point{rect.x + rect.width, rect.y}),
                             convertToWindow(Point{rect.x, rect.y + rect.height}),
                             convertToWindow(Point{rect.x + rect.width, rect.y + rect.height})};
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const Point &p : corners) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // The areas gathered so far are kept as one box around them all: marks of 10 x 10 at (0, 0)
    // and at (90, 90) give 100 x 100 at (0, 0).
    if (s_hasChangedArea) {
        x0 = std::min(x0, s_changedArea.x);
        y0 = std::min(y0, s_changedArea.y);
        x1 = std::max(x1, s_changedArea.x + s_changedArea.width);
        y1 = std::max(y1, s_changedArea.y + s_changedArea.height);
    }
    s_changedArea = Rect{x0, y0, x1 - x0, y1 - y0};
    s_hasChangedArea = true;
}

bool View::takeChangedArea(uint64_t drawnRevision, Rect *area)
{
    // True means that no view was marked whole since drawnRevision, so redrawing the area is
    // enough. On false the area covers the partial marks only and does not describe the whole
    // change.
    const bool partial = s_wholeRevision <= drawnRevision;
    *area = s_hasChangedArea ? s_changedArea : Rect();
    // The area is handed out once. The next call reports only what was marked after this one.
    s_hasChangedArea = false;
    return partial;
}

uint64_t View::treeRevision()
{
    return s_revision.load();
}

void View::setFrame(const Rect &requested)
{
    const Rect frame = constrainFrame(requested);
    if (s_context.active) {
        // Read before m_frame changes and before the animation restarts, since it depends on both.
        // A view caught halfway through a move thus starts the new one from where it is seen,
        // without a jump.
        m_fromFrame = presentationFrame();
        m_frameAnimation.begin();
    }
    const Rect old = m_frame;
    m_frame = frame;
    setNeedsDisplay();
    // Subviews are resized only after m_frame holds the new size, and they get the old size to
    // work out the difference. A pure move skips this but still reaches the notification below.
    if (frame.width != old.width || frame.height != old.height) {
        resizeSubviews(old.width, old.height);
    }
    if (frame.x != old.x || frame.y != old.y || frame.width != old.width || frame.height != old.height) {
        // Neither the list nor the subviews are held meanwhile: a scroll moves a content view of many rows at
        // every step. A subview may place itself as it hears of it, not leave.
        for (size_t i = 0; i < m_subviews.size(); ++i) {
            m_subviews[i]->superviewFrameDidChange();
        }
    }
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden) {
        return;
    }
    // Going out of sight, or coming into it, counts for the window's clicks as leaving it, or coming onto it.
    Window *shownIn = window();
    // The window is told before the flag is set when hiding, and after it is cleared when showing,
    // so both times it finds this view not hidden.
    if (hidden && shownIn) {
        shownIn->subtreeWillHide(*this);
    }
    m_hidden = hidden;
    setNeedsDisplay();
    if (!hidden && shownIn) {
        shownIn->subtreeDidShow(*this);
    }
}

void View::setBackgroundColor(const Color &color)
{
    m_backgroundColor = color;
    setNeedsDisplay();
}

void View::setAlpha(float alpha)
{
    // NaN becomes 0, and other values are held between 0 and 1.
    alpha = std::isnan(alpha) ? 0.0f : std::min(1.0f, std::max(0.0f, alpha));
    if (s_context.active) {
        m_fromAlpha = presentationAlpha();
        m_alphaAnimation.begin();
    }
    m_alpha = alpha;
    setNeedsDisplay();
}

void View::setTransform(const Transform &transform)
{
    // No starting value is kept here, so a transform set inside an animation block applies in full
    // at the next drawing.
    m_transform = transform;
    setNeedsDisplay();
}

void View::setBorder(float width, const Color &color)
{
    // A negative width becomes 0, for which render strokes no border.
    m_borderWidth = std::max(0.0f, width);
    m_borderColor = color;
    setNeedsDisplay();
}

void View::setCornerRadius(float radius)
{
    m_cornerRadius = std::max(0.0f, radius);
    setNeedsDisplay();
}

void View::setClipsToBounds(bool clips)
{
    m_clipsToBounds = clips;
    setNeedsDisplay();
}

// The changes run at once and the setters store their final values at once. Only presentationFrame
// and presentationAlpha lag behind, moving from the old value to the new one as the clock
// advances.
void View::animate(double duration, const std::function<void()> &changes, std::function<void(bool)> completion)
{
    const bool animated = duration > 0;
    const AnimationContext outer = s_context;
    if (animated) {
        s_context.active = true;
        s_context.start = now();
        s_context.end = s_context.start + secondsToMicroseconds(duration);
        animateUntil(s_context.end);
    } else {
        // A block without a duration switches animation off even inside an animated one, so its
        // changes show immediately.
        s_context.active = false;
    }
    if (changes) {
        changes();
    }
    // Restored before the completion can run, so what an immediate completion changes belongs to
    // the outer block, if any, and not to this one.
    s_context = outer;
    if (!completion) {
        return;
    }
    if (!animated) {
        completion(true);
        return;
    }
    // The completion hangs on a timer of the same duration, not on the animations themselves, and
    // gets true even if a later block has replaced them.
    Timer::schedule(duration, false, [completion](Timer &) { completion(true); });
}

bool View::animationsRunning()
{
    if (s_animatingInstallation == Clock::installation() && now() < s_animatingUntil) {
        return true;
    }
    for (const View *view : s_rotatingViews) {
        const View *v = view;
        // Climbs until a hidden or fully transparent view or the root stops it. The view counts
        // only if the climb ends at the main window, so a spinner in a detached tree or under a
        // hidden parent does not.
        while (v && !v->isHidden() && v->alpha() > 0) {
            if (!v->superview()) {
                break;
            }
            v = v->superview();
        }
        if (v == &Window::main() && !v->isHidden()) {
            return true;
        }
    }
    return false;
}

void View::Animation::begin()
{
    // Taking the times from the block, not from the clock, keeps all changes of one block in step.
    start = s_context.start;
    end = s_context.end;
    installation = Clock::installation();
}

double View::Animation::progress() const
{
    const int64_t t = now();
    // -1 means that no animation applies and the stored value is to be used: it has ended, has no
    // length (which also guards the division below), or was begun on another clock.
    if (t >= end || end <= start || installation != Clock::installation()) {
        return -1;
    }
    // Progress is linear: from 1,000,000 to 1,300,000 microseconds, the time 1,150,000 gives 0.5.
    // A time before the start counts as 0.
    return static_cast<double>(std::max<int64_t>(0, t - start)) / static_cast<double>(end - start);
}

Rect View::presentationFrame() const
{
    const double f = m_frameAnimation.progress();
    if (f < 0) {
        return m_frame;
    }
    const Rect &a = m_fromFrame;
    return Rect{lerp(a.x, m_frame.x, f), lerp(a.y, m_frame.y, f), lerp(a.width, m_frame.width, f),
                lerp(a.height, m_frame.height, f)};
}

float View::presentationAlpha() const
{
    const double f = m_alphaAnimation.progress();
    if (f < 0) {
        return m_alpha;
    }
    return lerp(m_fromAlpha, m_alpha, f);
}

void View::addTransition(const Transition &transition)
{
    m_transitions.push_back(transition);
    // A transition without a duration is still recorded, but does not keep the screen animating.
    if (transition.duration > 0) {
        animateUntil(now() + secondsToMicroseconds(transition.duration));
    }
    setNeedsDisplay();
}

void View::setRepeatingRotation(double period)
{
    // Zero, negative, NaN and infinite periods all mean no rotation. The negated comparison is
    // what catches NaN.
    if (!(period > 0) || std::isinf(period)) {
        period = 0;
    }
    // The list changes only when the view starts or stops turning. Going from a period of 2 to 3
    // leaves its entry alone, so it is listed once.
    if ((m_rotationPeriod > 0) != (period > 0)) {
        if (period > 0) {
            s_rotatingViews.push_back(this);
        } else {
            s_rotatingViews.erase(std::remove(s_rotatingViews.begin(), s_rotatingViews.end(), this),
                                  s_rotatingViews.end());
        }
    }
    m_rotationPeriod = period;
    setNeedsDisplay();
}

void View::addGestureRecognizer(const std::shared_ptr<TapGestureRecognizer> &recognizer)
{
    if (!recognizer || recognizer->m_view == this) {
        return;
    }
    recognizer->m_view = this;
    m_recognizers.push_back(recognizer);
}

void View::draw(cairo_t *, float, float) {}

// Draws this view, then its subviews in list order on top, then its border over them. Coordinates
// are relative to the view's top left corner, so each child needs only its own frame.
void View::render(cairo_t *cr)
{
    const float alpha = presentationAlpha();
    if (m_hidden || !(alpha > 0)) {
        return;
    }
    const Rect frame = presentationFrame();
    const double w = frame.width;
    const double h = frame.height;
    const bool empty = !(w > 0) || !(h > 0);
    // A view without area still draws its subviews, which may reach outside it, unless it clips
    // them.
    if (empty && m_clipsToBounds) {
        return;
    }

    cairo_save(cr);
    cairo_translate(cr, frame.x, frame.y);
    Transform t = m_transform;
    if (m_rotationPeriod > 0) {
        // The angle comes from the clock alone, so views with the same period turn together. At
        // 5.5 seconds with a period of 2, 2.75 turns leave 0.75, or 270 degrees.
        const double turns = std::fmod(static_cast<double>(now()) / 1e6 / m_rotationPeriod, 1.0);
        const Transform r = Transform::rotation(static_cast<float>(turns * 2 * kPi));
        // The rotation comes after the view's own transform.
        t = Transform{r.a * t.a + r.c * t.b, r.b * t.a + r.d * t.b, r.a * t.c + r.c * t.d,
                      r.b * t.c + r.d * t.d, r.a * t.tx + r.c * t.ty, r.b * t.tx + r.d * t.ty};
    }
    if (!t.isIdentity()) {
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        // Moving the origin to the centre and back makes scaling and turning pivot on the middle
        // of the view, (50, 20) for one of 100 x 40.
        cairo_translate(cr, w / 2, h / 2);
        cairo_transform(cr, &m);
        cairo_translate(cr, -w / 2, -h / 2);
    }
    const bool group = alpha < 1.0f;
    // The view and its subviews are drawn opaque into a group and faded once. Fading each
    // separately would let overlapping parts show through one another.
    if (group) {
        cairo_push_group(cr);
    }

    // This inner save confines the clip to the content, so the border is stroked after it is
    // lifted.
    cairo_save(cr);
    if (!empty) {
        if (!m_backgroundColor.isClear()) {
            roundedRect(cr, 0, 0, w, h, m_cornerRadius);
            cairo_set_source_rgba(cr, m_backgroundColor.r, m_backgroundColor.g, m_backgroundColor.b,
                                  m_backgroundColor.a);
            cairo_fill(cr);
        }
        if (m_clipsToBounds) {
            roundedRect(cr, 0, 0, w, h, m_cornerRadius);
            cairo_clip(cr);
        }
        draw(cr, static_cast<float>(w), static_cast<float>(h));
    }
    // A copy: drawing never changes the tree, but a subview's draw may drop the last other reference.
    const std::vector<std::shared_ptr<View>> children = m_subviews;
    for (const std::shared_ptr<View> &child : children) {
        child->render(cr);
    }
    cairo_restore(cr);

    if (!empty && m_borderWidth > 0 && !m_borderColor.isClear()) {
        // Cairo centres a stroke on its path, so the path moves in by half the width to keep the
        // border inside the bounds. A border of 4 on 100 x 50 follows a 96 x 46 box at (2, 2), its
        // radius smaller by 2.
        const double inset = std::min<double>(m_borderWidth / 2, std::min(w, h) / 2);
        roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, std::max<double>(0, m_cornerRadius - inset));
        cairo_set_line_width(cr, m_borderWidth);
        cairo_set_source_rgba(cr, m_borderColor.r, m_borderColor.g, m_borderColor.b, m_borderColor.a);
        cairo_stroke(cr);
    }

    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

void Label::draw(cairo_t *cr, float width, float height)
{
    text::TextStyle style;
    style.family = m_family;
    style.size = m_fontSize;
    style.bold = m_bold;
    style.r = m_textColor.r;
    style.g = m_textColor.g;
    style.b = m_textColor.b;
    style.a = m_textColor.a;
    style.alignment = m_alignment == Alignment::Left     ? text::Alignment::Left
                      : m_alignment == Alignment::Center ? text::Alignment::Center
                                                         : text::Alignment::Right;
    style.lines = m_lines;
    style.ellipsizeMiddle = m_lineBreakMode == LineBreakMode::TruncatingMiddle;
    style.wrapChars = m_lineBreakMode == LineBreakMode::CharWrapping;
    text::drawText(cr, m_text, 0, 0, width, height, style);
}

Point Label::sizeThatFits(float maxWidth) const
{
    if (m_text.empty()) {
        return Point{0, 0};
    }
    // Family, size, weight, line count and character wrapping must match what draw sets, or the
    // measured size would not fit the drawn text.
    text::TextStyle style;
    style.family = m_family;
    style.size = m_fontSize;
    style.bold = m_bold;
    style.lines = m_lines;
    style.wrapChars = m_lineBreakMode == LineBreakMode::CharWrapping;
    double w = 0;
    double h = 0;
    text::measureWrapped(m_text, style, maxWidth, &w, &h);
    // Rounded up so that the box is not smaller than the text: a width of 41.2 gives 42.
    return Point{static_cast<float>(std::ceil(w)), static_cast<float>(std::ceil(h))};
}

void Label::sizeToFit()
{
    // The present width is the wrapping limit, so it has to be set before this call. The result
    // goes through setFrame, so it animates inside an animation block.
    const Point size = sizeThatFits(frame().width);
    setFrame(Rect{frame().x, frame().y, size.x, size.y});
}

} // namespace ui
} // namespace host
