/*
 * Builds, posts and checks the requests to the developer server. A public call fills a parameter
 * set, gets its address from urlFor and usually goes through connect, which adds the common
 * parameters, posts, raises transport failures and then lets checkReply raise the server's own.
 * Calls whose answer the caller reads go through connectForObject, which also insists on a JSON
 * object. Device and player values are read from the shared CVCommonData and CVUserSession at the
 * moment of the call, so the session must hold the role or account before a call that requires it.
 */
#include "webApi/CVWebApi.h"

#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/JSONUtils.h"
#include "common/utils/RequestEndedException.h"
#include "common/utils/ServiceException.h"
#include "operation/PayInfo.h"
#include "webApi/http/CVHttpMethod.h"

#include <json/writer.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

// These texts are the names used on the wire, so changing one changes the protocol. They do not
// always match the constant: AREAID is sent as "area".
const char *const CVWebApi::ACCESS_TOKEN = "accessToken";
const char *const CVWebApi::GAMECODE = "gameCode";
const char *const CVWebApi::SITE = "site";
const char *const CVWebApi::CHANNEL = "channel";
const char *const CVWebApi::RECEIPT = "receipt";
const char *const CVWebApi::ACCOUNTID = "accountId";
const char *const CVWebApi::ORDERNO = "orderNO";
const char *const CVWebApi::SRCNO = "srcNO";
const char *const CVWebApi::AREAID = "area";
const char *const CVWebApi::ROLEID = "roleId";
const char *const CVWebApi::ROLENAME = "roleName";
const char *const CVWebApi::LOGINSIGN = "loginSign";
const char *const CVWebApi::USERID = "userId";
const char *const CVWebApi::AUTH_VALUE = "authValue";
const char *const CVWebApi::AUTH_VALUE_TYPE = "authValueType";
const char *const CVWebApi::PASSWD = "passwd";
const char *const CVWebApi::UNIQUE_KEY = "uniqueKey";
const char *const CVWebApi::PRODUCTID = "productId";
const char *const CVWebApi::PRODUCT_NAME = "productName";
const char *const CVWebApi::PAY_DESC = "payDesc";
const char *const CVWebApi::QUANTITY = "quantity";
const char *const CVWebApi::SYSTEM_VERSION = "systemVersion";
const char *const CVWebApi::GAME_VERSION = "gameVersion";
const char *const CVWebApi::APP_VERSION = "appVersion";
const char *const CVWebApi::APP_ID = "appId";
const char *const CVWebApi::APP_KEY = "appKey";
const char *const CVWebApi::NETWORK_TYPE = "networkType";
const char *const CVWebApi::PLATFORM = "platform";
const char *const CVWebApi::MODEL = "model";
const char *const CVWebApi::MODE = "mode";
const char *const CVWebApi::SDK_USERID = "sdkUserId";
const char *const CVWebApi::SDK_USERNAME = "sdkUsername";
const char *const CVWebApi::SDK_VERSION = "sdkVersion";
const char *const CVWebApi::RETURN_STATUS = "returnStatus";
const char *const CVWebApi::ERROR_CODE = "errorCode";
const char *const CVWebApi::ERROR_MSG = "errorMessage";
const char *const CVWebApi::MODEVALUE = "release";
const char *const CVWebApi::CONNECT_ERROR = "connect error";

const char *const CVWebApi::HTTP_ACTIVE = "/user/active";
const char *const CVWebApi::HTTP_CREATE_URL = "/user/create";
const char *const CVWebApi::HTTP_LOGIN_URL = "/user/login";
const char *const CVWebApi::HTTP_AUTOLOGIN_URL = "/user/autoLogin";
const char *const CVWebApi::HTTP_LOGIN_ACCESSTOKEN = "/user/tokenLogin";
const char *const CVWebApi::HTTP_GET_ROLE = "/game/get_role";
const char *const CVWebApi::HTTP_ANNOUNCE_URL = "/game/announce";
const char *const CVWebApi::HTTP_GAMEPRICES_URL = "/bill/gameprices";
const char *const CVWebApi::HTTP_GET_CHARGE_FORPAY_URL = "/order/get_charge_forpay";
const char *const CVWebApi::HTTP_CHECKROLE_NAME_URL = "/game/check_role_name";
const char *const CVWebApi::HTTP_SEND_CHARGE_URL = "/bill/charge";
const char *const CVWebApi::HTTP_SHARE_SUCCESS_URL = "/game/share";

