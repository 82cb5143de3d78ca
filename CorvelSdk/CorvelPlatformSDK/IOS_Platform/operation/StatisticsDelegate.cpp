/*
 * Chooses which analytics delegate the rest of the layer talks to. GetNowDelegate registers the
 * known classes on its first call, reads the class name from Info.plist on each call and asks the
 * registry for that class's shared instance. A missing or unregistered name falls back to one
 * shared object without effects. The instances made here are created on first use and are not
 * deleted in this code, so callers hold plain pointers and own nothing.
 */
#include "operation/StatisticsDelegate.h"

#include "NorvaneShell/NorvaneShell.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/CVLog.h"
#include "platform/linux/CCInfoPlist.h"

const char *const StatisticsDelegate::kClassName = "StatisticsDelegate";

namespace {

// What callers get when Info.plist names no registered class: every call, the unique-key update
// included, does nothing.
class NoStatisticsDelegate : public StatisticsDelegate
{
public:
    void updateUniqueKey(const std::string &) override {}
};

struct BaseRegistration
{
    BaseRegistration()
    {
        CVClassRegistry<StatisticsDelegate>::registerClass(StatisticsDelegate::kClassName,
                                                           [] { return StatisticsDelegate::SharedDelegate(); });
        // The publisher SDK's adapter lives in this library; its classes are known by name too.
        registerNorvaneShellClasses();
    }
};

} // namespace

StatisticsDelegate *StatisticsDelegate::SharedDelegate()
{
    static StatisticsDelegate *instance = new StatisticsDelegate();
    return instance;
}

void StatisticsDelegate::registerClass(const std::string &name,
                                       CVClassRegistry<StatisticsDelegate>::SharedInstance shared)
{
    CVClassRegistry<StatisticsDelegate>::registerClass(name, std::move(shared));
}

StatisticsDelegate *StatisticsDelegate::GetNowDelegate()
{
    // As a function-local static this runs once, even when several threads arrive together, and it
    // is complete before the lookup below needs the registry.
    static BaseRegistration registration;
    const CVText name = tern2d::CCInfoPlist::stringForKey(CVClassKeys::kStatisticsDelegate);
    if (name) {
        if (StatisticsDelegate *delegate = CVClassRegistry<StatisticsDelegate>::sharedInstanceOf(*name))
            return delegate;
    }
    // The base instance cannot stand in here, because its updateUniqueKey still writes to the
    // common data.
    static NoStatisticsDelegate *none = new NoStatisticsDelegate();
    return none;
}

void StatisticsDelegate::onCharge(double, const std::string &, const std::string &, const std::string &,
                                  const std::string &)
{
}

void StatisticsDelegate::onItemBuy(const std::string &, const std::string &, int, const std::string &,
                                   const std::string &, int)
{
}

void StatisticsDelegate::onItemUse(const std::string &, const std::string &, int)
{
}

void StatisticsDelegate::updateUniqueKey(const std::string &uniqueKey)
{
    CVCommonData::sharedInstance()->setUniqueKey(uniqueKey);
}
