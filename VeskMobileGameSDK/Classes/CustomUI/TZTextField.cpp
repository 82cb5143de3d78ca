/*
 * Builds the field in a factory, because the two editing observers need a weak pointer that exists
 * only once a shared pointer owns the object. The constructor sets the resting look, the observers
 * call beginEditing and endEditing to swap glow and border colour, and the destructor unregisters
 * both. The appearance values are const members, so every switch reads the same set given at
 * creation.
 */
#include "CustomUI/TZTextField.h"

#include "dispatch/NotificationCenter.h"

using host::ui::Rect;

std::shared_ptr<TZTextField> TZTextField::initWithFrame(const Rect &frame, float cornerRadio,
                                                        const host::ui::Color &borderColor, float borderWidth,
                                                        const host::ui::Color &lightColor, float lightSize,
                                                        const host::ui::Color &lightBorderColor)
{
    std::shared_ptr<TZTextField> field(
        new TZTextField(frame, cornerRadio, borderColor, borderWidth, lightColor, lightSize, lightBorderColor));
    // Only this field's own editing switches its glow; the observers hold it weakly.
    std::weak_ptr<host::ui::View> weak = field;
    auto &center = host::NotificationCenter::defaultCenter();
    field->m_beginObserver = center.addObserver(host::UITextFieldTextDidBeginEditingNotification, field.get(),
                                                [weak](const host::Notification &) {
                                                    // Once the field is gone the lock yields null and
                                                    // the notification is ignored. The static cast holds
                                                    // because the weak pointer was made from a
                                                    // TZTextField.
                                                    if (auto self = std::static_pointer_cast<TZTextField>(weak.lock()))
                                                        self->beginEditing();
                                                });
    field->m_endObserver = center.addObserver(host::UITextFieldTextDidEndEditingNotification, field.get(),
                                              [weak](const host::Notification &) {
                                                  if (auto self = std::static_pointer_cast<TZTextField>(weak.lock()))
                                                      self->endEditing();
                                              });
    return field;
}

TZTextField::TZTextField(const Rect &frame, float cornerRadio, const host::ui::Color &borderColor, float borderWidth,
                         const host::ui::Color &lightColor, float lightSize, const host::ui::Color &lightBorderColor)
    : host::ui::TextField(frame), cornerRadio(cornerRadio), borderColor(borderColor), borderWidth(borderWidth),
      lightColor(lightColor), lightSize(lightSize), lightBorderColor(lightBorderColor)
{
    setCornerRadius(cornerRadio);
    setBorder(borderWidth, borderColor);
    setBackgroundColor(host::ui::Color::white());
    // The glow lies outside the field's frame.
    setClipsToBounds(false);
}

TZTextField::~TZTextField()
{
    auto &center = host::NotificationCenter::defaultCenter();
    center.removeObserver(m_beginObserver);
    center.removeObserver(m_endObserver);
}

void TZTextField::beginEditing()
{
    // A zero offset centres the shadow, so it spreads evenly on all sides. The border keeps its
    // width and changes only its colour.
    m_glow = Glow{host::ui::Point{0, 0}, lightSize, 1.0f, lightColor};
    setBorder(borderWidth, lightBorderColor);
}

void TZTextField::endEditing()
{
    // Same values as a new Glow, so calling this without a preceding beginEditing just restores
    // the resting look.
    m_glow = Glow{host::ui::Point{0, 0}, 0, 0, std::nullopt};
    setBorder(borderWidth, borderColor);
}

Rect TZTextField::textRectForBounds(const Rect &bounds) const
{
    // The width shrinks by the same amount as the left inset, so the right edge stays put: radius
    // 5 in bounds 200 wide gives x 10 and width 190, still ending at 200.
    return Rect{bounds.x + 2 * cornerRadio, bounds.y, bounds.width - 2 * cornerRadio, bounds.height};
}

Rect TZTextField::editingRectForBounds(const Rect &bounds) const
{
    return textRectForBounds(bounds);
}
