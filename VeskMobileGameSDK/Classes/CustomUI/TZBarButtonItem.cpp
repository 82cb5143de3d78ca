/*
 * Wraps a custom button as a bar item and keeps the pieces it was made from. The factories style a
 * button first, then the constructor wires it to the target and action, and the kept image or
 * title is filled in last. Later changes through the setters update both the kept value and the
 * button, so the two stay in step.
 */
#include "CustomUI/TZBarButtonItem.h"

#include "CustomUI/TZMGViewFactories.h"

using host::ui::Button;
using host::ui::Rect;

TZBarButtonItem::TZBarButtonItem(std::shared_ptr<Button> button, const vesk::Object &target, const vesk::Action &action)
    : host::ui::BarButtonItem(button)
    , m_customTarget(target)
    , m_customAction(action)
    , m_customButton(std::move(button))
{
    // Uses the member because the parameter has been moved from and is null by now.
    TZMGButtonFactory::addTargetAction(*m_customButton, m_customTarget, m_customAction);
}

std::shared_ptr<TZBarButtonItem> TZBarButtonItem::initWithImage(std::shared_ptr<host::ui::Image> image,
                                                                std::shared_ptr<host::ui::Image> selectedImage,
                                                                const vesk::Object &target, const vesk::Action &action)
{
    std::shared_ptr<Button> button = TZMGButtonFactory::customButton(Rect{16, 16, 20, 20});
    // The images are passed here without a move, since the item takes them over below.
    button->setImage(image, Button::State::Normal);
    button->setImage(selectedImage, Button::State::Highlighted);
    std::shared_ptr<TZBarButtonItem> item(new TZBarButtonItem(button, target, action));
    item->m_customImage = std::move(image);
    item->m_customSelectedImage = std::move(selectedImage);
    return item;
}

std::shared_ptr<TZBarButtonItem> TZBarButtonItem::barItemWithImage(std::shared_ptr<host::ui::Image> image,
                                                                   std::shared_ptr<host::ui::Image> selectedImage,
                                                                   const vesk::Object &target,
                                                                   const vesk::Action &action)
{
    return initWithImage(std::move(image), std::move(selectedImage), target, action);
}

std::shared_ptr<TZBarButtonItem> TZBarButtonItem::initWithTitle(const std::string &title, const vesk::Object &target,
                                                                const vesk::Action &action)
{
    std::shared_ptr<Button> button = TZMGButtonFactory::customButton(Rect{16, 16, 40, 40});
    button->setTitleColor(host::ui::Color::white(), Button::State::Normal);
    button->setTitleColor(vesk::pressedPurple(), Button::State::Highlighted);
    button->setTitle(title);
    button->setTitleFont(16, true);
    std::shared_ptr<TZBarButtonItem> item(new TZBarButtonItem(button, target, action));
    // Kept for customTitle(); the button was given its own title above.
    item->m_customTitle = title;
    return item;
}

std::shared_ptr<TZBarButtonItem> TZBarButtonItem::barItemWithTiltle(const std::string &title,
                                                                    const vesk::Object &target,
                                                                    const vesk::Action &action)
{
    return initWithTitle(title, target, action);
}

void TZBarButtonItem::setCustomImage(std::shared_ptr<host::ui::Image> image)
{
    m_customImage = std::move(image);
    // Reads the member, as the argument was emptied by the move.
    m_customButton->setImage(m_customImage, Button::State::Normal);
}

void TZBarButtonItem::setCustomSelectedImage(std::shared_ptr<host::ui::Image> image)
{
    m_customSelectedImage = std::move(image);
    m_customButton->setImage(m_customSelectedImage, Button::State::Highlighted);
}

void TZBarButtonItem::setCustomAction(const vesk::Action &action)
{
    m_customAction = action;
    // Without this the earlier action would stay on the button and a press would send both. The
    // target is the one given at construction.
    m_customButton->removeAllActions();
    TZMGButtonFactory::addTargetAction(*m_customButton, m_customTarget, m_customAction);
}
