#include "operation/BusinessManager.h"

#include "Download/DownLoadManager.h"
#include "Download/PatchInstaller.h"
#include "UI/CVViewController.h"
#include "UI/Login_Frame.h"
#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/CVCommonUtils.h"
#include "common/utils/Path_Help.h"
#include "common/utils/PlatformException.h"
#include "common/utils/RequestEndedException.h"
#include "device/DeviceProfile.h"
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "operation/CorvelDelegate.h"
#include "operation/Corvel_Singleton.h"
#include "operation/PayInfo.h"
#include "operation/PayManager.h"
#include "operation/Platform_Manager.h"
#include "operation/StatisticsDelegate.h"
#include "platform/linux/Corvel_GameCallback.h"
#include "platform/linux/OCPlatform_Delegate.h"
#include "ui/ProgressIndicator.h"
#include "ui/Window.h"
#include "webApi/CVWebApi.h"

#include <json/writer.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// The shared platform manager is set before main runs, so every part of the layer reaches the window
// through it from the start.
Platform_Manager *platformManager = Platform_Manager::sharePlatformManager();

const char *const BusinessManager::kFirstStartKey = "FirstStart";
const char *const BusinessManager::kInitError = "init error";
const char *const BusinessManager::kVersionFileError = "version文件错误";
const char *const BusinessManager::kResCreateError = "res创建失败";
const char *const BusinessManager::kLoginError = "login error";
const char *const BusinessManager::kNoAccessTokenReason = "登录失败";

namespace {

// The native event of a finished payment.
constexpr int kPaymentEvent = 6;

StatisticsDelegate *statistics()
{
    return StatisticsDelegate::GetNowDelegate();
}

DownLoadManager *downloads()
{
    return Corvel_Singleton<DownLoadManager>::GetInstancePtr();
}

CorvelDelegate *currentDelegate()
{
    return _CorvelDelegate ? _CorvelDelegate : CorvelDelegate::GetNowDelegate();
}

void runStartGame()
{
    Corvel_Singleton<BusinessManager>::GetInstancePtr()->StartGame();
}

// The view the layer's screens hang in: the root screen's, or the start screen's where the start
// screen is not the root.
std::shared_ptr<host::ui::View> rootView()
{
    if (host::ui::ViewController *root = platformManager->rootViewController())
        return root->view();
    if (std::shared_ptr<Login_Frame> screen = Login_Frame::current())
        return screen->view();
    return nullptr;
}

void setRootViewTouches(bool enabled)
{
    if (std::shared_ptr<host::ui::View> view = rootView())
        view->setUserInteractionEnabled(enabled);
    // Whether a tap there logs in changed with it.
    if (std::shared_ptr<Login_Frame> screen = Login_Frame::current())
        screen->refreshTapHint();
}

// The integer a version file starts with, as text reads as a number: leading spaces, a sign, digits;
// 0 when there are none, clamped at the int range.
int leadingInt(const std::string &text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

[[noreturn]] void initError(const char *reason)
{
    throw PlatformException(BusinessManager::kInitError, reason);
}

// A reply member as text: strings as they are, numbers and booleans in their usual form; null when
// absent or null.
CVText replyText(const Json::Value &reply, const char *key)
{
    if (!reply.isObject() || !reply.isMember(key))
        return std::nullopt;
    const Json::Value &value = reply[key];
    if (value.isNull())
        return std::nullopt;
    if (value.isString() || value.isNumeric() || value.isBool())
        return value.asString();
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

} // namespace

void BusinessManager::Init()
{
    m_state = kStateInit;
    if (!CVCommonUtils::getUserDefaultsForKey(kFirstStartKey)) {
        host::GlobalQueue::shared().post([] {
            try {
                CVWebApi().active();
                host::MainQueue::shared().post([] { CVCommonUtils::setUserDefaults(std::string("true"), kFirstStartKey); });
            } catch (const std::exception &error) {
                // The key stays absent, so the next start activates again.
                CVCommonUtils::LogException(error);
            }
        });
    }
    UnzipRes([this] { initFinished(); });
}

void BusinessManager::UnzipRes(std::function<void()> callback)
{
    // A patch swap cut short by the process's end is undone before the version is read (DECISIONS D34);
    // where it cannot be, the resource copy is reset so the files are never a mix.
    if (!PatchInstaller(Path_Help::GetDocmentPath()).recover()) {
        CVLog("warning: the documents resources are reset to the bundle's");
        refreshDocRes();
    }
    const std::string docVersion = Path_Help::GetDocPath("res/version");
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(docVersion, ignored))) {
        const CVText bundle = CVCommonUtils::readVersionFile(Path_Help::GetAppPath("res/version"));
        if (!bundle)
            initError(kVersionFileError);
        // A documents version that cannot be read would stop every start: the copy is reset as for an
        // older version, and the start goes on (DECISIONS D34).
        const CVText documents = CVCommonUtils::readVersionFile(docVersion);
        if (!documents) {
            CVLog("warning: the documents resource version cannot be read; the documents resources are reset to "
                  "the bundle's");
            refreshDocRes();
        } else if (leadingInt(*documents) < leadingInt(*bundle)) {
            refreshDocRes();
        }
    } else {
        refreshDocRes();
    }
    host::MainQueue::shared().post(std::move(callback));
}

