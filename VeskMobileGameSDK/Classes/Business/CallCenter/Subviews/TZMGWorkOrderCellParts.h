// The parts the two work-order cells make alike: their colours, their labels, the time of day of a
// creation date, the dot, the time and the ribbon. Main thread.
#pragma once

#include "Common/VeskText.h"

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/View.h"

#include <json/value.h>

#include <memory>
#include <string>

namespace vesk {
namespace workorder {

// Panel grey, line grey, text grey and status red.
host::ui::Color panelGrey();
host::ui::Color lineGrey();
host::ui::Color textGrey();
host::ui::Color statusRed();

// A label with a clear background in `family` ("" the system font) of `size`, in `colour`.
std::shared_ptr<host::ui::Label> label(const std::string &text, const host::ui::Rect &frame,
                                       const host::ui::Color &colour, float size,
                                       const std::string &family = std::string());
// A grey 12-point caption with its tag.
std::shared_ptr<host::ui::Label> caption(const std::string &text, const host::ui::Rect &frame, int tag);

// The picture of that name from the SDK's bundle; null (no picture, the background shows) for "" or a
// missing file.
std::shared_ptr<host::ui::Image> bundleImage(const std::string &name);

// The size of `text` wrapped by words within `width` (at least a point) and no taller than `bound`, in
// `family` ("" the system font) of `size`; nothing for no text.
host::ui::Point measured(const std::string &text, const std::string &family, float size, float width, float bound);
// An answer as shown: every space, then every line feed, taken out.
std::string runTogether(std::string text);

// A record's text field as shown: its text ("" when absent; a number as its decimal text).
std::string textOf(const Json::Value &value);
// "HH:mm" of a "yyyy-MM-dd HH:mm:ss" date; "" for anything else.
std::string timeOfDay(const Json::Value &date);

// The dot at (43, 37, 11, 11) in front of the content view's other parts (above the line), made with
// `image` when absent; the ribbon at (x, 7, 70, 13) holding its white 9-point text, made when absent.
// Both grey behind a missing picture.
void placeDot(host::ui::View &content, int tag, const std::string &image);
// The time of day of `date` at (8, 37, 35, 11) in line grey on panel grey, made when absent.
void placeTime(host::ui::View &content, int tag, const Json::Value &date);
void placeRibbon(host::ui::View &content, int tag, float x, const std::string &image, const std::string &text,
                 const host::ui::Rect &textFrame);

} // namespace workorder
} // namespace vesk
