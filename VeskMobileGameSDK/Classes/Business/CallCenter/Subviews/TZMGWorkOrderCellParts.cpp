/*
 * Makes and places the small parts of a work-order row and turns record fields into display text.
 * The place functions look a part up by its tag and make it only when it is missing, so a picture
 * or text passed for an existing part has no effect until that part has been removed. Fields pass
 * through textOf or timeOfDay, which turn unusable values into empty strings.
 */
#include "Business/CallCenter/Subviews/TZMGWorkOrderCellParts.h"

#include "Common/StringUtils.h"
#include "Common/TZMGResources.h"
#include "Common/TZMGScalarText.h"
#include "CustomUI/TZMGLook.h"

#include "text/TextDrawing.h"

#include <algorithm>

using host::ui::ImageView;
using host::ui::Label;
using host::ui::Rect;
using host::ui::View;

namespace vesk {
namespace workorder {

// Only the height is capped by `bound`. The width is raised to at least 1 because callers subtract
// margins: a panel 60 wide less 88 would ask for -28.
host::ui::Point measured(const std::string &text, const std::string &family, float size, float width, float bound)
{
    if (text.empty())
        return host::ui::Point{};
    host::text::TextStyle style;
    style.family = family;
    style.size = size;
    style.lines = 0;
    double w = 0;
    double h = 0;
    host::text::measureWrapped(text, style, std::max(1.0f, width), &w, &h);
    return host::ui::Point{static_cast<float>(w), std::min(static_cast<float>(h), bound)};
}

// Works on its own copy, so the caller's text stays as it was: "a b\nc" becomes "abc". Tabs and
// carriage returns remain. Removing single bytes leaves multi-byte UTF-8 characters whole, as
// neither byte occurs inside one.
std::string runTogether(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

host::ui::Color panelGrey()
{
    return rgb255(240, 240, 240);
}

host::ui::Color lineGrey()
{
    return rgb255(162, 162, 162);
}

host::ui::Color textGrey()
{
    return rgb255(120, 120, 120);
}

host::ui::Color statusRed()
{
    return rgb255(230, 0, 60);
}

std::shared_ptr<Label> label(const std::string &text, const Rect &frame, const host::ui::Color &colour, float size,
                             const std::string &family)
{
    std::shared_ptr<Label> made = Label::create(text, frame);
    made->setFont(family, size);
    made->setTextColor(colour);
    made->setBackgroundColor(host::ui::Color::clear());
    return made;
}

std::shared_ptr<Label> caption(const std::string &text, const Rect &frame, int tag)
{
    std::shared_ptr<Label> made = label(text, frame, textGrey(), 12);
    made->setTag(tag);
    return made;
}

// An empty name is what stateImageName gives for an unknown kind, and it skips the bundle lookup.
std::shared_ptr<host::ui::Image> bundleImage(const std::string &name)
{
    return name.empty() ? nullptr : imageNamedFromTZMGBundle(name);
}

std::string textOf(const Json::Value &value)
{
    return scalarText(value).value_or(std::string());
}

std::string timeOfDay(const Json::Value &date)
{
    // Checked first because asString would turn a number into text and throws on an array or
    // object.
    if (!date.isString())
        return std::string();
    return StringUtils::getNewDateWithString(date.asString(), 1).value_or(std::string());
}

void placeDot(View &content, int tag, const std::string &image)
{
    std::shared_ptr<View> dot = content.viewWithTag(tag);
    if (!dot) {
        auto made = ImageView::create();
        made->setImage(bundleImage(image));
        made->setBackgroundColor(panelGrey());
        made->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
        made->setTag(tag);
        dot = made;
    }
    // Placed at each call, new or not. The dot spans 43 to 54 and so covers the line at 48.
    dot->setFrame(Rect{43, 37, 11, 11});
    content.addSubview(dot); // to the front
}

void placeTime(View &content, int tag, const Json::Value &date)
{
    // An existing time label is left entirely alone, its frame included, unlike the dot and the
    // ribbon.
    if (content.viewWithTag(tag))
        return;
    std::shared_ptr<Label> time = label(timeOfDay(date), Rect{8, 37, 35, 11}, lineGrey(), 12);
    time->setBackgroundColor(panelGrey());
    time->setTag(tag);
    content.addSubview(time);
}

void placeRibbon(View &content, int tag, float x, const std::string &image, const std::string &text,
                 const Rect &textFrame)
{
    std::shared_ptr<View> ribbon = content.viewWithTag(tag);
    if (!ribbon) {
        auto made = ImageView::create();
        made->setImage(bundleImage(image));
        made->setBackgroundColor(panelGrey());
        made->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleWidth | View::kFlexibleRightMargin);
        made->setTag(tag);
        // The text is a child of the ribbon, so it moves and disappears with it, and `textFrame`
        // is in the ribbon's coordinates: (20, 1.5, 48, 10) ends at 68 of its 70 points.
        made->addSubview(label(text, textFrame, host::ui::Color::white(), 9));
        content.addSubview(made);
        ribbon = made;
    }
    ribbon->setFrame(Rect{x, 7, 70, 13});
}

} // namespace workorder
} // namespace vesk
