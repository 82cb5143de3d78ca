// The publisher's web pages as the SDK's web screens load them, served by the gateway stand-in from its
// own root (where the client's web-pages setting points them), styled by the pages folder's "site.css":
//  - "/": the portal's home, the page of the bare error screen, with links to the registration page and
//    to the user agreement;
//  - "/zc": the H5 registration page, a form (a name, the password, the password again) that posts to
//    "/zc" and registers the account with the gateway's accounts under the rules of the registration
//    requests, so that it signs in at once. As it is sent the form visits "ios://startRegister" (the
//    SDK's loading indicator); the page after a registration visits "ios://registerSuccess" (which hides
//    it); a refused registration shows the form again with the reason, and visits
//    "ios://registerError?errorCode=". The page's links are the SDK's actions: the phone and the mail
//    registration ("ios://gotoTelRegist?url=", "ios://gotoMailRegist?url=": the same form, "?kind=tel"
//    or "?kind=mail", asking for a mobile number or a mail address as the name) and the agreement
//    ("ios://gotoVeskProtocol?url=");
//  - "/member/inc/useragreement.html": the member site's user agreement ("useragreement.html" of the
//    pages folder), longer than three screens of a phone;
//  - the web cashier's completion and cancel addresses: what came of the order's payment.
// Any thread.
#pragma once

#include "GatewayAccounts.h"
#include "GatewayOrderBook.h"

#include <string>

namespace publishergateway {

class PublisherGateway;
struct GatewayReply;
struct GatewayRequest;

// Where the web cashier's completion and cancel addresses lead on the gateway.
constexpr const char *kCompletionPath = "/service/sdkZarPayCallBacklist";
constexpr const char *kCancelPath = "/pay/cancel";

class PublisherSite
{
public:
    static constexpr const char *kRegistrationPath = "/zc";
    static constexpr const char *kAgreementPath = "/member/inc/useragreement.html";

    // Installs the routes on `gateway`; the three must outlive the site's use.
    PublisherSite(PublisherGateway &gateway, GatewayAccounts &accounts, const GatewayOrderBook &book);
    PublisherSite(const PublisherSite &) = delete;
    PublisherSite &operator=(const PublisherSite &) = delete;

private:
    GatewayReply home() const;
    GatewayReply registrationForm(const GatewayRequest &request) const;
    GatewayReply registration(const GatewayRequest &request);
    GatewayReply agreement() const;
    GatewayReply paymentResult(const GatewayRequest &request) const;
    GatewayReply cancelled() const;

    // The registration page of `kind` ("tel", "mail", anything else by name): the form with `name` in it
    // and, when `refusal` has a code, the reason it was refused.
    GatewayReply formPage(const std::string &kind, const std::string &name,
                          const GatewayAccounts::Refusal &refusal) const;
    GatewayReply page(int status, const std::string &title, const std::string &body) const;

    PublisherGateway &m_gateway;
    GatewayAccounts &m_accounts;
    const GatewayOrderBook &m_book;
};

} // namespace publishergateway
