// The analytics hooks of the developer layer. Every hook does nothing here; the build's Info.plist
// names ("Statistics_Delegate") a subclass that forwards them to its analytics service. A name that
// no class registered gives a delegate on which every call does nothing.
#pragma once

#include "common/utils/CVClassRegistry.h"

#include <string>

class StatisticsDelegate
{
public:
    // The name this base class registers under.
    static const char *const kClassName;

    virtual ~StatisticsDelegate() = default;

    // The shared delegate of the class Info.plist names. Any thread.
    static StatisticsDelegate *GetNowDelegate();
    // This class's shared instance; each subclass has its own.
    static StatisticsDelegate *SharedDelegate();
    // Registers a subclass under its name (its shared instance answered by `shared`).
    static void registerClass(const std::string &name, CVClassRegistry<StatisticsDelegate>::SharedInstance shared);

    virtual void didFinishLaunchingWithOptions() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillTerminate() {}
    virtual void onEventActionID(const std::string &eventId) { (void)eventId; }
    virtual void setAccountId(const std::string &accountId) { (void)accountId; }
    virtual void setUserID(const std::string &userId) { (void)userId; }
    virtual void setServer(const std::string &server) { (void)server; }
    virtual void setRoleId(const std::string &roleId) { (void)roleId; }
    virtual void setRoleName(const std::string &roleName) { (void)roleName; }
    virtual void setLevel(int level) { (void)level; }
    virtual void onLogin(const std::string &account) { (void)account; }
    virtual void onRegister(const std::string &account) { (void)account; }
    virtual void chargeClicked() {}
    virtual void onUpgrade(int level) { (void)level; }
    virtual void onCharge(double amount, const std::string &productId, const std::string &productName,
                          const std::string &payId, const std::string &payName);
    virtual void onItemBuy(const std::string &commodityId, const std::string &commodityName, int commodityCount,
                           const std::string &goldId, const std::string &goldName, int goldCount);
    virtual void onItemUse(const std::string &commodityId, const std::string &commodityName, int commodityCount);
    // Replaces the common data's unique key (for subclasses whose service has its own device id).
    virtual void updateUniqueKey(const std::string &uniqueKey);

protected:
    StatisticsDelegate() = default;
};
