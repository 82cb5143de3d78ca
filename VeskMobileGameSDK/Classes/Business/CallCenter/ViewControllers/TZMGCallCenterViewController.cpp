/*
 * Runs the feedback form: the player confirms a question type, picks a paid order for the first
 * type, enters phone number and description, and sends them as a work order. A turned picker wheel
 * changes m_selectRow, and confirming copies it to m_confirmedRow, from which the request is
 * built. Type 0 opens the order picker, whose choice fills m_chosenOrder and the description. Bar
 * items and scrolling are switched off while a step is under way, so its endings have to switch
 * them on again. The type list and the order list share one error view, and m_refreshOrderList
 * tells which load to repeat.
 */
#include "Business/CallCenter/ViewControllers/TZMGCallCenterViewController.h"

#include "Business/AllChannel/SdkEventText.h"
#include "Business/CallCenter/Services/TZMGWorkOrderCreateService.h"
#include "Business/CallCenter/Services/TZMGWorkOrderTypeListService.h"
#include "Business/CallCenter/ViewControllers/TZMGCallCenterListViewController.h"
#include "Business/Payment/Services/TZMGOrderInfoService.h"
#include "Common/StringUtils.h"
#include "Common/TZMGResources.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGDebugGloble.h"
#include "Core/TZMGGameInfo.h"

#include "Tzlib/Tzlib.h"
#include "device/DeviceProfile.h"
#include "dispatch/NotificationCenter.h"
#include "dispatch/Timer.h"
#include "net/NetworkState.h"
#include "ui/AlertView.h"
#include "ui/Keyboard.h"
#include "ui/NavigationController.h"
#include "ui/UrlOpener.h"
#include "ui/Window.h"

#include <algorithm>
#include <cstdio>

using host::ui::Rect;
using host::ui::View;

namespace {

const char *const kPageCode = "PA04";
const char *const kDigits = "0123456789";

// A field that is absent, null or not a string gives an empty text, so a badly typed reply does
// not reach asString, which fails on arrays and objects.
std::string jsonText(const Json::Value &value)
{
    return value.isString() ? value.asString() : std::string();
}

host::ui::View *keyWindow()
{
    return &host::ui::Window::main();
}

} // namespace

std::shared_ptr<TZMGCallCenterViewController> TZMGCallCenterViewController::create()
{
    return std::shared_ptr<TZMGCallCenterViewController>(new TZMGCallCenterViewController());
}

TZMGCallCenterViewController::~TZMGCallCenterViewController()
{
    // The centre and the keyboard object outlive this screen and would otherwise keep its
    // callbacks. The callbacks hold the screen weakly, which is why this destructor can run while
    // they are still registered.
    for (int observer : m_notificationObservers)
        host::NotificationCenter::defaultCenter().removeObserver(observer);
    if (m_keyboardObserver)
        host::ui::Keyboard::shared().removeObserver(m_keyboardObserver);
}

// Turns a member function without arguments into a callback that does nothing once the screen is
// gone. It needs a screen already owned by a shared pointer, as create gives, because
// weak_from_this is empty otherwise.
template <class Method> std::function<void()> TZMGCallCenterViewController::bound(Method method)
{
    std::weak_ptr<ViewController> weak = weak_from_this();
    return [weak, method] {
        if (auto self = std::static_pointer_cast<TZMGCallCenterViewController>(weak.lock()))
            (self.get()->*method)();
    };
}

void TZMGCallCenterViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    view()->setBackgroundColor(vesk::rgb255(238, 238, 238));
    initPageStaff();
    // Must come before the observers below: the last of them is registered for
    // m_responseDetailTextView, which has to exist by then.
    initPageSubviews();
    requestCallCenterData();
    host::NotificationCenter &center = host::NotificationCenter::defaultCenter();
    // The numbers returned are collected because the destructor needs them to remove the
    // observers.
    m_notificationObservers.push_back(
        center.addObserver(kOpenScrollViewNotification, bound(&TZMGCallCenterViewController::openTheScroview)));
    m_notificationObservers.push_back(
        center.addObserver(kChangeScrollViewFrameNotification, bound(&TZMGCallCenterViewController::changeFream)));
    // The description comes into sight above the keyboard when it takes the keys (DECISIONS D46).
    const auto showDescription = bound(&TZMGCallCenterViewController::descriptionDidBeginEditing);
    // Naming the text view as the sender keeps edits in other text views from scrolling this form.
    m_notificationObservers.push_back(center.addObserver(host::UITextViewTextDidBeginEditingNotification,
                                                         m_responseDetailTextView.get(),
                                                         [showDescription](const host::Notification &) {
                                                             showDescription();
                                                         }));
}

