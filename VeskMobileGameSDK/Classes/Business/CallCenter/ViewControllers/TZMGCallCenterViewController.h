// The customer-service screen "在线客服": the player picks a question type on a bottom sheet, describes
// the problem, may leave a phone number and files a work order; a payment question (the first type)
// also asks which recent order went wrong, in the abnormal-order picker. "查询" opens the feedback query
// screen, "客服电话" dials the hotline, "在线IM" only announces itself, "返回" dismisses the navigation
// controller the screen is the root of. The type list's failure shows the network-error view (tag
// 10010) with "刷新". The logic lives in TZMGCallCenterViewController.cpp, the element tree, the sheet,
// the keyboard moves and the layout pass in TZMGCallCenterViewControllerLayout.cpp. Main thread.
#pragma once

#include "Business/Account/ViewControllers/ErrorView.h"
#include "Business/CallCenter/Models/TZMGWorkOrderCreateParamsModel.h"
#include "Business/CallCenter/Models/TZMGWorkOrderTypeInfoModel.h"
#include "Business/CallCenter/Subviews/TZMGCallCenterAbnormalOrderSelectView.h"
#include "Business/Payment/Models/TZMGOrderInfoModel.h"
#include "Core/TZMGBaseService.h"
#include "Core/TZMGBaseViewController.h"
#include "CustomUI/TZMGPlaceholderTextView.h"

#include "ui/Button.h"
#include "ui/PickerView.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TZMGEmailRegisterVIew;

