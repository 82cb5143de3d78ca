// Every request of the developer server's protocol: its path, its parameters and the common ones, and
// the check of the reply's status. Each call blocks until the reply is in; failures are raised as
// ServiceException (the server's code and message, or 0 "connect error") or PlatformException ("json
// error" for a reply that is not the JSON expected, or a request missing a value it must carry, before
// anything is sent). A request that the process's end stopped raises RequestEndedException, no failure.
// A new CVWebApi serves each call; it keeps no state.
#pragma once

#include "common/utils/CVLog.h"
#include "webApi/http/CVParameters.h"

#include <json/value.h>

#include <string>

struct PayInfo;

class CVWebApi
{
public:
    static constexpr int RETURN_STATUS_OK = 0;
    static constexpr int OTHER_EXCEPTION_CODE = 0;

    // Parameter keys.
    static const char *const ACCESS_TOKEN;
    static const char *const GAMECODE;
    static const char *const SITE;
    static const char *const CHANNEL;
    static const char *const RECEIPT;
    static const char *const ACCOUNTID;
    static const char *const ORDERNO;
    static const char *const SRCNO;
    static const char *const AREAID;
    static const char *const ROLEID;
    static const char *const ROLENAME;
    static const char *const LOGINSIGN;
    static const char *const USERID;
    static const char *const AUTH_VALUE;
    static const char *const AUTH_VALUE_TYPE;
    static const char *const PASSWD;
    static const char *const UNIQUE_KEY;
    static const char *const PRODUCTID;
    static const char *const PRODUCT_NAME;
    static const char *const PAY_DESC;
    static const char *const QUANTITY;
    static const char *const SYSTEM_VERSION;
    static const char *const GAME_VERSION;
    static const char *const APP_VERSION;
    static const char *const APP_ID;
    static const char *const APP_KEY;
    static const char *const NETWORK_TYPE;
    static const char *const PLATFORM;
    static const char *const MODEL;
    static const char *const MODE;
    static const char *const SDK_USERID;
    static const char *const SDK_USERNAME;
    static const char *const SDK_VERSION;
    // Reply keys.
    static const char *const RETURN_STATUS;
    static const char *const ERROR_CODE;
    static const char *const ERROR_MSG;
    // The value of "mode".
    static const char *const MODEVALUE;
    // The transport failure's message.
    static const char *const CONNECT_ERROR;

    // Paths.
    static const char *const HTTP_ACTIVE;
    static const char *const HTTP_CREATE_URL;
    static const char *const HTTP_LOGIN_URL;
    static const char *const HTTP_AUTOLOGIN_URL;
    static const char *const HTTP_LOGIN_ACCESSTOKEN;
    static const char *const HTTP_GET_ROLE;
    static const char *const HTTP_ANNOUNCE_URL;
    static const char *const HTTP_GAMEPRICES_URL;
    static const char *const HTTP_GET_CHARGE_FORPAY_URL;
    static const char *const HTTP_CHECKROLE_NAME_URL;
    static const char *const HTTP_SEND_CHARGE_URL;
    static const char *const HTTP_SHARE_SUCCESS_URL;

    // Sends (with the common parameters when asked) and answers the reply parsed and checked: the null
    // value for an empty or undecodable reply, otherwise the parsed value when its status is OK.
    Json::Value connect(const std::string &url, CVParameters &parameters, bool fillCommonInfo);
    // Sends and answers the decoded reply text (null when it does not decode); raises on transport
    // failure (ServiceException) or the process's end (RequestEndedException) only.
    CVText connectForStringResp(const std::string &url, CVParameters &parameters, bool fillCommonInfo);
    // Adds the common parameters from the common data and the session.
    CVParameters &fillCommonInfoForParameters(CVParameters &parameters);

    void active();
    Json::Value loginWithAuthValue(const std::string &authValue, const std::string &password);
    Json::Value registerWithAuthValue(const std::string &authValue, const std::string &password);
    Json::Value loginWithAccessToken(const std::string &accessToken, int authValueType);
    Json::Value autoLoginWithAuthValue(const std::string &authValue, int authValueType,
                                       const std::string &accessToken, const std::string &appId);
    Json::Value getRoleInfo();
    Json::Value getGamePrices();
    Json::Value getChargeOrderForPayInfo(const PayInfo &payInfo);
    void checkRoleName(const std::string &roleName);
    void shareSuccess();
    void chargeForPayInfo(const PayInfo &payInfo, const CVText &receipt);
    // Posts a stored order object with exactly its members (no common parameters) and answers the
    // checked reply (null for an empty one).
    Json::Value chargeForMissingOrder(const Json::Value &order);
    // Posts the session's role and user id to a path of the developer server and answers the reply
    // text unparsed. A path that does not start with "/" (which could point the request at another
    // host) is refused: logged, nothing sent, the empty text answered.
    CVText serverPipelineForURL(const std::string &path);

    // The reply check on its own: parses the decoded text and raises the server's failure. Null text or
    // an empty one gives the null value; a reply without "returnStatus" (or one that is not an object)
    // is a success.
    static Json::Value checkReply(const CVText &text);
    // The integer reading of a reply value, as the server's numbers and number texts read.
    static int intValueOf(const Json::Value &value);

private:
    // The server address followed by `path`.
    static std::string urlFor(const char *path);
    // connect() for the requests whose reply the caller reads: anything but a JSON object is "json
    // error", never a success without a reply.
    Json::Value connectForObject(const std::string &url, CVParameters &parameters);
    void addPayInfo(CVParameters &parameters, const PayInfo &payInfo);
};
