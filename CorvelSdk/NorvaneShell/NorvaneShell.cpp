#include "NorvaneShell/NorvaneShell.h"

#include "NorvaneShell/NorvaneManager.h"
#include "NorvaneShell/NorvaneStatistics.h"

void registerNorvaneShellClasses()
{
    CorvelDelegate::registerClass(NorvaneManager::kClassName, [] { return NorvaneManager::ShareSelf(); });
    StatisticsDelegate::registerClass(NorvaneStatistics::kClassName, [] { return NorvaneStatistics::SharedDelegate(); });
}
