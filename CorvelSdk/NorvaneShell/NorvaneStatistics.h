// The developer layer's analytics delegate for the publisher SDK: every hook goes on to the publisher
// analytics; a login or registration also keeps the player's user id in the user defaults, where the
// SDK reads it. Registered as "NorvaneStatistics".
#pragma once

#include "operation/StatisticsDelegate.h"

class NorvaneStatistics : public StatisticsDelegate
{
public:
    static constexpr const char *kClassName = "NorvaneStatistics";

    static StatisticsDelegate *SharedDelegate();

    // Starts the analytics with Info.plist's "TZAppKey" and "GameSet" "channel", and takes its device
    // id as the layer's unique key.
    void didFinishLaunchingWithOptions() override;
    void onEventActionID(const std::string &eventId) override;
    void setAccountId(const std::string &accountId) override;
    void setUserID(const std::string &userId) override;
    void setServer(const std::string &server) override;
    void setRoleId(const std::string &roleId) override;
    void setRoleName(const std::string &roleName) override;
    void setLevel(int level) override;
    void onLogin(const std::string &userId) override;
    void onRegister(const std::string &userId) override;
    void chargeClicked() override;
    void onCharge(double, const std::string &, const std::string &, const std::string &,
                  const std::string &) override
    {
    }

private:
    NorvaneStatistics() = default;
};