void TZMGCallCenterViewController::initPageStaff()
{
    setTitle(kTitle);
    const vesk::Object self = shared_from_this();
    addRightBarItemWithTitle("查询", self, [](const vesk::Object &target, const vesk::Object &) {
        static_cast<TZMGCallCenterViewController *>(target.get())->toQuery();
    });
    setNavigationBarItem(addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png"), self,
                                                 [](const vesk::Object &target, const vesk::Object &) {
                                                     static_cast<TZMGCallCenterViewController *>(target.get())->back();
                                                 }),
                         0);
    // Weak, because the shared keyboard object keeps this callback and would otherwise keep the
    // screen alive too.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_keyboardObserver = host::ui::Keyboard::shared().addObserver([weak](const host::ui::KeyboardNotification &note) {
        auto screen = std::static_pointer_cast<TZMGCallCenterViewController>(weak.lock());
        if (!screen)
            return;
        if (note.name == host::ui::KeyboardNotification::WillShow)
            screen->keyboardWillShow();
        else if (note.name == host::ui::KeyboardNotification::WillHide)
            screen->keyboardWillHide();
    });
}

void TZMGCallCenterViewController::viewWillAppear(bool animated)
{
    TZMGBaseViewController::viewWillAppear(animated);
    Tzlib::onEvent(vesk::pageEventText(kPageCode));
    // Undoes a lock that may be left from the time before the screen was covered.
    setBarItemsEnabled(true);
    if (host::DeviceProfile::current().systemVersionNumber() >= 7.0)
        setNeedsStatusBarAppearanceUpdate();
    // Runs on each appearance, so returning from the query list also shows an empty form.
    // m_confirmedRow is not reset, but the placeholder title fails the input check until a type is
    // confirmed again.
    resetForm();
}

void TZMGCallCenterViewController::resetForm()
{
    if (m_questionTypeSelectButton)
        m_questionTypeSelectButton->setTitle(kTypePlaceholder);
    if (m_responseDetailTextView)
        m_responseDetailTextView->setText(std::string());
    if (m_phoneNoTextField)
        m_phoneNoTextField->setText(std::string());
}

void TZMGCallCenterViewController::setBarItemsEnabled(bool enabled)
{
    for (const auto &item : {navigationItem().leftBarButtonItem(), navigationItem().rightBarButtonItem()}) {
        if (!item)
            continue;
        // The button is the item's custom view. An item with another kind of view is passed over.
        if (auto button = std::dynamic_pointer_cast<host::ui::Button>(item->customView()))
            button->setEnabled(enabled);
    }
}

void TZMGCallCenterViewController::logAction(const std::string &action) const
{
    Tzlib::onEvent(vesk::pageActionText(kPageCode, action));
}

// --- Question types -------------------------------------------------------------------------------

void TZMGCallCenterViewController::requestCallCenterData()
{
    ToastUtils::showLoadingAnimationForView(view().get());
    // The block holds the screen until the answer has been handled.
    auto self = std::static_pointer_cast<TZMGCallCenterViewController>(shared_from_this());
    TZMGWorkOrderTypeListService::clientInstance()->requestWorkOrderTypeListWithBlock(
        [self](const TZMGModelResult &result, const std::optional<TZMGTransportError> &error) {
            // Taken away first, so that it goes on success, on error and on a reply of another
            // shape.
            ToastUtils::hideAllLoadingAnimationForView(self->view().get());
            if (error) {
                // With false, the error view's button asks for the type list again, unless a
                // failed order list is also waiting.
                self->showErrorView(false);
                return;
            }
            // A reply that is not a list leaves the types loaded earlier in place.
            if (!result.isArray)
                return;
            self->m_questionTypeArray.clear();
            for (const auto &model : result.models) {
                // Models of another kind are left out, so the array holds no null and the methods
                // below use its entries without a test.
                if (auto type = TZMGBaseModel::as<TZMGWorkOrderTypeInfoModel>(model))
                    self->m_questionTypeArray.push_back(type);
            }
            // An open picker has to count its rows again, since the array behind it has just been
            // replaced.
            if (self->m_questionsPickerView)
                self->m_questionsPickerView->reloadAllComponents();
        });
}

