// The JSON property steps that the per-widget operations of the current and the old layout formats have
// in common, so that both readers apply them the same way.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "Studio/GUI/BaseClasses/Widget.h"

namespace tern2d {
namespace extension {

class WidgetJsonProperties
{
public:
    // A texture to load: the name (null for none) and its resource type.
    struct Texture
    {
        const char *name = nullptr;
        ui::TextureResType type = ui::UI_TEX_TYPE_LOCAL;
        // False when the record's type is neither a file nor a sprite frame: no load call at all.
        bool load = true;
        std::string storage;
    };

    // A current-format resource record ("resourceType", "path"): type 0 the base path + path (none when
    // the path is absent or empty), type 1 the path itself, any other type nothing to load.
    static Texture resourceRecord(const rapidjson::Value &record, const std::string &basePath);
    // An old-format plain name: a sprite frame unchanged when merged, else base path + name (none when
    // absent or empty).
    static Texture plainName(const rapidjson::Value &options, const char *key, bool merged,
                             const std::string &basePath);

    // "opacity" only when present, the colour (components 255 when absent), the anchor point (0.5 for a
    // plain widget, 0 for a container, per component) and the flips.
    static void colorProps(ui::Widget *widget, const rapidjson::Value &options);
    static void labelProps(ui::Widget *widget, const rapidjson::Value &options);
    static void textFieldProps(ui::Widget *widget, const rapidjson::Value &options);
    // Clipping (not for scroll views), background nine-slice switch, colour vector, type, gradient, solid
    // colour and opacity; the image and its insets are the caller's.
    static void layoutColors(ui::Widget *widget, const rapidjson::Value &options);
    // Cap insets "capInsetsX", "capInsetsY", "capInsetsWidth", "capInsetsHeight"; an absent origin is 0
    // and an absent width or height is sizeDefault.
    static CCRect capInsets(const rapidjson::Value &options, float sizeDefault = 0);
    // The scroll view's inner size and "direction" (whole part); the bounce switch when asked.
    static void scrollProps(ui::Widget *widget, const rapidjson::Value &options, bool bounce);
};

} // namespace extension
} // namespace tern2d
