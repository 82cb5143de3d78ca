#include "Business/Account/ViewControllers/WebScreenAddresses.h"

namespace vesk {

namespace {
const char *const kRegistrationPage = "http://reg.vesk.cn:8080/zc";
const char *const kErrorPage = "http://www.vesk.cn/";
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

void WebScreenAddresses::reset()
{
    registrationPage() = kRegistrationPage;
    errorPage() = kErrorPage;
}

} // namespace vesk
