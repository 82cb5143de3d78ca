#include "Business/Account/ViewControllers/WebScreenAddresses.h"

namespace vesk {

namespace {
const char *const kRegistrationPage = "http://reg.vesk.cn:8080/zc";
const char *const kErrorPage = "http://www.vesk.cn/";
const char *const kMemberSite = "http://member.vesk.cn/";
} // namespace

std::string &WebScreenAddresses::registrationPage()
{
    static std::string address = kRegistrationPage;
    return address;
}

std::string &WebScreenAddresses::errorPage()
{
    static std::string address = kErrorPage;
    return address;
}

std::string &WebScreenAddresses::memberSite()
{
    static std::string address = kMemberSite;
    return address;
}

void WebScreenAddresses::reset()
{
    registrationPage() = kRegistrationPage;
    errorPage() = kErrorPage;
    memberSite() = kMemberSite;
}

} // namespace vesk