int TZMGCallCenterViewController::numberOfRowsInPickerView(host::ui::PickerView &)
{
    return static_cast<int>(m_questionTypeArray.size());
}

std::string TZMGCallCenterViewController::titleForRow(host::ui::PickerView &, int row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_questionTypeArray.size())
        return std::string();
    return jsonText(m_questionTypeArray[static_cast<size_t>(row)]->order_type_name());
}

// Turning the wheel commits nothing: the title and the type to be sent change in
// confirmButtonClicked.
void TZMGCallCenterViewController::didSelectRow(host::ui::PickerView &, int row)
{
    m_selectRow = row;
    m_selectedAbnormalOrderIndex = 0;
}

void TZMGCallCenterViewController::questionTypeButtonClicked()
{
    // The keyboard goes first, so that it does not cover the sheet.
    resignAllItemsFirstResponder();
    showInView(view());
}

void TZMGCallCenterViewController::confirmButtonClicked()
{
    backgroundViewTapped();
    // Also covers an empty type list: row 0 is not below size 0, so nothing is confirmed and the
    // title stays.
    if (m_selectRow < 0 || static_cast<size_t>(m_selectRow) >= m_questionTypeArray.size())
        return;
    // The row counts from 0 and the logged number from 1: row 0 is logged as MWT_01, row 2 as
    // MWT_03.
    logAction("MWT_0" + std::to_string(m_selectRow + 1));
    m_questionTypeSelectButton->setTitle(
        jsonText(m_questionTypeArray[static_cast<size_t>(m_selectRow)]->order_type_name()));
    // Kept apart from m_selectRow, so that opening the sheet again and turning the wheel without
    // confirming does not change the type that is sent.
    m_confirmedRow = m_selectRow;
    // An order chosen for an earlier type must not go out with the new one.
    m_chosenOrder.reset();
    // Row 0 is the type that needs an order and opens the order picker. For the others -1 stands
    // for no order.
    if (m_selectRow != 0)
        m_selectedAbnormalOrderIndex = -1;
    else
        showAbnormalOrderSelectView();
}

// --- Abnormal order -------------------------------------------------------------------------------

std::optional<TZMGOrderInfoList> TZMGCallCenterViewController::getAbnormalOrderViewOrderArray()
{
    // Returned as a copy, so the picker may hold rows from before a reload. didSelectRowAtIndex
    // therefore checks the index against the present array.
    return m_abnormalOrderArray;
}

void TZMGCallCenterViewController::loadDataWithType(int type)
{
    // Type 0 starts again at page 1; another value asks for the page after the last one requested.
    if (type == 0)
        refreshData();
    else
        requestNextPageOrderList();
}

void TZMGCallCenterViewController::refreshData()
{
    m_abnormalPageNo = 1;
    m_abnormalPageSize = kOrderPageSize;
    // The old orders are not cleared here but when the reply arrives, so the array is not empty
    // while the request is under way.
    m_refreshTag = true;
    requestOrderList();
}

void TZMGCallCenterViewController::requestNextPageOrderList()
{
    // The number is raised once per call. A repeat after a failure goes to requestOrderList
    // directly and so asks for this same page.
    m_abnormalPageNo += 1;
    requestOrderList();
}

