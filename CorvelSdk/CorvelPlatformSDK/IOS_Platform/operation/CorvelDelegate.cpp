#include "operation/CorvelDelegate.h"

#include "UI/CVLoginViewController.h"
#include "UI/CVViewController.h"
#include "UI/Login_Frame.h"
#include "User/CVUserSession.h"
#include "NorvaneShell/NorvaneShell.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/CVCommonUtils.h"
#include "common/utils/RequestEndedException.h"
#include "operation/BusinessManager.h"
#include "operation/Corvel_Singleton.h"
#include "operation/PayInfo.h"
#include "operation/PayManager.h"
#include "operation/PayServiceDelegate.h"
#include "operation/Platform_Manager.h"
#include "platform/linux/CCInfoPlist.h"
#include "platform/linux/Corvel_GameCallback.h"
#include "platform/linux/OCPlatform_Delegate.h"
#include "ui/ProgressIndicator.h"
#include "webApi/CVWebApi.h"

#include <json/writer.h>

#include <atomic>
#include <cstdlib>

const char *const CorvelDelegate::kClassName = "CorvelDelegate";
const char *const CorvelDelegate::kTokenRecordAddress = "192.168.1.1";

CorvelDelegate *_CorvelDelegate = nullptr;

namespace {

constexpr int kLogoutEvent = 102;
constexpr int kLoggedOutEvent = 103;

BusinessManager *business()
{
    return Corvel_Singleton<BusinessManager>::GetInstancePtr();
}

// Adds nothing to the base behaviour. The base constructor is protected, so outside code cannot
// create a plain delegate; this is the concrete type ShareSelf makes.
class BaseDelegate : public CorvelDelegate
{
};

// What callers get when Info.plist names no registered platform class: nothing logs in, nothing is
// bought, and the start screen stays. The first call says so once.
class NoPlatformDelegate : public CorvelDelegate
{
public:
    void initConnection() override { refuse(); }
    void login() override { refuse(); }
    void buy(const PayInfo *) override { refuse(); }
    // Needed because the inherited version would still pass the payment on to the business
    // manager.
    void chargeForPayInfo(const PayInfo &, const CVText &) override { refuse(); }
    void PlatFormLoginout() override { refuse(); }
    // Answers true as the base class does, although nothing handled the link.
    bool openURL(const std::string &, const std::string &, const std::string &) override
    {
        refuse();
        return true;
    }

private:
    void refuse()
    {
        // exchange sets the flag and returns its former value in one step, so exactly one caller
        // sees false and logs, even if two threads arrive together.
        if (!m_logged.exchange(true))
            CVLog("no platform delegate: Info.plist names no known \"%s\"; nothing logs in",
                  CVClassKeys::kPlatformType);
    }
    std::atomic<bool> m_logged{false};
};

// The constructor does the registering. GetNowDelegate holds the one instance as a function-local
// static, so the names are in place before the first lookup and do not depend on the order in
// which global objects are built.
struct BaseRegistration
{
    BaseRegistration()
    {
        CVClassRegistry<CorvelDelegate>::registerClass(CorvelDelegate::kClassName,
                                                       [] { return CorvelDelegate::ShareSelf(); });
        // The publisher SDK's adapter lives in this library; its classes are known by name too.
        registerNorvaneShellClasses();
        // So is the payment delegate of the simulated payment service; the platform delegate owns the
        // one it makes.
        CorvelPayDelegate::registerClass(PayServiceDelegate::kClassName, [] { return new PayServiceDelegate(); });
    }
};

// Null when there is no root screen or when it is of another class; the callers then go on without
// showing progress.
CVViewController *rootController()
{
    return dynamic_cast<CVViewController *>(Platform_Manager::sharePlatformManager()->rootViewController());
}

} // namespace

void CorvelPayDelegate::registerClass(const std::string &name, CVClassRegistry<CorvelPayDelegate>::SharedInstance make)
{
    CVClassRegistry<CorvelPayDelegate>::registerClass(name, std::move(make));
}

// The instance is never deleted, so pointers to it, including those captured by queued login
// blocks, stay good until the process ends.
CorvelDelegate *CorvelDelegate::ShareSelf()
{
    static CorvelDelegate *instance = new BaseDelegate();
    return instance;
}

void CorvelDelegate::registerClass(const std::string &name, CVClassRegistry<CorvelDelegate>::SharedInstance shared)
{
    CVClassRegistry<CorvelDelegate>::registerClass(name, std::move(shared));
}

// The name is looked up again on each call and a miss is not remembered, so a class registered
// after a failed lookup is found by the next call.
CorvelDelegate *CorvelDelegate::GetNowDelegate()
{
    static BaseRegistration registration;
    const CVText name = tern2d::CCInfoPlist::stringForKey(CVClassKeys::kPlatformType);
    if (name) {
        if (CorvelDelegate *delegate = CVClassRegistry<CorvelDelegate>::sharedInstanceOf(*name))
            return delegate;
    }
    static NoPlatformDelegate *none = new NoPlatformDelegate();
    return none;
}

