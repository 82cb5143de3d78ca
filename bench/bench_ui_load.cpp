// Loading a generated UI layout of 2,000 widgets (panels, list and page views, scroll views, buttons, check
// boxes, image views, sliders, loading bars, atlas and bitmap-font labels) with the layout entry, and
// freeing it, against rapidjson's parse of the same JSON bytes in the same process. The sprite sheet the
// widgets name, the character map and the font are loaded before timing. Counters: "ratio" is load /
// parse, both timed in each iteration. BM_LoadBinary loads the binary container of the same layout
// against the same JSON parse; BM_LoadJsonSystemLabels makes every tenth widget a system-font label, so
// text rasterisation is in the load (reported, not aimed at).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include "CCDirector.h"
#include "Studio/Action/CCActionManager.h"
#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Reader/GUIReader.h"
#include "cocoa/CCAutoreleasePool.h"
#include "gl/GLSurface.h"
#include "image/PngFile.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/StudioWriter.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

using Clock = std::chrono::steady_clock;

// The generator does not loop up to this number: layout() compares its final tag with it, so a
// change to the groups, leaves or pages must change this value too.
const int kWidgets = 2000;
const int kGroups = 100; // each a container and 19 widgets below it: no node has more than 255 children

void writeText(const std::string &path, const std::string &text)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file, so a caller can load it straight away. Binary mode with a std::string writes zero
    // bytes and line ends unchanged.
    std::ofstream(path, std::ios::binary) << text;
}

// A 128 x 32 sheet of eight 16 x 16 frames, used by every textured widget, and as the atlas's digits.
void writeSheet(const std::string &dir)
{
    host::RgbaImage image{128, 32, std::vector<uint8_t>(128 * 32 * 4)};
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        // A pixel takes 4 bytes and a row 128 * 4 = 512, so i / 4 % 128 is the column and i / 512
        // the row. Red runs from 0 to 254 and green from 0 to 248, both within a byte. For
        // example, i = 1032 is column 2 of row 2, giving red 4 and green 16.
        image.pixels[i] = uint8_t(i / 4 % 128 * 2);
        image.pixels[i + 1] = uint8_t(i / 512 * 8);
        image.pixels[i + 2] = 90;
        image.pixels[i + 3] = 255;
    }
    if (!host::writePng(dir + "sheet.png", image))
        std::abort();
    std::ostringstream plist;
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>frames</key><dict>";
    // The frames f0 to f7 lie side by side in the top half of the sheet: f3 starts at x = 48, and
    // f7 ends at 128, the sheet's full width. Frame names must match those frame() builds.
    for (int i = 0; i < 8; ++i)
        plist << "<key>f" << i << "</key><dict><key>spriteSize</key><string>{16,16}</string>"
              << "<key>spriteOffset</key><string>{0,0}</string><key>spriteSourceSize</key><string>{16,16}</string>"
              << "<key>textureRect</key><string>{{" << i * 16 << ",0},{16,16}}</string>"
              << "<key>textureRotated</key><false/></dict>";
    plist << "</dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
          << "<key>textureFileName</key><string>sheet.png</string><key>size</key><string>{128,32}</string>"
          << "</dict></dict></plist>\n";
    writeText(dir + "sheet.plist", plist.str());
    std::ostringstream fnt;
    fnt << "info face=\"Bench\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 "
           "padding=0,0,0,0 spacing=0,0\ncommon lineHeight=16 base=13 scaleW=128 scaleH=32 pages=1 packed=0\n"
           "page id=0 file=\"sheet.png\"\nchars count=10\n";
    // The glyphs are the digits, codes 48 to 57, cut 8 pixels wide from the bottom half of the
    // sheet. The last starts at x = 72 and ends at 80. Labels in this font may therefore use
    // digits only, which is why leaf() gives them the bare tag as text.
    for (int c = 0; c < 10; ++c)
        fnt << "char id=" << 48 + c << " x=" << c * 8 << " y=16 width=8 height=16 xoffset=0 yoffset=0 xadvance=8 "
            << "page=0 chnl=15\n";
    writeText(dir + "font.fnt", fnt.str());
}

