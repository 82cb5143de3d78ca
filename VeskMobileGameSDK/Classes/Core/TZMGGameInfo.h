// The hub between the host application and the SDK: the host's identity values, read from its data
// source on every call; the publisher session of the last login, kept in memory and in the user
// defaults; the role and group of the current payment; the orientation list of SDK screens; the payment
// flow marker; and the four host delegates, held weakly. Main thread.
#pragma once

#include "Common/VeskText.h"
#include "OuterInterface/TZMGHostProtocols.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The SDK's version text: the "clientVersion" header, the record's "sdkversion", the start-up header.
class TZMGBaseModel;

extern const char *const kTZMGSDKVersion; // "1.08.015"

class TZMGGameInfo
{
public:
    // The values one login gives, written together (see setLoginSession). An unset field is left as it is.
    struct LoginSession
    {
        std::optional<vesk::Text> token;
        std::optional<vesk::Text> uid;
        std::optional<int> loginType;
        std::optional<vesk::Text> userAccount;
    };

    // The process's instance, made on the first call (safe against concurrent first calls).
    static TZMGGameInfo *sharedInstance();
    // A separate instance over the same user defaults: tests use one to see what a restart sees.
    TZMGGameInfo() = default;
    TZMGGameInfo(const TZMGGameInfo &) = delete;
    TZMGGameInfo &operator=(const TZMGGameInfo &) = delete;

    // Forwarded to the data source on every read; nil without a data source.
    vesk::Text appKey() const;
    vesk::Text appSecret() const;
    vesk::Text channelID() const;
    vesk::Text userID() const;
    vesk::Text orderPushInfo() const;
    vesk::Text appIDForQQ() const;
    // Kept in memory only and read by nothing: userID always answers the data source's value.
    void setUserID(const vesk::Text &value) { m_userIDSet = value; }

    // The device's system name.
    std::string system() const;
    // QQ sign-in is on when the data source gives a QQ app id that is not empty.
    bool isQQOn() const;
    // Weibo sign-in is on when the data source gives both a Weibo app key and a redirect URI, neither empty.
    bool isSinaWeiboOn() const;

    // The session. A getter whose held value is nil (uid, token, userAccount) or 0 (loginType) reads the
    // user default of the same name first; a setter holds the value and writes it at once (nil removes
    // it). Setters answer false when the defaults could not be written (the value is held all the same).
    vesk::Text uid();
    bool setUid(const vesk::Text &value);
    vesk::Text token();
    bool setToken(const vesk::Text &value);
    // 0 the publisher's own account, 1 QQ, 2 Sina Weibo, 3 and above channel logins.
    int loginType();
    bool setLoginType(int value);
    // Falls back to the host's current userID when nothing (or "") is stored: held, not written.
    vesk::Text userAccount();
    bool setUserAccount(const vesk::Text &value);
    // Holds and writes the values of one login in one atomic write of the user defaults, so a crash
    // leaves either the old session or the new one on disk, never a mix. Every login path uses this.
    bool setLoginSession(const LoginSession &session);

    // Plain values, memory only.
    vesk::Text roleID;
    vesk::Text groupID;
    // Decimal texts of the interface orientations SDK screens may take.
    std::vector<std::string> interfaceArr;
    // "nomalpay" while the store's own payment runs, else "" or nil.
    vesk::Text singelPayFlag;
    // The goods information of the payment in progress, held for the store; the SDK itself neither sets
    // nor reads it.
    std::shared_ptr<TZMGBaseModel> payGoodInfoModel;

    // The host delegates, held weakly.
    void setDatasource(const std::weak_ptr<TZMGGameInfoDataSource> &value) { m_datasource = value; }
    std::shared_ptr<TZMGGameInfoDataSource> datasource() const { return m_datasource.lock(); }
    void setDelegate(const std::weak_ptr<TZMGUserAccountDelegate> &value) { m_delegate = value; }
    std::shared_ptr<TZMGUserAccountDelegate> delegate() const { return m_delegate.lock(); }
    void setPaymentDelegate(const std::weak_ptr<TZMGPaymentDelegate> &value) { m_paymentDelegate = value; }
    std::shared_ptr<TZMGPaymentDelegate> paymentDelegate() const { return m_paymentDelegate.lock(); }
    void setReqPaymentGoodsListDelegate(const std::weak_ptr<TZMGReqPaymentGoodsListDelegate> &value)
    {
        m_reqPaymentGoodsListDelegate = value;
    }
    std::shared_ptr<TZMGReqPaymentGoodsListDelegate> reqPaymentGoodsListDelegate() const
    {
        return m_reqPaymentGoodsListDelegate.lock();
    }

    // The user-default keys of the session.
    static const char *const kUidKey;
    static const char *const kTokenKey;
    static const char *const kLoginTypeKey;
    static const char *const kUserAccountKey;

private:
    template <typename Read> vesk::Text forward(Read read) const;

    vesk::Text m_uid;
    vesk::Text m_token;
    int m_loginType = 0;
    vesk::Text m_userAccount;
    vesk::Text m_userIDSet;
    std::weak_ptr<TZMGGameInfoDataSource> m_datasource;
    std::weak_ptr<TZMGUserAccountDelegate> m_delegate;
    std::weak_ptr<TZMGPaymentDelegate> m_paymentDelegate;
    std::weak_ptr<TZMGReqPaymentGoodsListDelegate> m_reqPaymentGoodsListDelegate;
};
