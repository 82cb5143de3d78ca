// Searches of a widget tree by tag, name, action tag or relative name.
#pragma once

namespace tern2d {
namespace ui {

class Widget;

// Main thread only. A null root or a null name finds nothing.
class UIHelper
{
public:
    // The first match in depth-first pre-order: the root, then each widget child's subtree in array order.
    static Widget *seekWidgetByTag(Widget *root, int tag);
    static Widget *seekWidgetByName(Widget *root, const char *name);
    static Widget *seekActionWidgetByActionTag(Widget *root, int tag);
    // Only the root's direct widget children: the first whose relative layout parameter carries the name.
    static Widget *seekWidgetByRelativeName(Widget *root, const char *name);
};

} // namespace ui
} // namespace tern2d
