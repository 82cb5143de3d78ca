/*
 * Makes the adapter classes and three SDK operations reachable by name, the first for the
 * developer layer, the second for the game's scripts.
 */
#include "NorvaneShell/NorvaneShell.h"

#include "NorvaneShell/NorvaneManager.h"
#include "NorvaneShell/NorvaneStatistics.h"
#include "OuterInterface/TZMGSDK.h"

#include "tern2d_support/platform/linux/CCNativeClassRegistry.h"

void registerNorvaneShellClasses()
{
    // The lambda defers ShareSelf(), so registering a class does not itself create its instance.
    CorvelDelegate::registerClass(NorvaneManager::kClassName, [] { return NorvaneManager::ShareSelf(); });
    StatisticsDelegate::registerClass(NorvaneStatistics::kClassName, [] { return NorvaneStatistics::SharedDelegate(); });
}

void registerNorvaneScriptMethods()
{
    using tern2d::CCNativeValue;
    tern2d::CCNativeClassRegistry *registry = tern2d::CCNativeClassRegistry::sharedRegistry();
    // Handlers share one signature: they ignore the argument dictionary, and those marked "v"
    // return an empty value because they have no result.
    registry->registerMethod("TZMGSDK", "showCallCenter", "v", [](const CCNativeValue::Dictionary *) {
        TZMGSDK::showCallCenter();
        return CCNativeValue();
    });
    registry->registerMethod("TZMGSDK", "showRechargeRecord", "v", [](const CCNativeValue::Dictionary *) {
        TZMGSDK::showRechargeRecord();
        return CCNativeValue();
    });
    registry->registerMethod("TZMGSDK", "SDKVersion", "@", [](const CCNativeValue::Dictionary *) {
        return CCNativeValue::string(TZMGSDK::SDKVersion());
    });
}
