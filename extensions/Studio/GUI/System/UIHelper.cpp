/*
 * Finds widgets in a tree. The lookups by tag, name and action tag each hand a small test to one
 * shared recursive walk, while the lookup by relative name scans a single level of children. The
 * result is not retained for the caller.
 */
#include "Studio/GUI/System/UIHelper.h"

#include <cstring>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "cocoa/CCArray.h"

namespace tern2d {
namespace ui {

namespace {

// Tests a widget before its children, so an ancestor wins over a matching descendant, and a match
// deep under an earlier sibling wins over a later sibling itself.
template <class Match> Widget *seekPreOrder(Widget *root, const Match &matches)
{
    if (!root) {
        return nullptr;
    }
    if (matches(root)) {
        return root;
    }
    CCArray *children = root->getChildren();
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        if (Widget *found = seekPreOrder(static_cast<Widget *>(children->objectAtIndex(i)), matches)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

Widget *UIHelper::seekWidgetByTag(Widget *root, int tag)
{
    return seekPreOrder(root, [tag](Widget *widget) { return widget->getTag() == tag; });
}

Widget *UIHelper::seekWidgetByName(Widget *root, const char *name)
{
    if (!name) {
        return nullptr;
    }
    return seekPreOrder(root, [name](Widget *widget) { return std::strcmp(widget->getName(), name) == 0; });
}

Widget *UIHelper::seekActionWidgetByActionTag(Widget *root, int tag)
{
    return seekPreOrder(root, [tag](Widget *widget) { return widget->getActionTag() == tag; });
}

Widget *UIHelper::seekWidgetByRelativeName(Widget *root, const char *name)
{
    if (!root || !name) {
        return nullptr;
    }
    CCArray *children = root->getChildren();
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        Widget *child = static_cast<Widget *>(children->objectAtIndex(i));
        // The cast gives null for a child without a relative parameter, and that child is passed
        // over.
        RelativeLayoutParameter *parameter =
            dynamic_cast<RelativeLayoutParameter *>(child->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
        if (parameter && std::strcmp(parameter->getRelativeName(), name) == 0) {
            return child;
        }
    }
    return nullptr;
}

} // namespace ui
} // namespace tern2d