// The index wraps at 8, so callers can pass tag + 1 or tag + 2 for a widget's further pictures and
// still name a frame of the sheet: with tag 7, frame(tag + 1) is f0.
std::string frame(int i)
{
    return R"({"path": "f)" + std::to_string(i % 8) + R"(", "plist": "sheet.plist", "resourceType": 1})";
}

// Returns the inside of an options object, without braces or a trailing comma. Callers add their
// own fields starting with a comma, and record() puts the braces around the whole. The tag also
// serves as the action tag and in the name, so tag 12 is named w12.
std::string common(int tag, float x, float y)
{
    return R"("ignoreSize": false, "sizeType": 0, "positionType": 0, "sizePercentX": 0, "sizePercentY": 0,
        "positionPercentX": 0, "positionPercentY": 0, "width": 40, "height": 20, "tag": )" +
           std::to_string(tag) + R"(, "actiontag": )" + std::to_string(tag) + R"(, "touchAble": true,
        "name": "w)" + std::to_string(tag) + R"(", "x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) +
           R"(, "scaleX": 1, "scaleY": 1, "rotation": 0, "visible": true, "ZOrder": 0, "opacity": 255,
        "colorR": 255, "colorG": 255, "colorB": 255, "anchorPointX": 0.5, "anchorPointY": 0.5, "flipX": false,
        "flipY": false)";
}

// Both options and children are pasted in as raw JSON, with no escaping: options is a list of
// fields, children a list of complete records with commas between them. An empty children string
// gives an empty array.
std::string record(const std::string &classname, const std::string &options, const std::string &children = "")
{
    return R"({"classname": ")" + classname + R"(", "options": {)" + options + R"(}, "children": [)" + children +
           "]}";
}

// One leaf widget; every tenth one a system-font label when asked.
std::string leaf(int tag, bool systemLabels)
{
    // The position follows from the tag alone, so the same tag gives the same bytes on each run:
    // tag 1999 lands at x = 399, y = 199.
    const std::string base = common(tag, float(tag % 400), float(tag % 300));
    // This test comes before the switch, so a label takes the place of the widget the tag would
    // otherwise give and the total stays the same. No container or page tag is a multiple of 10,
    // so tags 10, 20 up to 1990 all reach this point and make 199 labels.
    if (systemLabels && tag % 10 == 0)
        return record("Label", base + R"(, "text": "Label )" + std::to_string(tag) +
                                   R"(", "fontSize": 16, "fontName": "Sans")");
    // The remainder spreads the seven kinds evenly over consecutive tags: tag 9 gives 2, an image
    // view, and tag 13 gives 6, a bitmap-font label.
    switch (tag % 7) {
    case 0:
        return record("Button", base + R"(, "scale9Enable": false, "normalData": )" + frame(tag) +
                                    R"(, "pressedData": )" + frame(tag + 1) + R"(, "disabledData": )" +
                                    frame(tag + 2) + R"(, "text": "", "fontSize": 14)");
    case 1:
        return record("CheckBox", base + R"(, "backGroundBoxData": )" + frame(tag) +
                                      R"(, "backGroundBoxSelectedData": )" + frame(tag + 1) +
                                      R"(, "frontCrossData": )" + frame(tag + 2) + R"(, "selectedState": true)");
    case 2:
        // The insets mark the middle 8 x 8 pixels of a 16 x 16 frame, which leaves a border of 4
        // pixels on each side.
        return record("ImageView", base + R"(, "scale9Enable": true, "fileNameData": )" + frame(tag) +
                                       R"(, "capInsetsX": 4, "capInsetsY": 4, "capInsetsWidth": 8, "capInsetsHeight": 8)");
    case 3:
        return record("Slider", base + R"(, "scale9Enable": false, "barFileNameData": )" + frame(tag) +
                                    R"(, "ballNormalData": )" + frame(tag + 1) + R"(, "progressBarData": )" +
                                    frame(tag + 2) + R"(, "percent": 40)");
    case 4:
        return record("LoadingBar", base + R"(, "textureData": )" + frame(tag) + R"(, "percent": 70)");
    case 5:
        return record("LabelAtlas", base + R"(, "stringValue": ")" + std::to_string(tag) +
                                        R"(", "charMapFileData": {"path": "sheet.png", "plist": "", "resourceType": 0},
            "itemWidth": 8, "itemHeight": 16, "startCharMap": "0")");
    default:
        return record("LabelBMFont", base + R"(, "fileNameData": {"path": "font.fnt", "plist": "", "resourceType": 0},
            "text": ")" + std::to_string(tag) + "\"");
    }
}

