// What drawing a text field or a text view being edited costs, with its caret at the end, by the length of
// the Latin text it holds. The caret and the selection are laid out on the layout that draws the text: a
// field measures its text and lays it out once, as it did when it only appended; a text view, which laid its
// text out a second time to find the end, now lays it out once.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>
#include <string>

#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

using namespace host::ui;

namespace {

template <typename T> void drawEdited(benchmark::State &state)
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    Window::main().setFrame(Rect{0, 0, 320, 480});
    const std::shared_ptr<T> field = T::create(Rect{0, 0, 300, 100});
    Window::main().addSubview(field);
    field->setText(std::string(bytes, 'm'));
    field->becomeFirstResponder();
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 100);
    cairo_t *cr = cairo_create(surface);
    for (auto _ : state) {
        field->setNeedsDisplay();
        field->render(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    field->resignFirstResponder();
    field->removeFromSuperview();
}
BENCHMARK_TEMPLATE(drawEdited, TextField)->RangeMultiplier(8)->Range(64, 1 << 18)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(drawEdited, TextView)->RangeMultiplier(8)->Range(64, 1 << 18)->Unit(benchmark::kMicrosecond);

} // namespace