void TZMGCallCenterViewController::requestOrderList()
{
    ToastUtils::showLoadingAnimationForView(keyWindow(), "加载中");
    auto self = std::static_pointer_cast<TZMGCallCenterViewController>(shared_from_this());
    TZMGOrderInfoService::clientInstance()->requestOrderInfoWithAccount(
        TZMGGameInfo::sharedInstance()->userID(), m_abnormalPageNo, m_abnormalPageSize, std::string(kOrderStatuses),
        [self](const TZMGModelResult &result, const auto &) { self->orderListReceived(result); });
}

void TZMGCallCenterViewController::orderListReceived(const TZMGModelResult &result)
{
    ToastUtils::hideLoadingAnimationForView(keyWindow());
    if (m_refreshTag) {
        m_abnormalOrderArray.clear();
        m_refreshTag = false;
    }
    // Counted after the possible clearing: 0 for a refresh, 10 for a page that follows ten loaded
    // orders. The array is cut back to this size if the network turns out to be down.
    const size_t kept = m_abnormalOrderArray.size();
    if (result.isArray) {
        // An empty page is the end of the list if orders are already there, and the player is told
        // so. An empty first page brings no toast.
        if (!result.models.empty()) {
            for (const auto &model : result.models) {
                if (auto order = TZMGBaseModel::as<TZMGOrderInfoModel>(model))
                    m_abnormalOrderArray.push_back(order);
            }
        } else if (!m_abnormalOrderArray.empty()) {
            ToastUtils::showToastViewWithMessage("没有更多订单了!", keyWindow(), 1.0);
        }
    }
    // The check reads the machine's interfaces at once; it contacts no outside host.
    if (host::NetworkState::isReachable()) {
        reloadAbnormalViewIfOpen();
    } else {
        // "刷新" asks for this page again: its orders must not be in the list twice. The picker was not
        // redrawn, so the player never saw them.
        m_abnormalOrderArray.resize(kept);
        showErrorView(true);
    }
}

void TZMGCallCenterViewController::showAbnormalOrderSelectView()
{
    const Rect &visible = m_scrollView->frame();
    // As large as the visible part of the form, not as its scrolled content.
    std::shared_ptr<TZMGCallCenterAbnormalOrderSelectView> picker =
        TZMGCallCenterAbnormalOrderSelectView::initWithFrame(Rect{0, 0, visible.width, visible.height});
    auto self = std::static_pointer_cast<TZMGCallCenterViewController>(shared_from_this());
    // Delegate and data source are set before the picker is shown, so that it can ask for its
    // orders from the start.
    picker->delegate = std::static_pointer_cast<TZMGCallCenterAbnormalOrderViewDelegate>(self);
    picker->dataSource = std::static_pointer_cast<TZMGCallCenterAbnormalOrderViewDataSource>(self);
    // reloadAbnormalViewIfOpen finds the picker by this tag, so a picker shown without it would
    // not be redrawn when a page arrives.
    picker->setTag(kAbnormalViewTag);
    m_abnormalView = picker;
    // The form stays locked under the picker. openTheScroview unlocks it, called through the
    // notification after a choice or by the close button.
    m_scrollView->setScrollEnabled(false);
    setBarItemsEnabled(false);
    picker->showInView(view());
    // A second action of the close button, after the picker's own cancel.
    if (const auto &close = picker->CcloseButton())
        close->addAction(bound(&TZMGCallCenterViewController::openTheScroview));
}

void TZMGCallCenterViewController::reloadAbnormalViewIfOpen()
{
    // Searching the view tree finds a picker that is on screen, and the cast rejects another kind
    // of view under the same tag.
    if (auto picker = std::dynamic_pointer_cast<TZMGCallCenterAbnormalOrderSelectView>(
            view()->viewWithTag(kAbnormalViewTag)))
        picker->reloadAbnormalView();
}