void BusinessManager::refreshDocRes()
{
    // The bundle's version is read before anything changes, and the copy is replaced whole: made beside,
    // swapped in, and only then the journal of a patch that could not be undone forgotten.
    const std::string source = Path_Help::GetAppPath("res/version");
    if (!CVCommonUtils::readVersionFile(source))
        initError(kVersionFileError);
    std::ifstream in(source, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in)
        initError(kVersionFileError);
    switch (PatchInstaller(Path_Help::GetDocmentPath()).resetToBundle(bytes.str())) {
    case PatchInstaller::ResetError::None:
        break;
    case PatchInstaller::ResetError::Folder:
        initError(kResCreateError);
    case PatchInstaller::ResetError::Version:
        initError(kVersionFileError);
    }
}

void BusinessManager::initFinished()
{
    CVCommonUtils::readDocVersion();
    statistics()->onEventActionID("3");
    Init_PlatformCallBack();
    _CorvelDelegate = CorvelDelegate::GetNowDelegate();
    _CorvelDelegate->initConnection();
    setRootViewTouches(true);
}

void BusinessManager::AsyncAutoLogin(const std::string &authValue, int authValueType, const std::string &accessToken,
                                     const std::string &appId, bool showProgress, std::function<void()> success,
                                     std::function<void()> fail)
{
    statistics()->onEventActionID("6");
    if (showProgress) {
        if (std::shared_ptr<host::ui::View> view = rootView()) {
            view->setUserInteractionEnabled(false);
            closeLoginProgress();
            m_loginProgress = host::ui::ProgressIndicator::create("获取用户信息");
            m_loginProgress->showInView(*view, true);
            view->setUserInteractionEnabled(false);
        }
    }
    const host::Deadline due = host::deadlineIn(kAutoLoginDelaySeconds);
    host::GlobalQueue::shared().post([this, authValue, authValueType, accessToken, appId, success, fail, due] {
        try {
            host::waitUntil(due);
            const Json::Value reply = CVWebApi().autoLoginWithAuthValue(authValue, authValueType, accessToken, appId);
            requireAccessToken(reply);
            statistics()->onEventActionID("11");
            host::MainQueue::shared().post([this, reply, success] {
                closeLoginProgress();
                DealLoginInfo(reply);
                if (success)
                    success();
            });
        } catch (const RequestEndedException &) {
            // The window closed: nobody is left to be told.
        } catch (const std::exception &error) {
            CVCommonUtils::LogException(error);
            host::MainQueue::shared().post([this, fail] {
                closeLoginProgress();
                if (fail)
                    fail();
            });
        }
    });
}

