// A reusable bottom sheet for choosing a work order's question type: over a dimmed host view, a panel
// with a black bar holding "确认" above a one-column picker. The sheet's parts live in the host view
// (found again by their tags); the component only names them weakly, so its client keeps it alive
// while the sheet shows. The picker's rows are the client's to supply through questionsPickerView(),
// and the choice confirm works out goes to no one: the delegate has no operation the sheet sends.
// Main thread.
#pragma once

#include "Business/CallCenter/Models/TZMGWorkOrderTypeInfoModel.h"

#include "ui/PickerView.h"
#include "ui/View.h"

#include <memory>
#include <string>
#include <vector>

class TZMGCallCenterWorkOrderQuestionTypeViewDelegate
{
public:
    virtual ~TZMGCallCenterWorkOrderQuestionTypeViewDelegate() = default;
};

class TZMGCallCenterWorkOrderQuestionTypeViewDataSource
{
public:
    virtual ~TZMGCallCenterWorkOrderQuestionTypeViewDataSource() = default;
    // The types in picker row order; asked on confirm.
    virtual std::vector<std::shared_ptr<TZMGWorkOrderTypeInfoModel>> getWorkOrderQuestionTypeViewQuestionTypeArray()
    {
        return {};
    }
};

class TZMGCallCenterQuestionTypeSelectView : public host::ui::View, public host::ui::PickerViewDelegate
{
public:
    static constexpr const char *kShowKey = "TZMGCallCenterQuestionTypeSelectViewShow";
    static constexpr const char *kHideKey = "TZMGCallCenterQuestionTypeSelectViewHide";

    static std::shared_ptr<TZMGCallCenterQuestionTypeSelectView> create();

    void setDelegate(const std::weak_ptr<TZMGCallCenterWorkOrderQuestionTypeViewDelegate> &delegate)
    {
        m_delegate = delegate;
    }
    std::shared_ptr<TZMGCallCenterWorkOrderQuestionTypeViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDataSource(const std::weak_ptr<TZMGCallCenterWorkOrderQuestionTypeViewDataSource> &dataSource)
    {
        m_dataSource = dataSource;
    }
    std::shared_ptr<TZMGCallCenterWorkOrderQuestionTypeViewDataSource> dataSource() const
    {
        return m_dataSource.lock();
    }
    // The picker of the sheet shown last; null before the first show and once its panel is gone.
    std::shared_ptr<host::ui::PickerView> questionsPickerView() const { return m_picker.lock(); }
    // The host view in which hiding finds the parts; the client sets it to the view it shows the sheet in.
    void setView(const std::shared_ptr<host::ui::View> &view) { m_view = view; }
    std::shared_ptr<host::ui::View> view() const { return m_view.lock(); }

    // Builds the sheet anew in `host` and brings it in.
    void showInView(const std::shared_ptr<host::ui::View> &host);
    // Hides the sheet in view(): the dimming view goes at once, the panel 0.3 s later. Nothing is found
    // while view() is unset.
    void backgroundViewTapped();
    // Hides the sheet, then works out the chosen type: the data source's type at the picker's selected
    // row; null for an empty array, no selected row or no data source. Nobody is told.
    std::shared_ptr<TZMGWorkOrderTypeInfoModel> confirmButtonClicked();

protected:
    TZMGCallCenterQuestionTypeSelectView() : host::ui::View(host::ui::Rect()) {}

private:
    std::weak_ptr<TZMGCallCenterWorkOrderQuestionTypeViewDelegate> m_delegate;
    std::weak_ptr<TZMGCallCenterWorkOrderQuestionTypeViewDataSource> m_dataSource;
    std::weak_ptr<host::ui::PickerView> m_picker;
    std::weak_ptr<host::ui::View> m_view;
};