void TZMGCallCenterViewController::didSelectRowAtIndex(int index)
{
    // The picker names a row of what it was given; anything else is no choice.
    if (index < 0 || static_cast<size_t>(index) >= m_abnormalOrderArray.size()) {
        std::fprintf(stderr, "vesk: abnormal order %d ignored: %zu orders loaded\n", index,
                     m_abnormalOrderArray.size());
        return;
    }
    m_selectedAbnormalOrderIndex = index;
    // The order itself is kept, not just its index, so a later reload of the array does not change
    // what is sent.
    m_chosenOrder = m_abnormalOrderArray[static_cast<size_t>(index)];
    // openTheScroview listens for this and switches scrolling and the bar items on again.
    host::NotificationCenter::defaultCenter().postNotification(kOpenScrollViewNotification);
    char sentence[512];
    // The size limit cuts an overlong sentence instead of writing past the buffer. The temporary
    // strings behind c_str live until this call has ended.
    std::snprintf(sentence, sizeof sentence, "我在%s 支付的%s元 订单出现异常啦！",
                  jsonText(m_chosenOrder->create_date()).c_str(), m_chosenOrder->price().plainText().c_str());
    // Replaces whatever the player had typed in the description.
    m_responseDetailTextView->setText(sentence);
}

void TZMGCallCenterViewController::userCancelSelectionActionWithType(int)
{
    // With an empty title, openTheScroview, which the close button calls next, puts the
    // placeholder back, and the input check then asks for a type again.
    m_questionTypeSelectButton->setTitle(std::string());
    m_chosenOrder.reset();
}

void TZMGCallCenterViewController::openTheScroview()
{
    m_scrollView->setScrollEnabled(true);
    // After a chosen order the title is still the payment type's name and stays. After a cancel it
    // is empty and becomes the placeholder.
    if (m_questionTypeSelectButton->title() != kPaymentTypeName)
        m_questionTypeSelectButton->setTitle(kTypePlaceholder);
    setBarItemsEnabled(true);
}

// --- Error view ----------------------------------------------------------------------------------

void TZMGCallCenterViewController::showErrorView(bool fromOrderList)
{
    // Set before the early return below, so a failed order list is remembered even if an error
    // view is already up.
    if (fromOrderList)
        m_refreshOrderList = true;
    // One error view at a time: a second one would cover the first and outlive its "刷新".
    if (view()->viewWithTag(kErrorViewTag))
        return;
    const Rect &bounds = view()->frame();
    std::shared_ptr<ErrorView> error = ErrorView::initWithFrame(Rect{0, 0, bounds.width, bounds.height});
    error->setTag(kErrorViewTag);
    error->setDelegate(std::static_pointer_cast<ErrorViewRefreshDelegate>(
        std::static_pointer_cast<TZMGCallCenterViewController>(shared_from_this())));
    view()->addSubview(error);
}

void TZMGCallCenterViewController::refreshCurrentView()
{
    if (std::shared_ptr<View> error = view()->viewWithTag(kErrorViewTag))
        error->removeFromSuperview();
    if (m_refreshOrderList) {
        // Cleared before the new request, so that a later failure of the type list is not taken
        // for one of the order list. If the orders fail again, showErrorView sets it anew.
        m_refreshOrderList = false;
        // Asks with the page number unchanged: if page 2 failed, page 2 is loaded again.
        requestOrderList();
    } else {
        requestCallCenterData();
    }
}

// --- Typing and checks -----------------------------------------------------------------------------

bool TZMGCallCenterViewController::phoneShouldChange(host::ui::TextField &field, const std::string &replacement)
{
    // A deletion arrives as an empty replacement and passes both tests, so a full field can still
    // be shortened. Typing into a full field is refused, and text beyond the limit is cut.
    if (!replacement.empty() && host::ui::TextField::utf16Length(field.text()) >= kPhoneMaxLength) {
        field.setText(host::ui::TextField::prefixOfUnits(field.text(), kPhoneMaxLength));
        return false;
    }
    // Digits only: a line feed would be sent as part of the number.
    return replacement.find_first_not_of(kDigits) == std::string::npos;
}

bool TZMGCallCenterViewController::descriptionShouldChange(host::ui::TextView &textView)
{
    // Looks at the text before the change, so at exactly the limit the change is still let in. The
    // next one finds the text too long, cuts it back, shows the alert and is refused.
    if (host::ui::TextField::utf16Length(textView.text()) <= kDescriptionMaxLength)
        return true;
    textView.setText(host::ui::TextField::prefixOfUnits(textView.text(), kDescriptionMaxLength));
    host::ui::AlertView::create(std::string("提示"), std::string("字符个数不能大于500"), std::string("确定"))->show();
    return false;
}

