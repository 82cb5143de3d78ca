// Arbitrary UTF-8 and ranges through the typing rules and validation of the phone registration and the
// account login screen: a field never holds more than its limit of UTF-16 units, what it holds stays
// valid UTF-8, a cut ends where the caret may stand, and validation answers one of its messages. Input:
// a field selector byte, a location and a length byte, then the field's text and the typed text
// separated by a zero byte.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "Business/Account/ViewControllers/TZMGLoginViewController.h"
#include "Business/Register/Views/TZMGIphoneRegisterView.h"
#include "Common/StringUtils.h"

#include "text/TextBoundaries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    static std::shared_ptr<TZMGIphoneRegisterView> view = [] {
        auto made = TZMGIphoneRegisterView::initWithFrame(host::ui::Rect{0, 0, 320, 400});
        made->displayIfNeeded();
        return made;
    }();
    static std::shared_ptr<TZMGLoginViewController> login = [] {
        auto made = TZMGLoginViewController::init();
        made->view();
        return made;
    }();
    if (!view->iphoneTextField || !login->txtLogin)
        std::abort();
    const std::string rest(reinterpret_cast<const char *>(data) + 3, size - 3);
    const size_t zero = rest.find('\0');
    const std::string before = rest.substr(0, zero);
    const std::string typed = zero == std::string::npos ? std::string() : rest.substr(zero + 1);
    if (!StringUtils::isUtf8(before) || !StringUtils::isUtf8(typed))
        return 0;

    const struct
    {
        std::shared_ptr<host::ui::TextField> field;
        size_t limit;
    } fields[] = {{view->iphoneTextField, TZMGIphoneRegisterView::kNumberLimit},
                  {view->testTextField, TZMGIphoneRegisterView::kCodeLimit},
                  {view->passwordTextField, TZMGIphoneRegisterView::kPasswordLimit},
                  {login->txtLogin, TZMGLoginViewController::kAccountLimit},
                  {login->txtPassword, TZMGLoginViewController::kPasswordLimit}};
    const auto &chosen = fields[data[0] % 5];
    chosen.field->setText(host::ui::TextField::prefixOfUnits(before, chosen.limit));
    chosen.field->replaceCharacters(data[1] % 24, data[2] % 24, typed);
    const std::string after = chosen.field->text();
    if (typed != "\n" && host::ui::TextField::utf16Length(after) > chosen.limit)
        std::abort();
    if (!StringUtils::isUtf8(after))
        std::abort();
    // A cut is a head of at most its limit that ends where the caret may stand.
    const std::string head = host::ui::TextField::prefixOfUnits(typed, 5);
    if (typed.compare(0, head.size(), head) != 0 || host::ui::TextField::utf16Length(head) > 5)
        std::abort();
    const size_t previous = host::text::previousCaretPosition(typed, head.size());
    if (!head.empty() && host::text::nextCaretPosition(typed, previous) != head.size())
        std::abort();

    static const std::set<std::string> messages = {
        "", "请输入有效的手机号", "请输入有效的验证码", "请输入有效的密码", "请输入4～16位密码",
        "密码不能与手机号相同", "您的密码过于简单，请重新输入", "密码不能含有空格、逗号、单双引号"};
    const std::string message = TZMGIphoneRegisterView::validationMessage(view->iphoneTextField->text(),
                                                                         view->passwordTextField->text(),
                                                                         view->testTextField->text());
    if (!messages.count(message))
        std::abort();

    static const std::set<std::string> loginMessages = {"请输入有效的帐号", "请输入有效的密码", "输入4～16位密码",
                                                        "密码不能含有空格、逗号、单双引号"};
    const std::optional<std::string> refused =
        TZMGLoginViewController::validationMessage(login->txtLogin->text(), login->txtPassword->text());
    if (refused && !loginMessages.count(*refused))
        std::abort();
    // A password that passes holds none of the refused characters.
    if (!refused && login->txtPassword->text().find_first_of(" ,'\"") != std::string::npos)
        std::abort();
    return 0;
}
