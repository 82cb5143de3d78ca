/*
 * Builds a dim layer and a picker sheet inside a given view once, then only moves and fades them.
 * The constructor leaves both closed: the sheet just under the bottom edge, the dim layer
 * transparent and deaf to touches. open() and close() set m_open first and then animate layout(),
 * which reads that flag to place the sheet, so layout() can also follow a resize without changing
 * the state. The view is held by reference and has to outlive this object.
 */
#include "Business/Payment/Subviews/TZMGCardPickerSheet.h"

#include "CustomUI/TZMGLook.h"

#include "ui/TapGestureRecognizer.h"

using host::ui::Color;
using host::ui::Rect;
using host::ui::View;

namespace {

constexpr int kPickerBackTag = 2;
constexpr int kBarTag = 3;

} // namespace

TZMGCardPickerSheet::TZMGCardPickerSheet(View &view, const std::shared_ptr<host::ui::PickerViewDataSource> &dataSource,
                                         const std::shared_ptr<host::ui::PickerViewDelegate> &delegate, Actions actions)
    : m_view(view)
{
    m_dimView = View::create(Rect{0, 0, kDimSide, kDimSide});
    m_dimView->setBackgroundColor(Color::black());
    m_dimView->setAlpha(0);
    m_dimView->setUserInteractionEnabled(false);
    m_dimView->addGestureRecognizer(host::ui::TapGestureRecognizer::create(
        [tapped = actions.dimTapped](host::ui::TapGestureRecognizer &) {
            if (tapped)
                tapped();
        }));
    view.addSubview(m_dimView);

    const float width = view.frame().width;
    m_sheet = View::create(Rect{0, view.frame().height, width, kHeight});
    m_sheet->setClipsToBounds(true);
    // Between layout passes (a rotation) the sheet keeps to the bottom edge, open or closed.
    m_sheet->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleTopMargin);

    auto pickerBack = View::create(Rect{0, kBarHeight, width, kPickerHeight});
    pickerBack->setBackgroundColor(Color::white());
    pickerBack->setBorder(1, Color{0.5f, 0.5f, 0.5f, 1});
    pickerBack->setTag(kPickerBackTag);
    pickerBack->setAutoresizingMask(View::kFlexibleWidth);
    m_sheet->addSubview(pickerBack);
    // The wheel keeps its standard height: centred on the picker's area, the sheet cuts off the rest.
    m_picker = host::ui::PickerView::create(
        Rect{0, kBarHeight + (kPickerHeight - host::ui::PickerView::kStandardHeight) / 2, width, 0});
    // Source and delegate go in before the reload, and the reload comes before row 0 is selected,
    // so the selection acts on loaded rows.
    m_picker->setDataSource(dataSource);
    m_picker->setDelegate(delegate);
    m_picker->setShowsSelectionIndicator(true);
    m_picker->setAutoresizingMask(View::kFlexibleWidth);
    m_picker->reloadAllComponents();
    m_picker->selectRow(0, false);
    m_sheet->addSubview(m_picker);

    auto bar = View::create(Rect{0, 0, width, kBarHeight});
    bar->setBackgroundColor(vesk::rgb255(102, 102, 102));
    bar->setTag(kBarTag);
    bar->setAutoresizingMask(View::kFlexibleWidth);
    m_cancel = host::ui::Button::create("取消", Rect{5, 5, 50, 34});
    m_cancel->setTitleColor(Color::white());
    m_cancel->setAction(std::move(actions.cancel));
    bar->addSubview(m_cancel);
    m_confirm = host::ui::Button::create("完成", Rect{width - 55, 5, 50, 34});
    m_confirm->setTitleColor(Color::white());
    m_confirm->setAutoresizingMask(View::kFlexibleLeftMargin);
    m_confirm->setAction(std::move(actions.confirm));
    bar->addSubview(m_confirm);
    // Added after the picker, so the bar covers whatever part of the wheel reaches above y = 44. A
    // wheel 216 points high, for example, would start at 44 + (150 - 216) / 2 = 11.
    m_sheet->addSubview(bar);
    view.addSubview(m_sheet);
}

// In a view 568 points high the sheet's top is at 568 - 194 = 374 when open and at 568 when
// closed.
void TZMGCardPickerSheet::layout()
{
    const float width = m_view.frame().width;
    const float height = m_view.frame().height;
    m_sheet->setFrame(Rect{0, m_open ? height - kHeight : height, width, kHeight});
}

void TZMGCardPickerSheet::open()
{
    m_open = true;
    m_dimView->setUserInteractionEnabled(true);
    View::animate(kDuration, [this] {
        layout();
        m_dimView->setAlpha(kDimAlpha);
    });
}

void TZMGCardPickerSheet::close(int row)
{
    m_open = false;
    // A closed dim layer lets touches through to the form, as a transparent view does on the phone.
    m_dimView->setUserInteractionEnabled(false);
    View::animate(kDuration, [this] {
        layout();
        m_dimView->setAlpha(0);
    });
    // The default of -1 leaves the wheel where it stands. There is no upper check here, so the
    // caller must pass a row the data source has.
    if (row >= 0)
        m_picker->selectRow(row, false);
}