bool TZMGCallCenterViewController::isBlankString(const vesk::Text &text)
{
    // Blank means absent, empty or made of spaces and tabs. A line feed counts as content, which
    // is why the description is stripped before this test.
    return !text || text->find_first_not_of(" \t") == std::string::npos;
}

bool TZMGCallCenterViewController::isEmpty(const vesk::Text &text)
{
    // The placeholder counts as empty because it is the button's title while no type is confirmed.
    // The null test must stay first, as the others read the text.
    return !text || text->empty() || isBlankString(text) || *text == kTypePlaceholder;
}

// Removes them inside the text too: "a b" and "c" on two lines become "abc". Working byte by byte
// does not harm UTF-8, where these two values do not occur inside a longer character.
std::string TZMGCallCenterViewController::withoutSpacesAndLineFeeds(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\n')
            out += c;
    }
    return out;
}

bool TZMGCallCenterViewController::isAllInputCheckPassed()
{
    // Stored in a member because workOrderParams sends it, so this check has to run before the
    // parameters are built.
    m_textFiledText = m_phoneNoTextField->text();
    if (isEmpty(m_questionTypeSelectButton->title())) {
        ToastUtils::showToastViewWithMessage("请选择反馈问题类型", view().get(), 2.0);
        // The timer may fire after the screen was closed; the weak pointer then makes it do
        // nothing.
        std::weak_ptr<ViewController> weak = weak_from_this();
        host::Timer::schedule(kSheetAgainDelay, false, [weak](host::Timer &) {
            auto self = std::static_pointer_cast<TZMGCallCenterViewController>(weak.lock());
            // A sheet the player opened meanwhile stays the only one: two would share one set of tags.
            if (self && !self->view()->viewWithTag(100003))
                self->showInView(self->view());
        });
        return false;
    }
    // The phone number is optional: an empty field is replaced by kNoPhone, which then goes
    // through the same length test as a typed number.
    if (!m_textFiledText || m_textFiledText->empty())
        m_textFiledText = std::string(kNoPhone);
    const size_t length = host::ui::TextField::utf16Length(*m_textFiledText);
    // A pasted number can exceed what typing allows; it is refused rather than sent.
    if (length < kPhoneMinLength || length > kPhoneMaxLength) {
        ToastUtils::showToastViewWithMessage("请输入正确的电话号码", view().get(), 2.0);
        return false;
    }
    // Tested in the form in which it is sent, so a description made only of spaces and line feeds
    // is refused.
    if (isEmpty(withoutSpacesAndLineFeeds(m_responseDetailTextView->text()))) {
        ToastUtils::showToastViewWithMessage("请详细描述您的问题", view().get(), 2.0);
        return false;
    }
    return true;
}

// --- Sending -------------------------------------------------------------------------------------

std::unique_ptr<TZMGWorkOrderCreateParamsModel> TZMGCallCenterViewController::workOrderParams() const
{
    auto params = std::make_unique<TZMGWorkOrderCreateParamsModel>();
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    std::string udid = StringUtils::UUID();
    // A UUID in the usual form of 36 characters becomes 32 without its hyphens. remove only moves
    // the kept characters forward, and erase then cuts off the rest.
    udid.erase(std::remove(udid.begin(), udid.end(), '-'), udid.end());
    // The service gets the place in the type list, counted from 1: confirmed row 0 is sent as "1",
    // row 2 as "3".
    params->setText("order_type", std::to_string(m_confirmedRow + 1));
    params->setText("order_channel", info->channelID());
    params->setText("order_content", withoutSpacesAndLineFeeds(m_responseDetailTextView->text()));
    params->setText("user_account", info->userAccount());
    params->setText("user_udid", udid);
    params->setText("user_system", info->system());
    params->setText("user_role_id", std::string("roleid"));
    params->setText("user_tel", m_textFiledText);
    params->setText("game_name", std::string("测试游戏"));
    params->setText("game_server", std::string("1区"));
    params->setText("user_channel_id", info->channelID());
    params->setText("user_channel_name", std::string("GUANFANG"));
    // The order fields go out for the first type with a chosen order. Without a choice the three
    // fields are left out, not sent empty.
    if (m_confirmedRow == 0 && m_chosenOrder) {
        params->setText("user_order_id", jsonText(m_chosenOrder->order_id()));
        params->setText("user_pay_date", jsonText(m_chosenOrder->create_date()));
        params->setText("user_pay_money", m_chosenOrder->price().plainText());
    }
    return params;
}

