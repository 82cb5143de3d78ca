// Scrolling the top-up records: 500 records over 50 days in the record screen's table, moved 7 points a
// frame. A frame is what the view tree does for it: the layout pass (rows leaving for the reuse queue,
// rows and day headers made or taken from it), the display pass (the cells' parts built) and the drawing
// of the screen's view into a Cairo surface of 320 x 568 pixels. The baseline draws the same rows and
// headers (their rectangles and texts, with Pango) straight onto the same kind of surface. The "ratio"
// counter of the tree case is its frame time over the baseline's, measured in the same run.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Business/Payment/Subviews/TZMGOrderListCell.h"
#include "Business/Payment/ViewControllers/TZMGOrderListViewController.h"
#include "Common/StringUtils.h"
#include "device/DeviceProfile.h"
#include "fs/AppPaths.h"
#include "image/PngFile.h"
#include "text/TextDrawing.h"
#include "ui/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

const int kWidth = 320;
const int kHeight = 568;
const int kDays = 50;
const int kPerDay = 10;
// Points per frame, which are also pixels because the stage sets a scale of 1.
const float kStep = 7.0f;

// Writes an opaque w x h picture of one colour, four bytes per pixel.
void writeSolidPng(const std::string &path, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    host::RgbaImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i)
        image.pixels.insert(image.pixels.end(), {r, g, b, 255});
    host::writePng(path, image, nullptr);
}

// Shared by both benchmarks, so they draw the same records on the same surface, and the baseline's
// mean can pass from one case to the other through baselineNs.
struct Stage
{
    std::string root;
    std::shared_ptr<TZMGOrderListViewController> screen;
    TZMGOrderGroups groups;
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    double baselineNs = 0;

    static Stage &get()
    {
        // Built on the first call and destroyed at program exit, so the setup cost stays outside
        // the timed frames.
        static Stage stage;
        return stage;
    }

