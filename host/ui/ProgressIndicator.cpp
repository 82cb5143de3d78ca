/*
 * Covers a view with a full-size layer that carries a centred box, and fades it in and out. create
 * builds the box with its children but places nothing; showInView takes the container's size, lays
 * the box out and adds the layer. Setters lay out again only while there is a superview, since
 * showInView does it anyway before showing. m_hiding marks a running fade-out and lets a new show
 * call it off, while m_logged pairs the two log lines of a text-only message.
 */
#include "ui/ProgressIndicator.h"

#include "log/LogLevel.h"
#include "text/TextDrawing.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Window.h"
#include "dispatch/Timer.h"

#include <algorithm>

namespace host {
namespace ui {

namespace {

const float kTextSize = 15.0f;
// Applies to boxes with a spinner; a text alone may have a smaller box.
const float kMinimumSide = 120.0f;

} // namespace

std::shared_ptr<ProgressIndicator> ProgressIndicator::create(const std::string &text, Mode mode)
{
    std::shared_ptr<ProgressIndicator> indicator(new ProgressIndicator(mode));
    indicator->m_box = View::create();
    indicator->m_box->setBackgroundColor(Color{0, 0, 0, 0.8f});
    indicator->m_box->setCornerRadius(10.0f);
    indicator->addSubview(indicator->m_box);
    if (mode == Mode::SpinnerAndText) {
        indicator->m_spinner = ActivityIndicatorView::create();
        indicator->m_box->addSubview(indicator->m_spinner);
    }
    indicator->m_label = Label::create(text);
    indicator->m_label->setFont(std::string(), kTextSize, true);
    indicator->m_label->setTextColor(Color::white());
    indicator->m_label->setAlignment(Label::Alignment::Center);
    indicator->m_label->setNumberOfLines(0);
    indicator->m_box->addSubview(indicator->m_label);
    return indicator;
}

ProgressIndicator::ProgressIndicator(Mode mode)
    : View(Rect())
    , m_mode(mode)
{
}

bool ProgressIndicator::scrollWheel(const Point &, float, float)
{
    return true;
}

// Covers an indicator that goes without hide, for instance along with its container. m_logged
// keeps the line from coming twice.
ProgressIndicator::~ProgressIndicator()
{
    logGone();
}

// A diagnostic for tests and for following a run: the player reads the message on screen, so the
// terminal shows it only at the debug level (DECISIONS D38).
void ProgressIndicator::logShown()
{
    if (m_mode == Mode::TextOnly) {
        host::debugLog("host: message shown: %s", m_label->text().c_str());
        m_logged = true;
    }
}

// Prints the text of this moment, which differs from the one logged at showing if setText ran in
// between.
void ProgressIndicator::logGone()
{
    if (m_logged) {
        host::debugLog("host: message gone: %s", m_label->text().c_str());
        m_logged = false;
    }
}

bool ProgressIndicator::isKindOfClass(const std::string &className) const
{
    return className == "ProgressIndicator" || View::isKindOfClass(className);
}

void ProgressIndicator::setText(const std::string &text)
{
    m_label->setText(text);
    if (superview()) {
        layOut();
    }
}

// Needs the frame set first, as the box is centred in it. In a 320 x 480 frame with margin 16, a
// text measured 100 x 18 gets a 102 x 20 label. Alone it makes a box of 134 x 52 at (93, 214),
// before m_yOffset.
void ProgressIndicator::layOut()
{
    const float kPadding = m_margin;
    text::TextStyle style;
    style.size = kTextSize;
    style.bold = true;
    double textWidth = 0;
    double textHeight = 0;
    text::measureText(m_label->text(), style, &textWidth, &textHeight);
    // Two margins lie inside the box and two outside, so the widest box still ends one margin from
    // each side of the frame. The 0 guards frames narrower than four margins.
    const float maxText = std::max(0.0f, frame().width - 4 * kPadding);
    const float labelWidth = std::min(maxText, static_cast<float>(textWidth) + 2);
    const float labelHeight = m_label->text().empty() ? 0 : static_cast<float>(textHeight) + 2;
    float boxWidth = labelWidth + 2 * kPadding;
    float boxHeight = labelHeight + 2 * kPadding;
    if (m_spinner) {
        boxWidth = std::max(boxWidth, kMinimumSide);
        // A spinner 37 high over a 20 high label needs 37 + 20 + 48 = 105, which is raised to 120.
        boxHeight = std::max(kMinimumSide, m_spinner->frame().height + labelHeight + 3 * kPadding);
        // Above a text the spinner sits one margin from the top. With no text it is centred: in a
        // box 120 high, 16 + (120 - 32 - 37) / 2 = 41.5, leaving 41.5 below it too.
        m_spinner->setFrame(Rect{(boxWidth - 37) / 2, kPadding + (labelHeight > 0 ? 0 : (boxHeight - 2 * kPadding - 37) / 2), 37, 37});
    }
    m_label->setFrame(Rect{(boxWidth - labelWidth) / 2, boxHeight - kPadding - labelHeight, labelWidth, labelHeight});
    m_box->setFrame(Rect{(frame().width - boxWidth) / 2, (frame().height - boxHeight) / 2 + m_yOffset, boxWidth, boxHeight});
}

std::string ProgressIndicator::text() const
{
    return m_label->text();
}

bool ProgressIndicator::show(bool animated)
{
    return showInView(Window::main(), animated);
}

bool ProgressIndicator::showInView(View &container, bool animated)
{
    // During a fade-out the box still has a superview, yet showing it again is allowed.
    if (superview() && !m_hiding) {
        return false;
    }
    // The pending fade-out finds this false when it completes and leaves the indicator in place.
    m_hiding = false;
    const Rect &bounds = container.frame();
    setFrame(Rect{0, 0, bounds.width, bounds.height});
    layOut();
    if (m_spinner) {
        m_spinner->startAnimating();
    }
    if (!container.addSubview(shared_from_this())) {
        return false;
    }
    logShown();
    if (animated) {
        setAlpha(0);
        View::animate(kFadeDuration, [this] { setAlpha(1); });
    } else {
        // An earlier fade-out leaves alpha at 0, so it has to be set back here as well.
        setAlpha(1);
    }
    return true;
}

void ProgressIndicator::hide(bool animated)
{
    if (!superview()) {
        logGone(); // went with the view it covered
        return;
    }
    // Holds for a hide without animation too: the running fade finishes the job.
    if (m_hiding) {
        return;
    }
    if (!animated) {
        if (m_spinner) {
            m_spinner->stopAnimating();
        }
        removeFromSuperview();
        logGone();
        return;
    }
    m_hiding = true;
    // Weak, so that the completion does not keep the indicator alive. The lock inside it then
    // holds the object while removeFromSuperview gives up the parent's reference, because logGone
    // still runs after that.
    std::weak_ptr<View> weak = shared_from_this();
    View::animate(kFadeDuration, [this] { setAlpha(0); },
                  [weak](bool) {
                      std::shared_ptr<View> view = weak.lock();
                      auto *self = static_cast<ProgressIndicator *>(view.get());
                      // Shown again while fading out: it stays.
                      if (!self || !self->m_hiding) {
                          return;
                      }
                      self->m_hiding = false;
                      if (self->m_spinner) {
                          self->m_spinner->stopAnimating();
                      }
                      self->removeFromSuperview();
                      self->logGone();
                  });
}

} // namespace ui
} // namespace host