void BusinessManager::closeLoginProgress()
{
    if (m_loginProgress) {
        m_loginProgress->hide(false);
        m_loginProgress->removeFromSuperview();
        m_loginProgress.reset();
    }
    setRootViewTouches(true);
}

bool BusinessManager::carriesAccessToken(const Json::Value &reply)
{
    if (!reply.isObject() || !reply.isMember("accessToken"))
        return false;
    const Json::Value &token = reply["accessToken"];
    return (token.isString() || token.isNumeric()) && !token.asString().empty();
}

void BusinessManager::requireAccessToken(const Json::Value &reply)
{
    // DECISIONS D35: the web API counts a reply without "returnStatus" as success (whatever the HTTP status),
    // which the calls that answer nothing rely on; a login must not. Storing a login without a token would
    // erase the stored one, so such a reply is a failed login, raised into the path's own failure handling.
    if (!carriesAccessToken(reply))
        throw PlatformException(kLoginError, kNoAccessTokenReason);
}

void BusinessManager::DealLoginInfo(const Json::Value &reply)
{
    if (!carriesAccessToken(reply)) {
        // Every login path refuses such a reply first (requireAccessToken); the stored login stays.
        CVLog("DealLoginInfo: a login reply without an access token is not taken");
        return;
    }
    downloads()->FillUpdateInfo(reply);
    m_gameAreas = replyText(reply, "gameAreaPropses").value_or(std::string());

    CVUserSession *session = CVUserSession::sharedInstance();
    session->setUserId(replyText(reply, "userId"));
    session->setAccessToken(replyText(reply, "accessToken"));
    session->setSdkUserId(replyText(reply, "sdkUserId"));
    session->setSdkUsername(replyText(reply, "sdkUsername"));
    session->setAuthValue(replyText(reply, "authValue"));
    session->setAuthValueType(replyText(reply, "authValueType"));
    session->persistSession();

    if (m_state == kStateInit) {
        setRootViewTouches(false);
        downloads()->checkUpdate(&runStartGame);
    } else {
        OCPlatform_Delegate::SetRootViewTouchEnable(true);
    }
    m_state = kStateRunning;
}

void BusinessManager::StartGame()
{
    if (m_gameController) {
        CVLog("StartGame: the game already runs");
        return;
    }
    host::ui::Window *window = platformManager->rootwindow();
    std::shared_ptr<host::ui::View> gameView = OCPlatform_Delegate::GetView();
    if (!window || !gameView) {
        CVLog("StartGame: no window or no game view; the game does not start");
        return;
    }
    m_gameController = CVViewController::create();
    m_gameController->setView(gameView);
    if (host::DeviceProfile::current().systemVersionNumber() < 6.0) {
        if (std::shared_ptr<host::ui::View> old = rootView())
            old->removeFromSuperview();
        window->addSubview(gameView);
    } else {
        window->setRootViewController(m_gameController);
    }
    currentDelegate()->onGameViewInited(window->rootViewController());
    OCPlatform_Delegate::run();
}