class TZMGCallCenterViewController : public TZMGBaseViewController,
                                     public host::ui::PickerViewDataSource,
                                     public host::ui::PickerViewDelegate,
                                     public TZMGCallCenterAbnormalOrderViewDataSource,
                                     public TZMGCallCenterAbnormalOrderViewDelegate,
                                     public ErrorViewRefreshDelegate
{
public:
    static constexpr const char *kTitle = "在线客服";
    static constexpr const char *kTypePlaceholder = "请选择反馈问题";
    static constexpr const char *kPaymentTypeName = "充值问题";
    static constexpr const char *kNoPhone = "99999999999";
    static constexpr const char *kOrderStatuses = "1,4,5,6";
    static constexpr const char *kServiceEmail = "kefu@vantor-game.cn";
    static constexpr const char *kOpenScrollViewNotification = "OPENSCROVIEW";
    static constexpr const char *kChangeScrollViewFrameNotification = "CHANGESCROVIEWEFREAM";
    static constexpr const char *kSheetShowKey = "DDLocateView";
    static constexpr const char *kSheetHideKey = "TSLocateView";
    static constexpr int kErrorViewTag = 10010;
    static constexpr int kAbnormalViewTag = 100101;
    static constexpr int32_t kOrderPageSize = 10;
    // Longest phone number, and the description's most characters.
    static constexpr size_t kPhoneMaxLength = 12;
    static constexpr size_t kPhoneMinLength = 11;
    static constexpr size_t kDescriptionMaxLength = 500;
    // Seconds: the sheet again after a missing type; the query screen after a filed work order.
    static constexpr double kSheetAgainDelay = 2.0;
    static constexpr double kQueryDelay = 2.0;
    // Points the form rises for the phone field, and what the keyboard adds to the content.
    static constexpr float kPhoneLift = 150;
    static constexpr float kKeyboardRoom = 200;

    static std::shared_ptr<TZMGCallCenterViewController> create();
    ~TZMGCallCenterViewController() override;

    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    // Bar and form actions.
    void toQuery();
    void back();
    void questionTypeButtonClicked();
    void uploadResponseInfo();
    void toOnlineIM();
    void toConmunicationNo();
    void confirmButtonClicked();
    void backgroundViewTapped();

    void requestCallCenterData();
    // Checks the form in order, stopping at the first failure with its message; see the .cpp.
    bool isAllInputCheckPassed();
    // Absent, empty, blank (spaces and tabs only) or the type placeholder.
    static bool isEmpty(const vesk::Text &text);
    static bool isBlankString(const vesk::Text &text);
    // The text without any space or line feed.
    static std::string withoutSpacesAndLineFeeds(const std::string &text);

    // The question-type picker's rows and the rows the player scrolls to.
    int numberOfRowsInPickerView(host::ui::PickerView &picker) override;
    std::string titleForRow(host::ui::PickerView &picker, int row) override;
    void didSelectRow(host::ui::PickerView &picker, int row) override;

    // The abnormal-order picker's data source and delegate.
    std::optional<TZMGOrderInfoList> getAbnormalOrderViewOrderArray() override;
    void loadDataWithType(int type) override;
    void didSelectRowAtIndex(int index) override;
    void userCancelSelectionActionWithType(int type) override;
    void showAbnormalOrderSelectView();
    void refreshData();
    void requestNextPageOrderList();
    void requestOrderList();
    void openTheScroview();

    // "刷新" of the error view.
    void refreshCurrentView() override;

    // The sheet and the keyboard (layout file).
    void showInView(const std::shared_ptr<host::ui::View> &host);
    bool textFieldShouldBeginEditing();
    // The description took the keys: it comes into sight between the form's top and the keyboard.
    void descriptionDidBeginEditing();
    void resignIfItemIsFirstResponder(host::ui::View &item);
    void resignAllItemsFirstResponder();
    void keyboardWillShow();
    void keyboardWillHide();
    void changeFream();

    // State, for tests and the layout.
    const std::vector<std::shared_ptr<TZMGWorkOrderTypeInfoModel>> &questionTypeArray() const
    {
        return m_questionTypeArray;
    }
    int selectRow() const { return m_selectRow; }
    int selectedAbnormalOrderIndex() const { return m_selectedAbnormalOrderIndex; }
    int32_t abnormalPageNo() const { return m_abnormalPageNo; }
    int32_t abnormalPageSize() const { return m_abnormalPageSize; }
    bool isKeyboardShowing() const { return m_isKeyboardShowing; }
    const vesk::Text &textFiledText() const { return m_textFiledText; }
    std::shared_ptr<TZMGCallCenterAbnormalOrderSelectView> abnormalView() const { return m_abnormalView.lock(); }
    // The content size the last layout pass asked for (set on the scroll view 0.5 s later).
    const host::ui::Point &pendingContentSize() const { return m_pendingContentSize; }
    const std::shared_ptr<host::ui::ScrollView> &scrollView() const { return m_scrollView; }
    const std::shared_ptr<host::ui::Button> &questionTypeSelectButton() const { return m_questionTypeSelectButton; }
    const std::shared_ptr<host::ui::PickerView> &questionsPickerView() const { return m_questionsPickerView; }
    const std::shared_ptr<TZMGPlaceholderTextView> &responseDetailTextView() const { return m_responseDetailTextView; }
    const std::shared_ptr<host::ui::TextField> &phoneNoTextField() const { return m_phoneNoTextField; }
    const std::shared_ptr<host::ui::Button> &responseButton() const { return m_responseButton; }
    const std::shared_ptr<host::ui::Button> &onlineIMButton() const { return m_onlineIMButton; }
    const std::shared_ptr<host::ui::Button> &conmunicationNoButton() const { return m_conmunicationNoButton; }
    const std::shared_ptr<host::ui::Label> &theEmailLabel() const { return m_theEmailLabel; }
    const std::shared_ptr<host::ui::View> &responseQuestionDescriptionBackgroundView() const
    {
        return m_responseQuestionDescriptionBackgroundView;
    }

protected:
    TZMGCallCenterViewController() = default;
    void viewDidLoad() override;

private:
    void initPageStaff();
    void initPageSubviews();
    void setBarItemsEnabled(bool enabled);
    void resetForm();
    void showErrorView(bool fromOrderList);
    void orderListReceived(const TZMGModelResult &result);
    void reloadAbnormalViewIfOpen();
    void workOrderSent(const TZMGModelResult &result);
    std::unique_ptr<TZMGWorkOrderCreateParamsModel> workOrderParams() const;
    void logAction(const std::string &action) const;
    // The scroll view at (0, 0, W, H) and at the form's top, at once.
    void restoreScrollView();
    // While the keyboard is up, the wheel ends with the e-mail line just above it, or at the phone field's
    // lift while that holds, where that lies further.
    void endWheelAboveKeyboard();
    host::ui::Rect fullFrame();
    bool phoneShouldChange(host::ui::TextField &field, const std::string &replacement);
    bool descriptionShouldChange(host::ui::TextView &textView);
    template <class Method> std::function<void()> bound(Method method);

    std::vector<std::shared_ptr<TZMGWorkOrderTypeInfoModel>> m_questionTypeArray;
    int m_selectRow = 0;
    // The type row and the order that "确认" and the abnormal-order picker settled: the work order is
    // filed with these, not with the row the wheel was last turned to.
    int m_confirmedRow = -1;
    std::shared_ptr<TZMGOrderInfoModel> m_chosenOrder;
    vesk::Text m_textFiledText;
    TZMGOrderInfoList m_abnormalOrderArray;
    int32_t m_abnormalPageNo = 0;
    int32_t m_abnormalPageSize = 0;
    int m_selectedAbnormalOrderIndex = 0;
    std::weak_ptr<TZMGCallCenterAbnormalOrderSelectView> m_abnormalView;
    bool m_refreshTag = false;
    bool m_refreshOrderList = false;
    bool m_isKeyboardShowing = false;
    // From the phone field's lift until a way back takes the form to its top or the keyboard goes.
    bool m_phoneLifted = false;
    host::ui::Point m_pendingContentSize;

    std::shared_ptr<host::ui::ScrollView> m_scrollView;
    std::shared_ptr<TZMGEmailRegisterVIew> m_emailRegisterView;
    std::shared_ptr<host::ui::Button> m_questionTypeSelectButton;
    std::shared_ptr<host::ui::PickerView> m_questionsPickerView;
    std::shared_ptr<host::ui::View> m_responseQuestionDescriptionBackgroundView;
    std::shared_ptr<TZMGPlaceholderTextView> m_responseDetailTextView;
    std::shared_ptr<host::ui::TextField> m_phoneNoTextField;
    std::shared_ptr<host::ui::Button> m_responseButton;
    std::shared_ptr<host::ui::Button> m_onlineIMButton;
    std::shared_ptr<host::ui::Button> m_conmunicationNoButton;
    std::shared_ptr<host::ui::Button> m_toForumButton;
    std::shared_ptr<host::ui::Label> m_theEmailLabel;
    // The sheet's views, made anew by every showInView.
    std::weak_ptr<host::ui::View> m_backgroundView;
    std::weak_ptr<host::ui::View> m_bView;
    std::weak_ptr<host::ui::View> m_back;
    std::weak_ptr<host::ui::View> m_confirmButton;

    std::vector<int> m_notificationObservers;
    int m_keyboardObserver = 0;
};
