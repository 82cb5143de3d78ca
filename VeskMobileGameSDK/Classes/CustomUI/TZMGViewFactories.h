// The constructors of the SDK's labels, buttons and segmented controls (class operations only).
#pragma once

#include "Common/VeskText.h"
#include "CustomUI/TZMGLook.h"

#include "ui/Button.h"
#include "ui/SegmentedControl.h"
#include "ui/View.h"

#include <string>
#include <vector>

class TZMGLabelFactory
{
public:
    // Black "Arial" text of that size on a clear background.
    static std::shared_ptr<host::ui::Label> labelWithFontSize(float size, const host::ui::Rect &frame);
    // The same in the bold system font.
    static std::shared_ptr<host::ui::Label> boldLabelWithFontSize(float size, const host::ui::Rect &frame);
};

class TZMGButtonFactory
{
public:
    // A custom-type button: white titles, no look of its own.
    static std::shared_ptr<host::ui::Button> customButton(const host::ui::Rect &frame = host::ui::Rect());
    // Touch-up-inside sends `action` to `target` (held weakly, with the button as argument); nothing is
    // attached when either is missing.
    static void addTargetAction(host::ui::Button &button, const vesk::Object &target, const vesk::Action &action);

    // The title (when given) in its colour, the background colour, a 1-point border of its colour, the
    // corner radius, and a glow under the finger while pressed.
    static std::shared_ptr<host::ui::Button> buttonWithTitle(const vesk::Text &title, const host::ui::Color &titleColor,
                                                             const host::ui::Color &backgroundColor,
                                                             const host::ui::Color &borderColor, float cornerRadius);
    // The title (when given); the normal background image of `imageName` and the highlighted and selected
    // ones of `highlightImageName` from "TZMGResources.bundle", each only for a name that is neither nil
    // nor empty; touch-up-inside sends the action to the target when both are given.
    static std::shared_ptr<host::ui::Button> buttonWithTitle(const vesk::Text &title, const vesk::Text &imageName,
                                                             const vesk::Text &highlightImageName,
                                                             const vesk::Object &target, const vesk::Action &action);
    static std::shared_ptr<host::ui::Button> buttonWithImageName(const vesk::Text &imageName,
                                                                 const vesk::Text &highlightImageName);
    static std::shared_ptr<host::ui::Button> buttonWithTitle(const vesk::Text &title, const vesk::Text &imageName,
                                                             const vesk::Text &highlightImageName);
};

class TZMGSegmentedControlFactory
{
public:
    // The titles as segments in the bar style, the first selected, tinted the pressed purple; the system
    // font of `fontSize` becomes the title font of every segmented control made afterwards; value-changed
    // sends the action to the target (held weakly, with the control as argument).
    static std::shared_ptr<host::ui::SegmentedControl>
    segmentedControlWithTitleArray(const std::vector<std::string> &titles, float fontSize, const vesk::Object &target,
                                   const vesk::Action &action, const host::ui::Rect &frame);
};