const char *BusinessManager::onAreaSelected(int area)
{
    m_areaAnswer.clear();
    if (m_state == kStateLoggedOut) {
        currentDelegate()->login();
        return m_areaAnswer.c_str();
    }
    try {
        CVUserSession *session = CVUserSession::sharedInstance();
        session->setAreaId(area);
        const Json::Value reply = CVWebApi().getRoleInfo();
        const CVText roleId = replyText(reply, "roleId");
        const CVText roleName = replyText(reply, "roleName");
        const CVText loginSign = replyText(reply, "loginSign");
        session->setRoleId(roleId);
        session->setRoleName(roleName);

        const std::string account = session->authValue().value_or(std::string());
        StatisticsDelegate *stats = statistics();
        stats->setServer(std::to_string(area));
        stats->setRoleId(roleId.value_or(std::string()));
        stats->setRoleName(roleName.value_or(std::string()));
        stats->setAccountId(account);
        stats->onLogin(account);
        if (!roleName || roleName->empty())
            stats->onRegister(account);

        PayManager::sharedPayManager()->initGamePrices();

        // An absent member is answered as the empty text, so the game always finds all three.
        Json::Value answer(Json::objectValue);
        answer["roleId"] = roleId.value_or(std::string());
        answer["roleName"] = roleName.value_or(std::string());
        answer["loginSign"] = loginSign.value_or(std::string());
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        m_areaAnswer = Json::writeString(writer, answer);
    } catch (const RequestEndedException &) {
        // The window closed: nobody is left to be told.
        m_areaAnswer.clear();
    } catch (const std::exception &error) {
        CVCommonUtils::LogException(error);
        if (auto *root = dynamic_cast<CVViewController *>(platformManager->rootViewController()))
            root->showTip("网络连接错误");
        m_areaAnswer.clear();
    }
    return m_areaAnswer.c_str();
}

int BusinessManager::ChekcRoleName(const std::string &name)
{
    try {
        CVWebApi().checkRoleName(name);
        statistics()->setRoleName(name);
        return 1;
    } catch (const std::exception &error) {
        CVCommonUtils::LogException(error);
        return 0;
    }
}

void BusinessManager::exit()
{
    platformManager->ExitAppliaction();
}

void BusinessManager::openMemberCenter()
{
    currentDelegate()->EnterPlatformCenter();
}

void BusinessManager::showAnnounce(int x, int y, int width, int height, bool showVB, bool showHB, int area,
                                   int announceType)
{
    CVCommonData *common = CVCommonData::sharedInstance();
    const std::string address = common->host().value_or(std::string()) + CVWebApi::HTTP_ANNOUNCE_URL +
                                "?gameCode=" + common->gameCode().value_or(std::string()) +
                                "&site=" + common->site().value_or(std::string()) + "&area=" + std::to_string(area) +
                                "&channel=" + common->channel().value_or(std::string()) +
                                "&announceType=" + std::to_string(announceType);
    platformManager->ShowWebView(address.c_str(), x, y, width, height, showVB, showHB);
}

void BusinessManager::CloseWebView()
{
    platformManager->CloseWebView();
}

void BusinessManager::onPay(const std::string &productId)
{
    statistics()->chargeClicked();
    PayManager::sharedPayManager()->payForProduct(CVCommonUtils::isTZSDK() ? std::string() : productId);
}

std::string BusinessManager::serverPipeline(const std::string &path)
{
    try {
        return CVWebApi().serverPipelineForURL(path).value_or(std::string());
    } catch (const std::exception &error) {
        CVCommonUtils::LogException(error);
        return std::string();
    }
}

void BusinessManager::charge(const PayInfo &payInfo, const CVText &receipt)
{
    Game_CallBack::Call_back(kPaymentEvent, nullptr);
    const double amount = static_cast<double>(payInfo.amountFen) / 100.0 * payInfo.quantity;
    statistics()->onCharge(amount, payInfo.productId, payInfo.productName, "1", "支付宝");
    PayManager *payments = PayManager::sharedPayManager();
    payments->recordOrderForPayInfo(payInfo, receipt);
    payments->rechargeOrders();
}

void BusinessManager::RunCallBack()
{
    if (m_completion)
        (this->*m_completion)();
}

void BusinessManager::reset()
{
    if (m_loginProgress) {
        m_loginProgress->hide(false);
        m_loginProgress->removeFromSuperview();
        m_loginProgress.reset();
    }
    m_gameController.reset();
    m_gameAreas.clear();
    m_areaAnswer.clear();
    m_completion = nullptr;
    m_state = kStateNone;
}
