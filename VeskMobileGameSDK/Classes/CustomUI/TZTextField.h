// A text field with rounded corners and a border that glows while it is being edited: its own begin-
// and end-editing notifications switch the glow (a shadow of the glow colour around the field) and the
// border colour. The text starts two corner radii in from the left edge.
#pragma once

#include "ui/TextField.h"

#include <optional>

class TZTextField : public host::ui::TextField
{
public:
    // The glow, as the field's layer shadow.
    struct Glow
    {
        host::ui::Point offset;
        float radius = 0;
        float opacity = 0;
        std::optional<host::ui::Color> color;
    };

    static std::shared_ptr<TZTextField> initWithFrame(const host::ui::Rect &frame, float cornerRadio,
                                                      const host::ui::Color &borderColor, float borderWidth,
                                                      const host::ui::Color &lightColor, float lightSize,
                                                      const host::ui::Color &lightBorderColor);
    ~TZTextField() override;

    void beginEditing();
    void endEditing();

    host::ui::Rect textRectForBounds(const host::ui::Rect &bounds) const override;
    host::ui::Rect editingRectForBounds(const host::ui::Rect &bounds) const override;

    const Glow &glow() const { return m_glow; }

    const float cornerRadio;
    const host::ui::Color borderColor;
    const float borderWidth;
    const host::ui::Color lightColor;
    const float lightSize;
    const host::ui::Color lightBorderColor;

private:
    TZTextField(const host::ui::Rect &frame, float cornerRadio, const host::ui::Color &borderColor, float borderWidth,
                const host::ui::Color &lightColor, float lightSize, const host::ui::Color &lightBorderColor);

    Glow m_glow;
    int m_beginObserver = 0;
    int m_endObserver = 0;
};
