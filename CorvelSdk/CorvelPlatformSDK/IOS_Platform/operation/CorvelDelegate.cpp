#include "operation/CorvelDelegate.h"

#include "common/utils/CVLog.h"
#include "platform/linux/CCInfoPlist.h"

const char *const CorvelDelegate::kClassName = "CorvelDelegate";

CorvelDelegate *_CorvelDelegate = nullptr;

namespace {

class BaseDelegate : public CorvelDelegate
{
};

} // namespace

CorvelDelegate *CorvelDelegate::ShareSelf()
{
    static CorvelDelegate *instance = new BaseDelegate();
    return instance;
}

void CorvelDelegate::registerClass(const std::string &name, CVClassRegistry<CorvelDelegate>::SharedInstance shared)
{
    CVClassRegistry<CorvelDelegate>::registerClass(name, std::move(shared));
}

CorvelDelegate *CorvelDelegate::GetNowDelegate()
{
    const CVText name = tern2d::CCInfoPlist::stringForKey(CVClassKeys::kPlatformType);
    if (name) {
        if (CorvelDelegate *delegate = CVClassRegistry<CorvelDelegate>::sharedInstanceOf(*name))
            return delegate;
    }
    return ShareSelf();
}

void CorvelDelegate::initConnection()
{
    login();
}

void CorvelDelegate::login()
{
    CVLog("warning: CorvelDelegate::login (the own-account login) is not built yet; no login starts");
}

bool CorvelDelegate::openURL(const std::string &, const std::string &, const std::string &)
{
    CVLog("warning: CorvelDelegate::openURL (the payment delegate's hand-over) is not built yet");
    return true;
}
