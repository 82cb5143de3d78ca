// One step of the scrolling label (the offset moves and the label is drawn again into an overlay-sized
// Cairo surface) against drawing the same text once with Pango and Cairo, in the same process. The
// "ratio" counter of the label's case is its time over the plain drawing's: near 1 shows that a step
// only moves an offset and draws, and never measures the text again.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <memory>
#include <string>

#include "CustomUI/TZMGScrollLabel.h"
#include "text/TextDrawing.h"

namespace {

const char *const kText = "滚动公告：新服开启，登录即送元宝与限定坐骑，活动持续七天，敬请关注！";
const int kWidth = 320;
const int kHeight = 20;
const float kFontSize = 14;

struct Surface
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t *cr = cairo_create(surface);
    ~Surface()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void clear()
    {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
    }
};

double g_plainNs = 0;

void drawPlain(Surface &target)
{
    target.clear();
    PangoLayout *layout = pango_cairo_create_layout(target.cr);
    PangoFontDescription *font = pango_font_description_from_string("Sans");
    pango_font_description_set_absolute_size(font, kFontSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, kText, -1);
    cairo_move_to(target.cr, -1, 0);
    pango_cairo_show_layout(target.cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

void BM_PlainPangoText(benchmark::State &state)
{
    Surface target;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        drawPlain(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target.surface));
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    g_plainNs = ns / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainPangoText);

void BM_ScrollLabelStep(benchmark::State &state)
{
    Surface target;
    auto label = TZMGScrollLabel::initWithFrame(host::ui::Rect{0, 0, kWidth, kHeight});
    label->setText(kText);
    label->setFont(std::string(), kFontSize);
    label->updateLabel();
    const host::ui::Rect bounds{0, 0, kWidth, kHeight};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        target.clear();
        label->drawRect(bounds);
        label->render(target.cr);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target.surface));
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (g_plainNs > 0)
        state.counters["ratio"] = ns / static_cast<double>(state.iterations()) / g_plainNs;
}
BENCHMARK(BM_ScrollLabelStep);

} // namespace