// One set of options serves all four container kinds, the pages and the root, so it carries fields
// that only some of them have a use for, such as the inner size or the item margin.
std::string containerOptions(int tag)
{
    return common(tag, 0, 0) + R"(, "clipAble": false, "backGroundScale9Enable": false, "colorType": 1,
        "bgColorR": 20, "bgColorG": 30, "bgColorB": 40, "bgColorOpacity": 255, "backGroundImageData": null,
        "layoutType": 0, "innerWidth": 400, "innerHeight": 800, "direction": 1, "bounceEnable": true,
        "gravity": 0, "itemMargin": 2)";
}

// kGroups containers of twenty widgets each, the root panel being the 2,000th.
std::string layout(bool systemLabels)
{
    // Tag 0 is kept for the root. The others are handed out in document order, a container before
    // its children, so when the loops end the next free tag equals the number of widgets with the
    // root included.
    int tag = 1;
    std::string groups;
    for (int g = 0; g < kGroups; ++g) {
        const int containerTag = tag++;
        static const char *kContainers[] = {"Panel", "ListView", "ScrollView", "PageView"};
        const std::string kind = kContainers[g % 4];
        std::string children;
        const int leaves = g == kGroups - 1 ? 18 : 19; // the root takes the last place
        if (kind == "PageView") {
            // Pages are panels: three of them, sharing what is left of the group's places.
            const int pageLeaves[3] = {6, 5, leaves - 3 - 11};
            for (int p = 0; p < 3; ++p) {
                std::string pageChildren;
                const int pageTag = tag++;
                for (int i = 0; i < pageLeaves[p]; ++i)
                    pageChildren += (i ? "," : "") + leaf(tag++, systemLabels);
                children += (p ? "," : "") + record("Panel", containerOptions(pageTag), pageChildren);
            }
        } else {
            for (int i = 0; i < leaves; ++i)
                children += (i ? "," : "") + leaf(tag++, systemLabels);
        }
        groups += (g ? "," : "") + record(kind, containerOptions(containerTag), children);
    }
    // 99 groups of 20 and a last one of 19 use tags 1 to 1999, which leaves tag at 2000.
    if (tag != kWidgets) {
        std::fprintf(stderr, "bench_ui_load: %d widgets generated\n", tag);
        std::abort();
    }
    return R"({"version": "1.2.0.0", "designWidth": 480, "designHeight": 320, "textures": [],
        "widgetTree": )" + record("Panel", containerOptions(0), groups) + "}";
}

// The headless surface, director and files for the whole run; the sheet, its texture, the character map
// and the font are loaded here, before any timing.
struct Stage
{
    std::unique_ptr<host::GLSurface> surface;
    std::string dir;
    std::string jsonPath, binaryPath, labelsPath;
    std::string jsonBytes, labelsBytes;

    static Stage &get()
    {
        // Built by the first benchmark that asks for it, before that benchmark's timed loop, and
        // destroyed at normal program exit, which removes the files.
        static Stage stage;
        return stage;
    }

private:
    Stage()
    {
        host::SurfaceConfig config;
        surface = host::createSurface(config, /*headless=*/true);
        if (!surface || !surface->makeCurrent()) {
            std::fprintf(stderr, "bench_ui_load: no headless GL surface\n");
            std::exit(1);
        }
        ccGLInvalidateStateCache();
        // The view receives a plain pointer while this object keeps ownership of the surface, so
        // the surface has to stay alive as long as the director may draw to it.
        CCDirector::sharedDirector()->setOpenGLView(new CCEGLView(surface.get()));

        dir = "/tmp/vantor-bench-ui-" + std::to_string(getpid()) + "/";
        // The trailing slash in dir lets file names be appended directly.
        mkdir(dir.c_str(), 0700);
        writeSheet(dir);
        jsonBytes = layout(false);
        labelsBytes = layout(true);
        jsonPath = dir + "layout.json";
        labelsPath = dir + "labels.json";
        binaryPath = dir + "layout.csb";
        writeText(jsonPath, jsonBytes);
        writeText(labelsPath, labelsBytes);
        testsupport::StudioContainer container = testsupport::StudioWriter().write(jsonBytes);
        // The length is passed explicitly because binary data can contain zero bytes, at which a
        // plain C string would end.
        writeText(binaryPath, std::string(container.data(), container.size()));

        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile((dir + "sheet.plist").c_str());
        CCTextureCache::sharedTextureCache()->addImage((dir + "sheet.png").c_str());
        // One untimed load of each warms the font and the file caches.
        for (const std::string *path : {&jsonPath, &labelsPath})
            if (!loadAndFree(*path, false))
                std::abort();
        if (!loadAndFree(binaryPath, true))
            std::abort();
    }

public:
    ~Stage()
    {
        for (const char *name : {"layout.json", "labels.json", "layout.csb", "sheet.png", "sheet.plist", "font.fnt"})
            std::remove((dir + name).c_str());
        // rmdir removes only an empty directory, so a new file written by the constructor must
        // also be added to the list above.
        rmdir(dir.c_str());
    }

