// The bottom sheet of the card screens: a black dim layer over the form and, below the view's bottom
// edge while closed, a grey bar with "取消" at its left and "完成" at its right over a one-column picker
// (194 points in all, full width). Opening slides it up to the bottom edge and dims the form to 0.5,
// closing slides it away and clears the dim, both in 0.5 s. Closed, the dim layer lets touches through;
// open, a tap on it runs the screen's background action. Main thread.
#pragma once

#include "ui/Button.h"
#include "ui/PickerView.h"
#include "ui/View.h"

#include <functional>
#include <memory>

class TZMGCardPickerSheet
{
public:
    static constexpr double kDuration = 0.5;
    static constexpr float kBarHeight = 44;
    static constexpr float kPickerHeight = 150;
    static constexpr float kHeight = kBarHeight + kPickerHeight;
    static constexpr float kDimSide = 1028;
    static constexpr float kDimAlpha = 0.5f;

    struct Actions
    {
        std::function<void()> confirm;     // "完成"
        std::function<void()> cancel;      // "取消"
        std::function<void()> dimTapped;   // a tap on the dim layer
    };

    // Adds the dim layer and then the sheet to `view` (so both lie over what it holds already), the
    // picker asking `dataSource` for its rows, on row 0.
    TZMGCardPickerSheet(host::ui::View &view, const std::shared_ptr<host::ui::PickerViewDataSource> &dataSource,
                        const std::shared_ptr<host::ui::PickerViewDelegate> &delegate, Actions actions);

    bool isOpen() const { return m_open; }
    void open();
    // Turns the wheel back to `row` when it is one (the choice on the screen's button).
    void close(int row = -1);
    // Places the sheet for the view's current size, open or closed; its parts follow its width.
    void layout();

    const std::shared_ptr<host::ui::View> &dimView() const { return m_dimView; }
    const std::shared_ptr<host::ui::View> &sheet() const { return m_sheet; }
    const std::shared_ptr<host::ui::PickerView> &picker() const { return m_picker; }
    const std::shared_ptr<host::ui::Button> &confirmButton() const { return m_confirm; }
    const std::shared_ptr<host::ui::Button> &cancelButton() const { return m_cancel; }

private:
    host::ui::View &m_view;
    bool m_open = false;
    std::shared_ptr<host::ui::View> m_dimView;
    std::shared_ptr<host::ui::View> m_sheet;
    std::shared_ptr<host::ui::PickerView> m_picker;
    std::shared_ptr<host::ui::Button> m_confirm;
    std::shared_ptr<host::ui::Button> m_cancel;
};