void CorvelDelegate::SetTouchEnable(bool enable)
{
    OCPlatform_Delegate::SetRootViewTouchEnable(enable);
}

void CorvelDelegate::initConnection()
{
    login();
}

// Needs both a token and a positive type to skip the login screen. atoi gives 0 for an empty or
// non-numeric text, so a cached type "24" goes on as 24, while a missing one opens the login
// screen even if a token is there.
void CorvelDelegate::login()
{
    CVUserSession *session = CVUserSession::buildSessionFromCache();
    const std::string token = session->accessToken().value_or(std::string());
    const int type = std::atoi(session->authValueType().value_or(std::string()).c_str());
    if (token.empty() || type <= 0) {
        presentLoginScreen();
        return;
    }
    // Stays null without a suitable root screen, which is why the blocks below test it. They share
    // ownership, so the indicator lives until the last of them is done.
    std::shared_ptr<host::ui::ProgressIndicator> indicator;
    if (CVViewController *root = rootController()) {
        indicator = host::ui::ProgressIndicator::create("获取用户信息");
        indicator->showInView(*root->view(), true);
    }
    // Token and type are captured by copy, so a session change during the request cannot alter
    // them. The raw this requires the delegate to outlive the request.
    CVViewController::dispatchBlockAsync([this, token, type, indicator] {
        try {
            const Json::Value reply = CVWebApi().loginWithAccessToken(token, type);
            // Checked inside the try and before the hop to the main thread, so an exception from
            // it leads to the login screen and DealLoginInfo never sees that reply.
            BusinessManager::requireAccessToken(reply);
            CVViewController::dispatchBlockOnUI([reply, indicator] {
                if (indicator)
                    indicator->hide(true);
                business()->DealLoginInfo(reply);
            });
        } catch (const RequestEndedException &) {
            // The window closed: nobody is left to be told.
        } catch (const std::exception &exception) {
            CVCommonUtils::LogException(exception);
            // Screens are touched on the main thread only, hence the second hop. The player can
            // still log in by hand after a failed token login.
            CVViewController::dispatchBlockOnUI([this, indicator] {
                if (indicator)
                    indicator->hide(true);
                presentLoginScreen();
            });
        }
    });
}

void CorvelDelegate::presentLoginScreen()
{
    host::ui::ViewController *root = Platform_Manager::sharePlatformManager()->rootViewController();
    if (!root) {
        CVLog("no root screen to present the login screen over");
        return;
    }
    std::shared_ptr<CVLoginViewController> screen = CVLoginViewController::init();
    // Full-screen layout is what every screen here has; the form sheet centres it on a tablet.
    screen->setModalPresentationStyle(host::ui::ViewController::PresentationStyle::FormSheet);
    // A screen already up (a double trigger) refuses the second one, so screens never stack.
    if (!root->presentViewController(screen, true))
        CVLog("the login screen is not presented: the root screen already presents one");
}

// The payment delegate is looked up by name on the first purchase and then kept. A failed lookup
// leaves the pointer null, so the next purchase tries again. The order may be null and is passed
// on as it is.
void CorvelDelegate::buy(const PayInfo *payInfo)
{
    if (!m_payDelegate) {
        // The unique_ptr takes ownership of what the registry returns, so a registered function
        // must make a new object each time; a shared instance would be deleted along with this
        // delegate.
        const CVText name = tern2d::CCInfoPlist::stringForKey(CVClassKeys::kPlatformPayType);
        if (name)
            m_payDelegate.reset(CVClassRegistry<CorvelPayDelegate>::sharedInstanceOf(*name));
        // Covers both cases, a missing key and a name nobody registered.
        if (!m_payDelegate) {
            CVLog("no payment delegate: Info.plist names no known \"%s\"; the purchase is dropped",
                  CVClassKeys::kPlatformPayType);
            return;
        }
    }
    m_payDelegate->buy(payInfo);
}

void CorvelDelegate::chargeForPayInfo(const PayInfo &payInfo, const CVText &receipt)
{
    business()->charge(payInfo, receipt);
}

bool CorvelDelegate::openURL(const std::string &url, const std::string &sourceApplication,
                             const std::string &annotation)
{
    // Before the first purchase there is no payment delegate and the link goes to nobody. The
    // delegate's own answer is not used: the result is true either way.
    if (m_payDelegate)
        m_payDelegate->openURL(url, sourceApplication, annotation);
    return true;
}

void CorvelDelegate::PlatFormLoginout()
{
    // Must come before login(), which would otherwise pick up the cached token of the account that
    // is leaving.
    CVUserSession::sharedInstance()->clearSessionAndCache(true);
    // GameLoginout repeats this test because channel classes can call it directly.
    if (IsInRunning())
        GameLoginout();
    login();
}

