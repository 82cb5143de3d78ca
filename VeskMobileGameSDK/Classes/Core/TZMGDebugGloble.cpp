#include "Core/TZMGDebugGloble.h"

const char *const TZMGDebugGloble::kTestGatewayUrl = "http://gateway-test.vesk.invalid/";
const char *const TZMGDebugGloble::kTestBillingUrl = "http://billing-test.vesk.invalid/";
const char *const TZMGDebugGloble::kProductionGatewayUrl = "http://gateway.vesk.invalid/";
const char *const TZMGDebugGloble::kProductionBillingUrl = "http://billing.vesk.invalid/";

TZMGDebugGloble *TZMGDebugGloble::sharedInstance()
{
    static TZMGDebugGloble instance;
    return &instance;
}

void TZMGDebugGloble::TZMGSetDebugMode(bool debug)
{
    baseUrl = debug ? kTestGatewayUrl : kProductionGatewayUrl;
    baseOneCardUrl = debug ? kTestBillingUrl : kProductionBillingUrl;
    ylDebug = debug ? "01" : "00";
    isDebug = debug;
}