    // Static, so that the constructor can call it for the warm-up loads; going through get() there
    // would re-enter the initialisation of its own static object.
    static bool loadAndFree(const std::string &path, bool binary)
    {
        CCPoolManager::sharedPoolManager()->push();
        GUIReader *reader = GUIReader::shareReader();
        ui::Widget *root = binary ? reader->widgetFromBinaryFile(path.c_str()) : reader->widgetFromJsonFile(path.c_str());
        // The pool opened above collects what the load autoreleases, and popping it here releases
        // those objects inside the timed call. The root may be gone afterwards, so below it is
        // only compared with null and not used.
        CCPoolManager::sharedPoolManager()->pop();
        ActionManager::shareManager()->releaseActions();
        return root != nullptr;
    }
};

double parseNs(const std::string &bytes)
{
    const auto begin = Clock::now();
    rapidjson::Document document;
    document.Parse(bytes.c_str(), bytes.size());
    benchmark::DoNotOptimize(document.HasParseError());
    // The elapsed time is computed before the document is destroyed, so freeing the parsed tree is
    // not part of the parse time, whereas the load time does include freeing the widgets.
    return std::chrono::duration<double, std::nano>(Clock::now() - begin).count();
}

// The load and the parse alternate within each iteration, so a change in machine speed during the
// run affects both sums alike.
void run(benchmark::State &state, const std::string &path, const std::string &bytes, bool binary)
{
    double loadTotal = 0, parseTotal = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        if (!Stage::loadAndFree(path, binary))
            state.SkipWithError("the layout did not load");
        const double load = std::chrono::duration<double, std::nano>(Clock::now() - begin).count();
        const double parse = parseNs(bytes);
        state.SetIterationTime(load * 1e-9);
        loadTotal += load;
        parseTotal += parse;
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = loadTotal / n * 1e-6;
    state.counters["parse_ms"] = parseTotal / n * 1e-6;
    // The ratio is taken from the sums, so slow iterations weigh more than they would in a mean of
    // per-iteration ratios. Loads totalling 30 ms against parses totalling 10 ms give 3.
    state.counters["ratio"] = parseTotal > 0 ? loadTotal / parseTotal : 0;
    state.counters["bytes"] = double(bytes.size());
}

void BM_LoadJson(benchmark::State &state)
{
    Stage &stage = Stage::get();
    run(state, stage.jsonPath, stage.jsonBytes, false);
}

void BM_LoadBinary(benchmark::State &state)
{
    Stage &stage = Stage::get();
    // The container was written from these same JSON bytes, so the parse time is comparable with
    // BM_LoadJson. The bytes counter here is therefore the size of the JSON, not of the binary
    // file.
    run(state, stage.binaryPath, stage.jsonBytes, true);
}

void BM_LoadJsonSystemLabels(benchmark::State &state)
{
    Stage &stage = Stage::get();
    run(state, stage.labelsPath, stage.labelsBytes, false);
}

// Manual time makes the reported time the load alone, as set in run(); ordinary timing would add
// the parse that shares each iteration.
BENCHMARK(BM_LoadJson)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJsonSystemLabels)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