namespace {

// Being noreturn lets setRequired and urlFor use the value straight after their null test.
[[noreturn]] void missingValue(const std::string &key)
{
    // The key only: the value may be a token.
    throw PlatformException(PlatformException::kInvalidArgument, "attempt to insert a null value for key " + key);
}

// Only null is refused; an empty text is a value and is sent as such.
void setRequired(CVParameters &parameters, const std::string &key, const CVText &value)
{
    if (!value)
        missingValue(key);
    parameters.set(key, *value);
}

// Limits instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would give an
// unrelated number.
int clampToInt(long long value)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// A text's integer as the platform reads it: leading blanks, a sign, then digits; 0 when none.
int intOfText(const std::string &text)
{
    const char *begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r')
        ++begin;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise spoil the test below.
    errno = 0;
    char *end = nullptr;
    const long long value = std::strtoll(begin, &end, 10);
    // No digits were consumed. Trailing text is no obstacle, though: "12abc" reads as 12 and "1.9"
    // as 1.
    if (end == begin)
        return 0;
    if (errno == ERANGE)
        return value < 0 ? INT_MIN : INT_MAX;
    return clampToInt(value);
}

// A stored order member as a form value.
std::string formValueOf(const Json::Value &value)
{
    // A string must go out bare; the JSON writer at the end would put quotes around it. Numbers,
    // lists and objects do take that way and become JSON text.
    if (value.isString())
        return value.asString();
    if (value.isBool())
        return value.asBool() ? "1" : "0";
    if (value.isNull())
        return std::string();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

} // namespace

// Reads a number whichever way the server wrote it, so 7, 7.0, "7" and " 7" all give 7. Values
// outside the int range stop at its ends.
int CVWebApi::intValueOf(const Json::Value &value)
{
    switch (value.type()) {
    case Json::intValue:
        return clampToInt(value.asLargestInt());
    case Json::uintValue:
        // Compared as unsigned first, since a value above the signed 64-bit range would not
        // survive the conversion clampToInt needs.
        return value.asLargestUInt() > static_cast<Json::LargestUInt>(INT_MAX) ? INT_MAX : static_cast<int>(value.asLargestUInt());
    case Json::realValue: {
        const double real = value.asDouble();
        // Converting NaN to an integer is undefined, and min and max do not reliably filter it
        // out.
        if (std::isnan(real))
            return 0;
        // The bounds lie just inside the 64-bit range, which keeps the cast defined. For example
        // -2.7 gives -2, while 1e30 is cut to 9.2e18 and then to INT_MAX.
        return clampToInt(static_cast<long long>(std::max(-9.2e18, std::min(9.2e18, std::trunc(real)))));
    }
    case Json::stringValue:
        return intOfText(value.asString());
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    // Null, lists and objects all read as 0, the same number as RETURN_STATUS_OK; checkReply
    // therefore sorts out lists and objects before it asks.
    default:
        return 0;
    }
}

Json::Value CVWebApi::checkReply(const CVText &text)
{
    if (!text || text->empty())
        return Json::Value();
    Json::Value reply = JSONUtils::buildWithString(text);
    // isObject has to come first, because jsoncpp's isMember fails on a list or a plain value.
    if (!reply.isObject() || !reply.isMember(RETURN_STATUS))
        return reply;
    // A status of 0, "0" or null passes; 5 or "5" raises.
    const Json::Value &status = reply[RETURN_STATUS];
    // A status that is a list or an object is no number of success.
    const bool ok = (status.isNull() || status.isNumeric() || status.isString())
                        ? intValueOf(status) == RETURN_STATUS_OK
                        : false;
    if (ok)
        return reply;
    // A missing message reads as null and leaves the text empty; a list or object is passed on as
    // JSON text.
    const Json::Value &message = reply[ERROR_MSG];
    std::string text_;
    if (message.isString())
        text_ = message.asString();
    else if (!message.isNull())
        text_ = formValueOf(message);
    // A missing error code gives 0, which is also OTHER_EXCEPTION_CODE, so the code alone does not
    // tell a server failure from a transport failure.
    throw ServiceException(intValueOf(reply[ERROR_CODE]), text_);
}

// Works on the caller's own set and returns the same one. The first null among the required values
// raises, which leaves the set partly filled but happens before the post.
CVParameters &CVWebApi::fillCommonInfoForParameters(CVParameters &parameters)
{
    CVCommonData *data = CVCommonData::sharedInstance();
    CVUserSession *session = CVUserSession::sharedInstance();
    setRequired(parameters, GAMECODE, data->gameCode());
    setRequired(parameters, SITE, data->site());
    setRequired(parameters, CHANNEL, data->channel());
    setRequired(parameters, APP_VERSION, data->appVersion());
    setRequired(parameters, GAME_VERSION, data->gameVersion());
    parameters.set(MODE, MODEVALUE);
    setRequired(parameters, UNIQUE_KEY, data->uniqueKey());
    setRequired(parameters, PLATFORM, data->platform());
    setRequired(parameters, MODEL, data->model());
    setRequired(parameters, SYSTEM_VERSION, data->systemVersion());
    setRequired(parameters, NETWORK_TYPE, data->networkType());
    setRequired(parameters, APP_KEY, data->appKey());
    setRequired(parameters, SDK_VERSION, data->sdkVersion());
    // A token the caller has already put in wins, as loginWithAccessToken and
    // autoLoginWithAuthValue need. Without one the session's is sent, and a session that has none
    // sends an empty text instead of raising.
    if (!parameters.has(ACCESS_TOKEN))
        parameters.set(ACCESS_TOKEN, session->accessToken().value_or(std::string()));
    parameters.set(AREAID, std::to_string(session->areaId()));
    return parameters;
}

CVText CVWebApi::connectForStringResp(const std::string &url, CVParameters &parameters, bool fillCommonInfo)
{
    if (fillCommonInfo)
        fillCommonInfoForParameters(parameters);
    CVHttpMethod method;
    method.syncPOST(url, parameters);
    // Asked before error(), so a request stopped by the process's end is not reported as "connect
    // error", whatever error() says.
    if (method.endedByClose())
        throw RequestEndedException();
    if (method.error())
        throw ServiceException(OTHER_EXCEPTION_CODE, CONNECT_ERROR);
    return method.responseString();
}

Json::Value CVWebApi::connect(const std::string &url, CVParameters &parameters, bool fillCommonInfo)
{
    return checkReply(connectForStringResp(url, parameters, fillCommonInfo));
}

Json::Value CVWebApi::connectForObject(const std::string &url, CVParameters &parameters)
{
    Json::Value reply = connect(url, parameters, true);
    // connect gives the null value for an empty reply and calls that no failure; here it is
    // stopped, so callers can read members without testing the type.
    if (!reply.isObject())
        throw PlatformException(PlatformException::kJsonError, PlatformException::kJsonError);
    return reply;
}

// Nothing is put between host and path: the path constants bring their own leading slash.
std::string CVWebApi::urlFor(const char *path)
{
    const CVText host = CVCommonData::sharedInstance()->host();
    if (!host)
        missingValue("host");
    return *host + path;
}

void CVWebApi::active()
{
    CVParameters parameters;
    // The reply is dropped: returning without an exception is the success, and an empty reply
    // counts as one. checkRoleName, shareSuccess and chargeForPayInfo work the same way.
    connect(urlFor(HTTP_ACTIVE), parameters, true);
}

Json::Value CVWebApi::loginWithAuthValue(const std::string &authValue, const std::string &password)
{
    CVParameters parameters{{AUTH_VALUE, authValue}, {PASSWD, password}};
    return connectForObject(urlFor(HTTP_LOGIN_URL), parameters);
}

// Sends the same two parameters as loginWithAuthValue; only the path decides between creating an
// account and logging in.
Json::Value CVWebApi::registerWithAuthValue(const std::string &authValue, const std::string &password)
{
    CVParameters parameters{{AUTH_VALUE, authValue}, {PASSWD, password}};
    return connectForObject(urlFor(HTTP_CREATE_URL), parameters);
}

Json::Value CVWebApi::loginWithAccessToken(const std::string &accessToken, int authValueType)
{
    CVParameters parameters{{AUTH_VALUE_TYPE, std::to_string(authValueType)}, {ACCESS_TOKEN, accessToken}};
    return connectForObject(urlFor(HTTP_LOGIN_ACCESSTOKEN), parameters);
}

Json::Value CVWebApi::autoLoginWithAuthValue(const std::string &authValue, int authValueType,
                                             const std::string &accessToken, const std::string &appId)
{
    CVParameters parameters{{AUTH_VALUE, authValue},
                            {AUTH_VALUE_TYPE, std::to_string(authValueType)},
                            {ACCESS_TOKEN, accessToken},
                            {APP_ID, appId}};
    return connectForObject(urlFor(HTTP_AUTOLOGIN_URL), parameters);
}

Json::Value CVWebApi::getRoleInfo()
{
    CVParameters parameters;
    return connectForObject(urlFor(HTTP_GET_ROLE), parameters);
}

Json::Value CVWebApi::getGamePrices()
{
    CVParameters parameters;
    return connectForObject(urlFor(HTTP_GAMEPRICES_URL), parameters);
}

// Shared by the order request and the charge, so both describe a purchase with the same fields.
void CVWebApi::addPayInfo(CVParameters &parameters, const PayInfo &payInfo)
{
    parameters.set(PRODUCTID, payInfo.productId);
    parameters.set(PRODUCT_NAME, payInfo.productName);
    parameters.set(PAY_DESC, payInfo.payDesc);
    parameters.set(SRCNO, payInfo.srcNO);
    // The account comes from the session, not from the PayInfo, so a purchase without an authValue
    // in the session raises here.
    setRequired(parameters, ACCOUNTID, CVUserSession::sharedInstance()->authValue());
    // At least one is sent: a quantity of 0 or -3 becomes "1", while 5 stays "5".
    parameters.set(QUANTITY, std::to_string(std::max(payInfo.quantity, 1)));
}

Json::Value CVWebApi::getChargeOrderForPayInfo(const PayInfo &payInfo)
{
    CVParameters parameters;
    addPayInfo(parameters, payInfo);
    return connectForObject(urlFor(HTTP_GET_CHARGE_FORPAY_URL), parameters);
}

void CVWebApi::checkRoleName(const std::string &roleName)
{
    CVParameters parameters;
    // Without a role in the session this raises and nothing is sent.
    setRequired(parameters, ROLEID, CVUserSession::sharedInstance()->roleId());
    parameters.set(ROLENAME, roleName);
    connect(urlFor(HTTP_CHECKROLE_NAME_URL), parameters, true);
}

void CVWebApi::shareSuccess()
{
    CVParameters parameters;
    setRequired(parameters, ROLEID, CVUserSession::sharedInstance()->roleId());
    connect(urlFor(HTTP_SHARE_SUCCESS_URL), parameters, true);
}

void CVWebApi::chargeForPayInfo(const PayInfo &payInfo, const CVText &receipt)
{
    CVParameters parameters;
    addPayInfo(parameters, payInfo);
    parameters.set(ORDERNO, payInfo.orderNO);
    // A null receipt leaves the key out altogether, while an empty one is still sent under it.
    if (receipt)
        parameters.set(RECEIPT, *receipt);
    connect(urlFor(HTTP_SEND_CHARGE_URL), parameters, true);
}

Json::Value CVWebApi::chargeForMissingOrder(const Json::Value &order)
{
    CVParameters parameters;
    // Member names can be asked of an object only; each member becomes one form value through
    // formValueOf.
    if (order.isObject()) {
        for (const std::string &key : order.getMemberNames())
            parameters.set(key, formValueOf(order[key]));
    }
    // The false keeps the present session's and device's values out, so an order stored earlier is
    // not mixed with those of whoever is logged in now.
    return connect(urlFor(HTTP_SEND_CHARGE_URL), parameters, false);
}

CVText CVWebApi::serverPipelineForURL(const std::string &path)
{
    if (path.empty() || path[0] != '/') {
        CVLog("serverPipelineForURL: refused a path that does not start with \"/\"");
        return std::string();
    }
    CVUserSession *session = CVUserSession::sharedInstance();
    CVParameters parameters;
    // Both ids are required, so a session lacking either raises before the post.
    setRequired(parameters, ROLEID, session->roleId());
    setRequired(parameters, USERID, session->userId());
    const CVText host = CVCommonData::sharedInstance()->host();
    if (!host)
        missingValue("host");
    // This skips checkReply: a reply whose returnStatus reports a failure comes back as ordinary
    // text, and the caller has to look at it. Transport failures still raise.
    return connectForStringResp(*host + path, parameters, true);
}