void TZMGCallCenterViewController::uploadResponseInfo()
{
    // Switched off before the checks and kept off during the upload, so the bar items do not
    // respond meanwhile. A failed check and a failed upload switch them on again, a successful one
    // leaves that to toQuery.
    setBarItemsEnabled(false);
    restoreScrollView();
    view()->endEditing(true);
    if (!isAllInputCheckPassed()) {
        setBarItemsEnabled(true);
        return;
    }
    const auto params = workOrderParams();
    ToastUtils::showLoadingAnimationForView(view().get());
    auto self = std::static_pointer_cast<TZMGCallCenterViewController>(shared_from_this());
    TZMGWorkOrderCreateService::clientInstance()->uploadWorkOrderInfoWithParams(
        *params, [self](const TZMGModelResult &result, const auto &) { self->workOrderSent(result); });
}

void TZMGCallCenterViewController::workOrderSent(const TZMGModelResult &result)
{
    ToastUtils::hideAllLoadingAnimationForView(view().get());
    const std::shared_ptr<TZMGBaseModel> &record = result.model;
    // A reply without a model, or with one that carries no error code, counts as accepted.
    if (!record || !record->hasErrorCode()) {
        ToastUtils::showToastViewWithMessage("提交成功，我们会尽快处理。", view().get(), 2.0);
        std::weak_ptr<ViewController> weak = weak_from_this();
        // The delay leaves the toast visible before the query list covers the form. The bar items
        // stay off until then, and a screen closed in the meantime pushes nothing.
        host::Timer::schedule(kQueryDelay, false, [weak](host::Timer &) {
            if (auto self = std::static_pointer_cast<TZMGCallCenterViewController>(weak.lock()))
                self->toQuery();
        });
        return;
    }
    // The form keeps its contents here, so the player can send it again.
    setBarItemsEnabled(true);
    if (record->isNetworkError())
        ToastUtils::showToastViewWithMessage("网络出问题了，稍后试试吧", view().get(), 2.0);
    else
        ToastUtils::showToastViewWithMessage(jsonText(record->client_message()), view().get(), 2.0);
}

// --- Hotline, IM, query, back --------------------------------------------------------------------

void TZMGCallCenterViewController::toConmunicationNo()
{
    logAction("MDH");
    resignAllItemsFirstResponder();
    const std::string url = "telprompt://" + TZMGDebugGloble::sharedInstance()->serviceHotline;
    // A device that cannot open the call address gets a toast instead.
    if (host::ui::UrlOpener::canOpenURL(url))
        host::ui::UrlOpener::openURL(url);
    else
        ToastUtils::showToastViewWithMessage("当前设备不支持拨打电话功能！", view().get(), 2.0);
}

void TZMGCallCenterViewController::toOnlineIM()
{
    logAction("MIM");
    resignAllItemsFirstResponder();
    ToastUtils::showToastViewWithMessage("敬请期待", view().get(), 2.0);
}

void TZMGCallCenterViewController::toQuery()
{
    logAction("MFK");
    // Reached from the bar item and from the timer after a successful upload, so it puts
    // scrolling, keyboard and bar items in order itself, whatever state the form was left in.
    restoreScrollView();
    m_phoneNoTextField->resignFirstResponder();
    m_scrollView->setScrollEnabled(true);
    setBarItemsEnabled(true);
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(TZMGCallCenterListViewController::create(), true);
}

void TZMGCallCenterViewController::back()
{
    // Inside a navigation controller the whole stack is dismissed, not just this screen. Without
    // one the screen dismisses itself.
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
    else
        dismissViewController(true);
}