namespace host {
namespace ui {

void ProgressIndicator::setMargin(float margin)
{
    m_margin = margin < 0 ? 0 : margin;
    if (superview()) {
        layOut();
    }
}

void ProgressIndicator::setYOffset(float offset)
{
    m_yOffset = offset;
    if (superview()) {
        layOut();
    }
}

// If the indicator is off its view when the timer fires, hide comes down to logGone.
void ProgressIndicator::hideAfterDelay(bool animated, double delay)
{
    std::shared_ptr<View> self = shared_from_this();
    Timer::schedule(delay, false, [self, animated](Timer &) {
        static_cast<ProgressIndicator *>(self.get())->hide(animated);
    });
}

// Walks the direct subviews from the back of the list, where the front-most one stands. The static
// cast relies on the name check, so a class may answer to "ProgressIndicator" only if it derives
// from it.
std::shared_ptr<ProgressIndicator> ProgressIndicator::topIndicator(View &view)
{
    const auto &children = view.subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->isKindOfClass("ProgressIndicator")) {
            return std::static_pointer_cast<ProgressIndicator>(*it);
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<ProgressIndicator>> ProgressIndicator::allIndicators(View &view)
{
    // Holds its own references, so a caller can hide the indicators while walking the result
    // without disturbing it.
    std::vector<std::shared_ptr<ProgressIndicator>> found;
    for (const std::shared_ptr<View> &child : view.subviews()) {
        if (child->isKindOfClass("ProgressIndicator")) {
            found.push_back(std::static_pointer_cast<ProgressIndicator>(child));
        }
    }
    return found;
}

} // namespace ui
} // namespace host
