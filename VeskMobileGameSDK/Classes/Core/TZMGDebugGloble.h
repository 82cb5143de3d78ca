// The publisher's server roots for test or production mode. Main thread; the shared instance is made
// once, safely against concurrent first calls.
#pragma once

#include "Common/VeskText.h"

#include <array>
#include <optional>
#include <string>

class TZMGDebugGloble
{
public:
    // The four server roots of this build when nothing configures them. They name no reachable host:
    // a run that talks to the publisher configures its roots (configureRoots), tests set `baseUrl` and
    // `baseOneCardUrl` to their loopback servers.
    static const char *const kTestGatewayUrl;
    static const char *const kTestBillingUrl;
    static const char *const kProductionGatewayUrl;
    static const char *const kProductionBillingUrl;

    // The four roots, in the order of `Roots` below.
    enum Root
    {
        TestGateway,
        TestBilling,
        ProductionGateway,
        ProductionBilling,
    };
    static constexpr int kRootCount = 4;
    using Roots = std::array<std::string, kRootCount>;

    // Where a run configures a root: the Info.plist key, the command-line option and the environment
    // variable that stand for it, and its default.
    struct RootSetting
    {
        const char *plistKey;
        const char *option;
        const char *environment;
        const char *defaultUrl;
    };
    static const std::array<RootSetting, kRootCount> kRootSettings;

    static TZMGDebugGloble *sharedInstance();
    // The defaults as roots, no mode chosen (tests keep a copy of the shared instance this way).
    TZMGDebugGloble();

    // A server root in its one form "http://host[:port]/": an http (or https) URL with a host, an
    // optional port of 1 to 65535 and no path beyond "/", no query, fragment or user part. Nothing for
    // anything else, with the reason in `why`.
    static std::optional<std::string> serverRoot(const std::string &url, std::string *why = nullptr);
    // serverRoot of the value a setting gives. For a value that is no server root: nothing, and `error`
    // says that the setting must be one, the value and why. The one wording of that refusal, wherever a
    // root is read (the command line, the environment, Info.plist).
    static std::optional<std::string> settingRoot(const std::string &setting, const std::string &value,
                                                  std::string *error);
    // A root's setting for the run as that refusal names it: "--publisher-gateway (or
    // VANTOR_PUBLISHER_GATEWAY)".
    static std::string runSetting(Root root);

    // Takes this run's roots: each root's Info.plist key over its default, a non-empty `overrides`
    // entry (the command line or the environment) over both. When a value is not a server root nothing
    // changes and `error` names the setting, the value and the reason. A mode chosen before is applied
    // again with the new roots.
    bool configureRoots(const Roots &overrides, std::string *error);
    // The roots in force (the defaults until configureRoots succeeds).
    const Roots &roots() const { return m_roots; }
    // Back to the defaults; the mode's values are left as they are.
    void resetRoots();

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

private:
    Roots m_roots;
};