    Stage()
    {
        char pattern[] = "/tmp/vantor-bench-orders-XXXXXX";
        // mkdtemp fills in the X characters in place, which is why the pattern is a writable array
        // and not a literal.
        root = mkdtemp(pattern);
        const std::string bundle = root + "/bundle";
        const std::string pictures = bundle + "/TZMGResources.bundle";
        std::filesystem::create_directories(pictures);
        std::filesystem::create_directories(root + "/home");
        // The paths, the device profile and the pictures are all in place before the screen is
        // created further down.
        host::AppPaths::set(bundle, root + "/home");
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.pixelWidth = kWidth;
        profile.pixelHeight = kHeight;
        // At scale 1 the view tree and the direct drawing use the same coordinates on the 320 x
        // 568 surface.
        profile.scale = 1;
        host::DeviceProfile::set(profile);
        writeSolidPng(pictures + "/payment_orderlist_cellbackground.png", 30, 10, 255, 255, 255);
        writeSolidPng(pictures + "/payment_orderlist_headerview.png", 130, 18, 150, 150, 150);
        for (const char *state : {"handing", "waiting", "success", "error", "failure"}) {
            writeSolidPng(pictures + "/payment_ordercircle_" + state + ".png", 11, 11, 40, 180, 70);
            writeSolidPng(pictures + "/payment_orderlist_" + state + ".png", 70, 13, 20, 140, 50);
        }

        std::vector<std::shared_ptr<TZMGOrderInfoModel>> records;
        for (int day = 0; day < kDays; ++day) {
            for (int i = 0; i < kPerDay; ++i) {
                char date[32];
                // Months of 28 days keep every date valid: day 30 becomes 2023-02-03. Within a day
                // the hours fall from 23 to 14, so the newest record comes first.
                std::snprintf(date, sizeof date, "2023-%02d-%02d %02d:%02d:00", 1 + day / 28, 1 + day % 28, 23 - i, i);
                auto record = std::make_shared<TZMGOrderInfoModel>();
                record->setValue("create_date", date);
                // Day 3, record 4 gives VK1000000034, so every id is unique.
                record->setValue("order_id", "VK" + std::to_string(1000000000 + day * kPerDay + i));
                record->setValue("goods_name", i % 3 ? "元宝" : "月卡");
                record->setValue("goods_price", 6 + i);
                // The ten records of a day get statuses 1 to 6 and then 1 to 4.
                record->setValue("order_status", 1 + i % 6);
                record->setValue("order_status_msg", "充值成功");
                records.push_back(record);
            }
        }
        // Kept in the stage because directFrame() walks the same groups that the table is given.
        groups = vesk::groupOrdersByDay(records);

        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, kWidth, kHeight});
        screen = TZMGOrderListViewController::create();
        screen->view()->setFrame(host::ui::Rect{0, 0, kWidth, kHeight});
        host::ui::Window::main().addSubview(screen->view());
        screen->mergeNewArrayWithLocalGroupedArray(groups);
        screen->tableView()->reloadData();

        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cr = cairo_create(surface);
    }

    ~Stage()
    {
        // The context draws on the surface, so it goes first.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    void clear()
    {
        cairo_save(cr);
        // SOURCE replaces the old pixels instead of blending over them; the save and restore keep
        // the operator and the colour from leaking into later drawing.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 240 / 255.0, 240 / 255.0, 240 / 255.0, 1);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // Wraps the scroll position back to the top once it passes the end, by taking off the whole
    // passes already made. With a content height of 51,600 the range is 51,032, so frame 7,291 is
    // at 51,037 - 51,032 = 5. The content must be taller than the screen, or the range is not
    // positive.
    float nextOffset(unsigned long frame) const
    {
        const float range = screen->tableView()->contentSize().y - kHeight;
        return static_cast<float>(frame) * kStep - range * static_cast<float>(static_cast<int>(frame * kStep / range));
    }

    // Times one complete scroll step. Setting the offset and clearing the surface are inside the
    // timing, as the offset calculation and the clearing are in directFrame().
    double treeFrame(unsigned long frame)
    {
        const Clock::time_point start = Clock::now();
        screen->tableView()->setContentOffset(host::ui::Point{0, nextOffset(frame)});
        // Layout has to come before display: it decides which rows and headers exist, and display
        // then builds their parts.
        host::ui::Window::main().layoutIfNeeded();
        host::ui::Window::main().displayIfNeeded();
        clear();
        screen->view()->render(cr);
        // Finishes any pending drawing before the clock is read.
        cairo_surface_flush(surface);
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }

    // Colours are given as 0 to 255 and scaled to Cairo's 0 to 1.
    static void rect(cairo_t *cr, double x, double y, double w, double h, int r, int g, int b)
    {
        cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
    }
    static void text(cairo_t *cr, const std::string &s, double x, double y, double w, double h, float size,
                     bool bold, int r, int g, int b, host::text::Alignment align = host::text::Alignment::Left)
    {
        host::text::TextStyle style;
        style.size = size;
        style.bold = bold;
        style.r = r / 255.0f;
        style.g = g / 255.0f;
        style.b = b / 255.0f;
        style.alignment = align;
        host::text::drawText(cr, s, x, y, w, h, style);
    }

    // The same rows and headers drawn straight: what a hand-made list would cost.
    double directFrame(unsigned long frame)
    {
        const Clock::time_point start = Clock::now();
        const float offset = nextOffset(frame);
        clear();
        // Top of the current section in screen coordinates; it goes negative as the content
        // scrolls up.
        float y = -offset;
        for (const auto &group : groups) {
            // Sections run downwards, so the first one below the screen ends the walk.
            if (y > kHeight)
                break;
            // A header of 32 and rows of 100: ten records make 1,032.
            const float sectionHeight = 32 + 100.0f * static_cast<float>(group->groupArray.size());
            if (y + sectionHeight >= 0) {
                float rowY = y + 32;
                for (const auto &each : group->groupArray) {
                    // Rows that are only partly visible are drawn too; the others cost just this
                    // test.
                    if (rowY + 100 >= 0 && rowY < kHeight) {
                        rect(cr, 0, rowY, kWidth, 100, 240, 240, 240);
                        rect(cr, 54, rowY + 20, kWidth - 65, 80, 255, 255, 255);
                        rect(cr, 48, rowY, 1, 100, 162, 162, 162);
                        // This and the next rectangle stand for the status circle and status label
                        // pictures, with the sizes and colours written in the constructor.
                        rect(cr, 43, rowY + 37, 11, 11, 40, 180, 70);
                        rect(cr, kWidth - 81, rowY + 7, 70, 13, 20, 140, 50);
                        text(cr, "订单编号:", 75, rowY + 31, 53, 12, 12, false, 120, 120, 120);
                        text(cr, each->order_id().asString(), 132, rowY + 28, kWidth - 153, 16, 12, false, 76, 63, 63);
                        text(cr, "商品名称:", 75, rowY + 54, 53, 12, 12, false, 120, 120, 120);
                        text(cr, each->goods_name().asString(), 132, rowY + 54, kWidth - 153, 12, 12, true, 27, 0, 0);
                        text(cr, "充值金额:", 75, rowY + 76, 53, 12, 12, false, 120, 120, 120);
                        // Uses the cell's own formatting, so both cases draw the same amount text.
                        text(cr, TZMGOrderListCell::amountText(*each), 132, rowY + 76, 167, 12, 12, true, 230, 0, 60);
                        // A date that yields no text is drawn as an empty string.
                        text(cr, StringUtils::getNewDateWithString(each->create_date().asString(), 1).value_or(""), 8,
                             rowY + 37, 35, 11, 12, false, 162, 162, 162);
                        text(cr, each->order_status_msg().asString(), kWidth - 61, rowY + 8.5, 38, 10, 9, false, 255,
                             255, 255);
                    }
                    rowY += 100;
                }
            }
            // The header, pinned at the top while its section is under it.
            const float headerY = std::min(std::max(y, 0.0f), y + sectionHeight - 32);
            // Example with a section of 1,032: at y = -500 the header sits at 0, and at y = -1,010
            // it sits at min(0, -10) = -10, pushed up by the next section, which starts at 22.
            // Drawing it after the rows keeps it on top of them.
            if (headerY < kHeight && y + sectionHeight > 0) {
                rect(cr, 0, headerY, kWidth, 32, 238, 238, 238);
                // The picture runs from 16 to 34, two points past the header's band and over the
                // row below.
                rect(cr, (kWidth - 130) / 2.0, headerY + 16, 130, 18, 150, 150, 150);
                rect(cr, 48, headerY, 1, 32, 162, 162, 162);
                text(cr, group->createDate, 0, headerY + 15, kWidth, 18, 12, false, 255, 255, 255,
                     host::text::Alignment::Center);
            }
            y += sectionHeight;
        }
        cairo_surface_flush(surface);
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }
};

// Runs `frame` once per iteration, timing each by itself; the mean frame time in nanoseconds.
template <class Frame> double timeFrames(benchmark::State &state, Frame frame)
{
    unsigned long count = 0;
    double total = 0;
    for (auto _ : state) {
        // Frame numbers start from 0 on each call, so both cases scroll through the same offsets
        // from the top.
        const double ns = frame(count++);
        total += ns;
        // Manual time is given in seconds.
        state.SetIterationTime(ns / 1e9);
    }
    // Zero means that no frame ran, and it also avoids a division by zero.
    return count ? total / static_cast<double>(count) : 0;
}

void BM_DirectCairoAndPango(benchmark::State &state)
{
    Stage &stage = Stage::get();
    // Each call overwrites the stored mean, so the table case compares itself with the latest
    // baseline run.
    stage.baselineNs = timeFrames(state, [&stage](unsigned long f) { return stage.directFrame(f); });
}
// Registered ahead of the table case, which needs this result for its ratio.
BENCHMARK(BM_DirectCairoAndPango)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RecordTableScroll(benchmark::State &state)
{
    Stage &stage = Stage::get();
    const double mean = timeFrames(state, [&stage](unsigned long f) { return stage.treeFrame(f); });
    // Read after the loop: the cells waiting in the reuse queue once scrolling has stopped.
    state.counters["reused_cells"] = static_cast<double>(stage.screen->tableView()->reusableCellCount());
    // When the baseline has not run, for instance because a filter left it out, the ratio is
    // omitted.
    if (stage.baselineNs > 0)
        state.counters["ratio"] = mean / stage.baselineNs;
}
BENCHMARK(BM_RecordTableScroll)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
