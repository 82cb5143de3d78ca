// What drawing a text field or a text view costs by the length of the Latin text it holds, from 64 bytes
// to 1 MB. Each row draws its view once before the timing, so the first draw (which lays the text out) is
// not what a row times: `drawEdited` times a redraw that changes nothing in the view (as the window's redraw
// of the whole tree for a spinner or a sliding panel does), caret at the end; `drawResting` the same for a
// field that no longer has the keys; `typedAndDeleted` a character typed and one Backspace, each drawn, at
// the end, in the middle, and at the end beside a should-change handler that allows it (its range is
// counted from the text's start); `typedAndDeletedInATextView` the same in a text view, which shows the
// lines around its caret, at the start, in the middle and at the end; `clickedInTheMiddle` a click in the
// middle of a field being edited.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>
#include <string>

#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

using namespace host::ui;

namespace {

// `bytes` of words, as a person types them.
std::string words(size_t bytes)
{
    static const std::string kWords = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
    std::string text;
    text.reserve(bytes + kWords.size());
    while (text.size() < bytes)
        text += kWords;
    text.resize(bytes);
    return text;
}

// A view added to the main window with `text`, and a surface of its size to draw it on.
template <typename T> class Drawn
{
public:
    Drawn(const Rect &frame, const std::string &text)
        : view(T::create(frame))
        , m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(frame.width),
                                               static_cast<int>(frame.height)))
        , m_cr(cairo_create(m_surface))
    {
        Window::main().setFrame(Rect{0, 0, 320, 480});
        Window::main().addSubview(view);
        view->setText(text);
    }
    ~Drawn()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
        view->resignFirstResponder();
        view->removeFromSuperview();
    }
    void draw()
    {
        view->setNeedsDisplay();
        view->render(m_cr);
    }

    std::shared_ptr<T> view;

private:
    cairo_surface_t *m_surface;
    cairo_t *m_cr;
};

template <typename T> void drawEdited(benchmark::State &state)
{
    Drawn<T> drawn(Rect{0, 0, 300, 100}, std::string(static_cast<size_t>(state.range(0)), 'm'));
    drawn.view->becomeFirstResponder();
    drawn.draw();
    for (auto _ : state)
        drawn.draw();
}
BENCHMARK_TEMPLATE(drawEdited, TextField)->RangeMultiplier(8)->Range(64, 1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(drawEdited, TextView)->RangeMultiplier(8)->Range(64, 1 << 20)->Unit(benchmark::kMicrosecond);

void drawResting(benchmark::State &state)
{
    Drawn<TextField> drawn(Rect{0, 0, 300, 30}, words(static_cast<size_t>(state.range(0))));
    drawn.draw();
    for (auto _ : state)
        drawn.draw();
}
BENCHMARK(drawResting)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// Drawn once, then timed: a character typed and one Backspace, each drawn.
template <typename T> void typeAndDelete(benchmark::State &state, Drawn<T> &drawn)
{
    drawn.draw();
    for (auto _ : state) {
        drawn.view->insertText("a");
        drawn.draw();
        drawn.view->deleteBackward();
        drawn.draw();
    }
}

enum class Where
{
    Start,
    End,
    Middle,
    EndAsked,
};

void typedAndDeleted(benchmark::State &state, Where where)
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    Drawn<TextField> drawn(Rect{0, 0, 300, 30}, words(bytes));
    drawn.view->becomeFirstResponder();
    if (where == Where::Middle)
        drawn.view->setSelectedRange(TextRange{bytes / 2, 0});
    if (where == Where::EndAsked)
        drawn.view->setShouldChangeHandler([](TextField &, size_t, size_t, const std::string &) { return true; });
    typeAndDelete(state, drawn);
}
BENCHMARK_CAPTURE(typedAndDeleted, atTheEnd, Where::End)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeleted, inTheMiddle, Where::Middle)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeleted, asked, Where::EndAsked)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

void typedAndDeletedInATextView(benchmark::State &state, Where where)
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    Drawn<TextView> drawn(Rect{0, 0, 300, 100}, words(bytes));
    drawn.view->becomeFirstResponder();
    if (where != Where::End)
        drawn.view->setSelectedRange(TextRange{where == Where::Start ? 0 : bytes / 2, 0});
    // Once before the timing, so that the view shows the caret's lines when it is first drawn.
    drawn.view->insertText("a");
    drawn.view->deleteBackward();
    typeAndDelete(state, drawn);
}
BENCHMARK_CAPTURE(typedAndDeletedInATextView, atTheStart, Where::Start)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeletedInATextView, inTheMiddle, Where::Middle)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(typedAndDeletedInATextView, atTheEnd, Where::End)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

void clickedInTheMiddle(benchmark::State &state)
{
    Drawn<TextField> drawn(Rect{0, 0, 300, 30}, words(static_cast<size_t>(state.range(0))));
    drawn.view->becomeFirstResponder();
    drawn.draw();
    for (auto _ : state)
        Window::main().tapAt(Point{150, 15});
}
BENCHMARK(clickedInTheMiddle)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
