/*
 * Builds labels, buttons and segmented controls with a common starting look and wires the controls
 * to target-action pairs. The button builders start from customButton and add titles, colours or
 * bundle images; the shorter overloads pass a null target and action to the full one. Targets are
 * held weakly, so an action runs only while something else keeps its target alive. Building a
 * segmented control also changes the appearance shared with later ones.
 */
#include "CustomUI/TZMGViewFactories.h"

#include "Common/TZMGResources.h"

#include "ui/Appearance.h"

using host::ui::Button;
using host::ui::Color;
using host::ui::Label;
using host::ui::Rect;

std::shared_ptr<Label> TZMGLabelFactory::labelWithFontSize(float size, const Rect &frame)
{
    std::shared_ptr<Label> label = Label::create(std::string(), frame);
    label->setTextColor(Color::black());
    label->setBackgroundColor(Color::clear());
    label->setFont("Arial", size);
    return label;
}

std::shared_ptr<Label> TZMGLabelFactory::boldLabelWithFontSize(float size, const Rect &frame)
{
    std::shared_ptr<Label> label = labelWithFontSize(size, frame);
    // Replaces the Arial font that labelWithFontSize has just set; the black text and clear
    // background stay.
    label->setFont(std::string(), size, true);
    return label;
}

std::shared_ptr<Button> TZMGButtonFactory::customButton(const Rect &frame)
{
    std::shared_ptr<Button> button = Button::create(std::string(), frame);
    button->setTitleColor(Color::white());
    return button;
}

void TZMGButtonFactory::addTargetAction(Button &button, const vesk::Object &target, const vesk::Action &action)
{
    // An empty std::function throws when called, so a missing action is turned away here rather
    // than at the tap.
    if (!target || !action) {
        return;
    }
    std::weak_ptr<void> weakTarget = target;
    // The button stores this closure, so a strong reference to itself would keep it alive for
    // good. shared_from_this needs the button to be owned by a shared_ptr already.
    std::weak_ptr<host::ui::View> weakButton = button.shared_from_this();
    button.addAction([weakTarget, weakButton, action] {
        // The lock keeps the target alive for the whole call. The argument is made from a pointer
        // to View, so an action must cast it back to host::ui::View before going down to Button.
        if (vesk::Object receiver = weakTarget.lock()) {
            action(receiver, weakButton.lock());
        }
    });
}

std::shared_ptr<Button> TZMGButtonFactory::buttonWithTitle(const vesk::Text &title, const Color &titleColor,
                                                           const Color &backgroundColor, const Color &borderColor,
                                                           float cornerRadius)
{
    std::shared_ptr<Button> button = customButton();
    // An empty but present title still counts as given; without one the white set by customButton
    // stays and titleColor is unused.
    if (title) {
        button->setTitle(*title);
        button->setTitleColor(titleColor);
    }
    button->setBackgroundColor(backgroundColor);
    button->setBorder(1, borderColor);
    button->setCornerRadius(cornerRadius);
    button->setShowsTouchWhenHighlighted(true);
    return button;
}

std::shared_ptr<Button> TZMGButtonFactory::buttonWithTitle(const vesk::Text &title, const vesk::Text &imageName,
                                                           const vesk::Text &highlightImageName,
                                                           const vesk::Object &target, const vesk::Action &action)
{
    std::shared_ptr<Button> button = customButton();
    if (title) {
        button->setTitle(*title);
    }
    if (!vesk::isNilOrEmpty(imageName)) {
        button->setBackgroundImage(vesk::imageNamedFromTZMGBundle(*imageName), Button::State::Normal);
    }
    if (!vesk::isNilOrEmpty(highlightImageName)) {
        std::shared_ptr<host::ui::Image> highlight = vesk::imageNamedFromTZMGBundle(*highlightImageName);
        button->setBackgroundImage(highlight, Button::State::Highlighted);
        button->setBackgroundImage(highlight, Button::State::Selected);
    }
    addTargetAction(*button, target, action);
    return button;
}

std::shared_ptr<Button> TZMGButtonFactory::buttonWithImageName(const vesk::Text &imageName,
                                                               const vesk::Text &highlightImageName)
{
    // The null action becomes an empty std::function, so addTargetAction attaches nothing.
    return buttonWithTitle(vesk::Text(), imageName, highlightImageName, nullptr, nullptr);
}

std::shared_ptr<Button> TZMGButtonFactory::buttonWithTitle(const vesk::Text &title, const vesk::Text &imageName,
                                                           const vesk::Text &highlightImageName)
{
    return buttonWithTitle(title, imageName, highlightImageName, nullptr, nullptr);
}

std::shared_ptr<host::ui::SegmentedControl>
TZMGSegmentedControlFactory::segmentedControlWithTitleArray(const std::vector<std::string> &titles, float fontSize,
                                                            const vesk::Object &target, const vesk::Action &action,
                                                            const Rect &frame)
{
    // The font goes on the appearance first, so this control has it too.
    host::ui::SegmentedControlAppearance &appearance = host::ui::Appearance::segmentedControl();
    // Each call overwrites the shared sizes: after one call with 12 and another with 14, later
    // controls start from 14.
    appearance.titleAttributes[host::ui::kControlStateNormal].fontSize = fontSize;
    appearance.titleAttributes[host::ui::kControlStateSelected].fontSize = fontSize;
    std::shared_ptr<host::ui::SegmentedControl> control = host::ui::SegmentedControl::create(titles, frame);
    control->setControlStyle(2);
    control->setSelectedSegmentIndex(0);
    control->setMomentary(false);
    control->setTintColor(vesk::pressedPurple());
    if (target && action) {
        std::weak_ptr<void> weakTarget = target;
        std::weak_ptr<host::ui::View> weakControl = control;
        // Attached after the first segment is selected, so that selection does not reach the
        // target. As with buttons, both references are weak and the argument is made from a
        // pointer to View.
        control->setValueChangedAction([weakTarget, weakControl, action] {
            if (vesk::Object receiver = weakTarget.lock()) {
                action(receiver, weakControl.lock());
            }
        });
    }
    return control;
}
