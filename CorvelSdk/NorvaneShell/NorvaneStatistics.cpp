/*
 * Passes the developer layer's analytics hooks to Tzlib, nearly all of them unchanged. Launch
 * starts Tzlib and takes its device id; login and registration first store the user id under the
 * key that NorvaneManager::userID() reads.
 */
#include "NorvaneShell/NorvaneStatistics.h"

#include "NorvaneShell/NorvaneManager.h"

#include "Common/TZMGUserDefaultConfig.h"
#include "Tzlib/Tzlib.h"
#include "common/utils/CVLog.h"
#include "platform/linux/CCInfoPlist.h"

namespace {

// A failed write is only logged, so the login or registration is still reported.
void keepUserId(const std::string &userId)
{
    if (!TZMGUserDefaultConfig::setKey(NorvaneManager::kUserIdKey, userId))
        CVLog("NorvaneStatistics: the user id could not be written");
}

} // namespace

StatisticsDelegate *NorvaneStatistics::SharedDelegate()
{
    // The instance is never deleted, so the pointer handed out stays valid until the process ends.
    static NorvaneStatistics *instance = new NorvaneStatistics();
    return instance;
}

void NorvaneStatistics::didFinishLaunchingWithOptions()
{
    Tzlib::onStart(tern2d::CCInfoPlist::stringForKey("TZAppKey"),
                   tern2d::CCInfoPlist::stringForKeyInDictionary("GameSet", "channel"));
    // Asked for after onStart(), so the analytics is already started when it supplies the id.
    updateUniqueKey(Tzlib::TZDeviceID());
}

void NorvaneStatistics::onEventActionID(const std::string &eventId)
{
    Tzlib::onEventActionID(eventId);
}

void NorvaneStatistics::setAccountId(const std::string &accountId)
{
    Tzlib::setAccountId(accountId);
}

// Unlike onLogin() and onRegister(), this leaves the id in the user defaults as it was.
void NorvaneStatistics::setUserID(const std::string &userId)
{
    Tzlib::setUserID(userId);
}

void NorvaneStatistics::setServer(const std::string &server)
{
    Tzlib::setServer(server);
}

void NorvaneStatistics::setRoleId(const std::string &roleId)
{
    Tzlib::setRoleId(roleId);
}

void NorvaneStatistics::setRoleName(const std::string &roleName)
{
    Tzlib::setRoleName(roleName);
}

void NorvaneStatistics::setLevel(int level)
{
    Tzlib::setLevel(level);
}

void NorvaneStatistics::onLogin(const std::string &userId)
{
    keepUserId(userId);
    // The id is set before the event, so Tzlib already has the player when the login is reported.
    Tzlib::setUserID(userId);
    Tzlib::onLogin();
}

void NorvaneStatistics::onRegister(const std::string &userId)
{
    keepUserId(userId);
    Tzlib::setUserID(userId);
    Tzlib::onRegister();
}

void NorvaneStatistics::chargeClicked()
{
    Tzlib::chargeClick();
}
