/*
 * Puts a picker into a sheet at the bottom of a host view, with a dimmed area behind it and a bar
 * with a confirm button above it. showInView builds these views and gives them closures that lead
 * back to backgroundViewTapped and confirmButtonClicked. Confirming closes the sheet and looks up
 * the selected row in the types that the data source gives at that moment.
 */
#include "Business/CallCenter/Subviews/TZMGCallCenterQuestionTypeSelectView.h"

#include "Business/CallCenter/Subviews/TZMGQuestionTypeSheet.h"

using host::ui::Color;
using host::ui::PickerView;
using host::ui::Rect;
using host::ui::View;
using vesk::QuestionTypeSheet;

std::shared_ptr<TZMGCallCenterQuestionTypeSelectView> TZMGCallCenterQuestionTypeSelectView::create()
{
    return std::shared_ptr<TZMGCallCenterQuestionTypeSelectView>(new TZMGCallCenterQuestionTypeSelectView());
}

void TZMGCallCenterQuestionTypeSelectView::showInView(const std::shared_ptr<View> &host)
{
    if (!host)
        return;
    const float width = host->frame().width;
    const float height = host->frame().height;
    auto self = std::static_pointer_cast<TZMGCallCenterQuestionTypeSelectView>(shared_from_this());
    // The closures below hold the sheet weakly, so a tap does nothing once the sheet is gone.
    std::weak_ptr<TZMGCallCenterQuestionTypeSelectView> weak = self;

    std::shared_ptr<PickerView> picker = PickerView::create(Rect{0, 0, width, height});
    picker->setBackgroundColor(Color::white());
    picker->setBorder(1, Color{0.5f, 0.5f, 0.5f, 1.0f});
    picker->setAlpha(0);
    picker->setDelegate(std::static_pointer_cast<host::ui::PickerViewDelegate>(self));
    picker->setAutoresizingMask(View::kFlexibleWidth);
    host->addSubview(picker);
    m_picker = picker;

    QuestionTypeSheet::addDim(*host, Rect{0, 0, width, height - 64}, [weak] {
        if (auto sheet = weak.lock())
            sheet->backgroundViewTapped();
    });

    // Uses the height the picker reports, which need not be the one passed to create. If it
    // reports 216 in a host 480 high, the picker's part starts at 264, the bar lies above that,
    // and the panel ends at the host's bottom edge.
    const float pickerHeight = picker->frame().height;
    std::shared_ptr<View> panel =
        View::create(Rect{0, height - pickerHeight - QuestionTypeSheet::kBarHeight, width,
                          pickerHeight + QuestionTypeSheet::kBarHeight});
    panel->setAlpha(1);
    panel->setTag(QuestionTypeSheet::kPanelTag);
    host->addSubview(panel);

    // The bar keeps the phone's width of 320 and grows with the panel from there.
    std::shared_ptr<View> bar = View::create(Rect{0, 0, 320, QuestionTypeSheet::kBarHeight});
    bar->setBackgroundColor(Color::black());
    bar->setAlpha(0.8f);
    bar->setAutoresizingMask(View::kFlexibleWidth);
    panel->addSubview(bar);
    QuestionTypeSheet::addConfirmButton(*bar, [weak] {
        if (auto sheet = weak.lock())
            sheet->confirmButtonClicked();
    });

    QuestionTypeSheet::slideIn(*panel, kShowKey);
    picker->setAlpha(1);
    panel->addSubview(picker);
    // The picker now belongs to the panel, so its frame counts from the panel's corner and starts
    // right under the bar.
    picker->setFrame(Rect{0, QuestionTypeSheet::kBarHeight, width, height});
    picker->setTag(QuestionTypeSheet::kPickerTag);
}

void TZMGCallCenterQuestionTypeSelectView::backgroundViewTapped()
{
    // m_view is held weakly, so close gets a null pointer once that view is gone; otherwise the
    // temporary shared_ptr keeps it alive during the call.
    QuestionTypeSheet::close(m_view.lock().get(), kHideKey, 0);
}

std::shared_ptr<TZMGWorkOrderTypeInfoModel> TZMGCallCenterQuestionTypeSelectView::confirmButtonClicked()
{
    // The sheet closes whatever follows, even when no type can be returned.
    backgroundViewTapped();
    const std::shared_ptr<TZMGCallCenterWorkOrderQuestionTypeViewDataSource> source = m_dataSource.lock();
    const std::shared_ptr<PickerView> picker = m_picker.lock();
    if (!source || !picker)
        return nullptr;
    const auto types = source->getWorkOrderQuestionTypeViewQuestionTypeArray();
    const int row = picker->selectedRow();
    // Catches an empty list and a picker without a selection: with 5 types only rows 0 to 4 give a
    // record.
    if (row < 0 || static_cast<size_t>(row) >= types.size())
        return nullptr;
    return types[static_cast<size_t>(row)];
}