// The state changes last, so the game handles both events while the manager still counts as
// running. Once it has changed, a further call returns at the check, and the events are not sent
// twice for one run.
void CorvelDelegate::GameLoginout()
{
    if (!IsInRunning())
        return;
    Game_CallBack::Call_back(kLogoutEvent, nullptr);
    Game_CallBack::Call_back(kLoggedOutEvent, nullptr);
    business()->setState(BusinessManager::kStateLoggedOut);
}

// APP_ID is read at the moment of the call, so a channel class has to fill it beforehand; it
// starts out empty.
void CorvelDelegate::autoLoginWithAuthValue(const std::string &authValue, int authValueType,
                                            const std::string &accessToken, std::function<void()> success,
                                            std::function<void()> fail)
{
    business()->AsyncAutoLogin(authValue, authValueType, accessToken, APP_ID, true, std::move(success),
                               std::move(fail));
}

void CorvelDelegate::showProgress(const std::string &text)
{
    if (CVViewController *root = rootController())
        root->showProgressTip(text);
}

void CorvelDelegate::closeProgress()
{
    if (CVViewController *root = rootController())
        root->closeProgressTip();
}

std::string CorvelDelegate::getSDKUserId() const
{
    return CVUserSession::sharedInstance()->sdkUserId().value_or(std::string());
}

// Works only after the order has become current in the pay manager. It replaces the role id that
// srcNO got when the order was made; with no current order the text is dropped.
void CorvelDelegate::SetPlatOder(const std::string &order)
{
    if (PayInfo *current = PayManager::sharedPayManager()->getNowPayInfo())
        current->srcNO = order;
}

bool CorvelDelegate::isInInit() const
{
    return business()->state() == BusinessManager::kStateInit;
}

bool CorvelDelegate::IsInRunning() const
{
    return business()->state() == BusinessManager::kStateRunning;
}

// Compares whole names, case included: "mobile_ios_pp" gives 26, "Mobile_ios_pp" gives 0. The 0
// for an unknown site is also a type that login() does not accept for a cached token.
int CorvelDelegate::authValueTypeForSite(const std::string &site)
{
    if (site == "mobile_ios_91")
        return 17;
    if (site == "mobile_ios_pp")
        return 26;
    if (site == "mobile_ios_tongbu")
        return 27;
    if (site == "mobile_ios_kuaiyong")
        return 28;
    if (site == "mobile_ios_dorv" || site == "mobile_ios_appstore" || site == "test")
        return 24;
    return 0;
}

int CorvelDelegate::getAuthValueTypeByCurrentSite() const
{
    return authValueTypeForSite(CVCommonData::sharedInstance()->site().value_or(std::string()));
}

std::string CorvelDelegate::getCurrentAuthValue() const
{
    return CVUserSession::sharedInstance()->authValue().value_or(std::string());
}

void CorvelDelegate::ExitApplication()
{
    Platform_Manager::sharePlatformManager()->ExitAppliaction();
}

// strtof reads only the leading number of the version: "1.0" and an empty text (read as 0) return
// the token unchanged, while "1.2.3" reads as 1.2 and gives the record.
std::string CorvelDelegate::dealToken(const std::string &token, const std::string &userId,
                                      const std::string &appId) const
{
    const std::string version = CVCommonData::sharedInstance()->sdkVersion().value_or(std::string());
    if (std::strtof(version.c_str(), nullptr) <= 1.0f)
        return token;
    Json::Value record(Json::objectValue);
    // A fixed text, not the device's real address.
    record["userip"] = kTokenRecordAddress;
    record["deviceid"] = CVCommonData::sharedInstance()->uniqueKey().value_or(std::string());
    record["appid"] = appId;
    record["token"] = token;
    record["oid"] = userId;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, record);
}

std::string CorvelDelegate::getRoleId() const
{
    return CVUserSession::sharedInstance()->roleId().value_or(std::string());
}

std::string CorvelDelegate::getAreaId() const
{
    return std::to_string(CVUserSession::sharedInstance()->areaId());
}

bool CorvelDelegate::isDebug() const
{
    return getModeValue() == "beta";
}

std::string CorvelDelegate::getModeValue() const
{
    return CVCommonData::kModeValue;
}

std::string CorvelDelegate::getCurrentHost() const
{
    return tern2d::CCInfoPlist::stringForKey(CVCommonData::kHostKey).value_or(std::string());
}

void CorvelDelegate::alertApplicationCloseTip(const std::string &message)
{
    Platform_Manager::sharePlatformManager()->alertApplicationCloseTip(message);
}

// The flag means that login waits for the button, so the answer is its opposite.
bool CorvelDelegate::autoLoginAfterInit() const
{
    return !CVCommonData::sharedInstance()->btnLoginAfterInit();
}

// Does nothing when the root screen is not a Login_Frame, for example once another screen has
// taken its place.
void CorvelDelegate::disableLoginBtn()
{
    if (auto *frame = dynamic_cast<Login_Frame *>(Platform_Manager::sharePlatformManager()->rootViewController()))
        frame->disableLoginBtn();
}
