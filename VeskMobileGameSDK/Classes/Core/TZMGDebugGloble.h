// The publisher's server roots for test or production mode. Main thread; the shared instance is made
// once, safely against concurrent first calls.
#pragma once

#include "Common/VeskText.h"

class TZMGDebugGloble
{
public:
    // The four server roots of this build. They name no reachable host: a run that talks to the
    // publisher sets `baseUrl` and `baseOneCardUrl` to its stand-ins (tests to their loopback servers).
    static const char *const kTestGatewayUrl;
    static const char *const kTestBillingUrl;
    static const char *const kProductionGatewayUrl;
    static const char *const kProductionBillingUrl;

    static TZMGDebugGloble *sharedInstance();

    // YES: the test roots, ylDebug "01", isDebug YES. NO: the production roots, ylDebug "00", isDebug NO.
    void TZMGSetDebugMode(bool debug);

    // The root of every gateway request path; nil until a mode is chosen.
    vesk::Text baseUrl;
    // The root of the card-payment requests.
    vesk::Text baseOneCardUrl;
    // Sent as the "debug" header.
    bool isDebug = false;
    // The bank-card payment mode.
    vesk::Text ylDebug;
    // The customer-service hotline the top-up records' phone button calls (configuration of this build).
    std::string serviceHotline = kDefaultServiceHotline;
    static constexpr const char *kDefaultServiceHotline = "4000000000";
};
