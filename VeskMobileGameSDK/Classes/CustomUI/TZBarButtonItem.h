// A bar item whose custom view is a button the item keeps, with its images, title, target and action.
// The item holds its target strongly: an item that targets the screen holding it keeps that screen
// alive as long as the item lives.
#pragma once

#include "Common/VeskText.h"
#include "CustomUI/TZMGLook.h"

#include "ui/Button.h"
#include "ui/NavigationController.h"

class TZBarButtonItem : public host::ui::BarButtonItem
{
public:
    // A 20 x 20 button at (16, 16): the image for the normal state, the pressed image for the highlighted.
    static std::shared_ptr<TZBarButtonItem> initWithImage(std::shared_ptr<host::ui::Image> image,
                                                          std::shared_ptr<host::ui::Image> selectedImage,
                                                          const vesk::Object &target, const vesk::Action &action);
    static std::shared_ptr<TZBarButtonItem> barItemWithImage(std::shared_ptr<host::ui::Image> image,
                                                             std::shared_ptr<host::ui::Image> selectedImage,
                                                             const vesk::Object &target, const vesk::Action &action);
    // A 40 x 40 button at (16, 16) with the title in bold system 16, white, pressed purple when pressed.
    static std::shared_ptr<TZBarButtonItem> initWithTitle(const std::string &title, const vesk::Object &target,
                                                          const vesk::Action &action);
    static std::shared_ptr<TZBarButtonItem> barItemWithTiltle(const std::string &title, const vesk::Object &target,
                                                              const vesk::Action &action);

    const std::shared_ptr<host::ui::Image> &customImage() const { return m_customImage; }
    // Keeps it and makes it the button's normal image.
    void setCustomImage(std::shared_ptr<host::ui::Image> image);
    const std::shared_ptr<host::ui::Image> &customSelectedImage() const { return m_customSelectedImage; }
    // Keeps it and makes it the button's highlighted image.
    void setCustomSelectedImage(std::shared_ptr<host::ui::Image> image);
    const vesk::Text &customTitle() const { return m_customTitle; }
    const vesk::Object &customTarget() const { return m_customTarget; }
    const vesk::Action &customAction() const { return m_customAction; }
    // Keeps it, takes every action off the button, then makes the button send it to the kept target.
    void setCustomAction(const vesk::Action &action);
    const std::shared_ptr<host::ui::Button> &customButton() const { return m_customButton; }

private:
    TZBarButtonItem(std::shared_ptr<host::ui::Button> button, const vesk::Object &target, const vesk::Action &action);

    std::shared_ptr<host::ui::Image> m_customImage;
    std::shared_ptr<host::ui::Image> m_customSelectedImage;
    vesk::Text m_customTitle;
    vesk::Object m_customTarget;
    vesk::Action m_customAction;
    std::shared_ptr<host::ui::Button> m_customButton;
};
