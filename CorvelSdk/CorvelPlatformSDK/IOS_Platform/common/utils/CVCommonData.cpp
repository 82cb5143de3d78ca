/*
 * Gathers the application, device and network facts and hands them out as copies made under a
 * lock. Apart from the login flag, the values are null until initData has run, which reads its
 * sources and then fills the record under m_mutex. The server override lives outside the record
 * under its own mutex and takes effect only when initData next runs. Running initData again also
 * replaces whatever the setters stored before.
 */
#include "common/utils/CVCommonData.h"

#include "common/utils/CVCommonUtils.h"
#include "common/utils/NetUtils.h"
#include "device/DeviceIdentifier.h"
#include "device/DeviceProfile.h"
#include "net/OutsideService.h"
#include "platform/linux/CCInfoPlist.h"

#include <cstdlib>

using tern2d::CCInfoPlist;

const char *const CVCommonData::kHostKey = "Platform_Host";
const char *const CVCommonData::kPortKey = "Platform_Port";
const char *const CVCommonData::kModeValue = "release";

CVCommonData *CVCommonData::sharedInstance()
{
    static CVCommonData *instance = new CVCommonData();
    return instance;
}

namespace {

// The unique key by the system's major version: old systems gave the Wi-Fi MAC address, 6.x the MAC
// or else the vendor identifier, 7 and later only the vendor identifier.
CVText uniqueKeyForSystem(const std::string &systemVersion)
{
    // atoi stops at the first non-digit, so "6.1.3" gives 6 and "10.2" gives 10, compared as
    // numbers. A text without leading digits gives 0 and takes the MAC address branch.
    const int major = std::atoi(systemVersion.c_str());
    if (major < 6)
        return NetUtils::getMacAddress();
    if (major < 7) {
        // A null or empty MAC address falls through to the device identifier here, whereas below
        // version 6 it is returned as it is.
        CVText mac = NetUtils::getMacAddress();
        if (mac && !mac->empty())
            return mac;
    }
    return host::DeviceIdentifier::value();
}

// "%@" of a missing value prints "(null)".
std::string formatted(const CVText &text)
{
    return text ? *text : std::string("(null)");
}

} // namespace

namespace {

// Made on first use, so the order in which static objects are initialised does not matter. Hold
// this mutex whenever the reference from serverOverride is read or written.
std::mutex &overrideMutex()
{
    static std::mutex mutex;
    return mutex;
}

CVText &serverOverride()
{
    static CVText value;
    return value;
}

} // namespace

void CVCommonData::setServerOverride(const CVText &hostAndPort)
{
    std::lock_guard<std::mutex> lock(overrideMutex());
    serverOverride() = hostAndPort;
}

void CVCommonData::initData()
{
    CVLogDebug("hostKey : %s, portKey : %s, modevalue : %s", kHostKey, kPortKey, kModeValue);
    // These lookups come before m_mutex is taken, so getters on other threads do not wait for the
    // device and network checks.
    const CVText hostName = CCInfoPlist::stringForKey(kHostKey);
    const CVText port = CCInfoPlist::stringForKey(kPortKey);
    const std::string systemVersion = host::DeviceProfile::current().systemVersion;
    const CVText uniqueKey = uniqueKeyForSystem(systemVersion);
    const CVText appKey = CCInfoPlist::stringForKey("TzAppKey");
    CVText sdkVersion = CCInfoPlist::stringForKey("SDK Version");
    if (!sdkVersion || sdkVersion->empty())
        sdkVersion = std::string("1.0");
    const std::string model = getDevicename();
    const bool wifi = NetUtils::isWifiConnect();

    CVText hostOverride;
    {
        // Copied out and released before m_mutex is locked, so the two mutexes are never held
        // together and cannot deadlock on each other.
        std::lock_guard<std::mutex> lock(overrideMutex());
        hostOverride = serverOverride();
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    // The scheme is added here, so the override must hold host and port only. A missing Info.plist
    // value becomes the text "(null)" inside the address, which leaves m_host non-null in either
    // case.
    m_host = hostOverride ? "http://" + *hostOverride : "http://" + formatted(hostName) + ":" + formatted(port);
    const std::string setting = hostOverride ? std::string("--developer-server, VANTOR_DEVELOPER_SERVER")
                                             : std::string("Info.plist ") + kHostKey + " and " + kPortKey +
                                                   ", or --developer-server";
    host::nameOutsideService(*m_host, "the developer's server (" + setting + ")");
    m_gameCode = CCInfoPlist::stringForKeyInDictionary("GameSet", "gameCode");
    m_site = CCInfoPlist::stringForKeyInDictionary("GameSet", "site");
    m_channel = CCInfoPlist::stringForKeyInDictionary("GameSet", "channel");
    m_appVersion = CCInfoPlist::stringForKeyInDictionary("GameSet", "appVersion");
    // Discards any version set earlier, so CVCommonUtils::readDocVersion has to run after initData
    // for its result to stay.
    m_gameVersion = std::string();
    m_systemVersion = systemVersion;
    m_uniqueKey = uniqueKey;
    m_platform = std::string("ios");
    m_model = model;
    // A snapshot of this moment: whatever isWifiConnect does not report as Wi-Fi counts as "WWAN",
    // and a later change arrives only through setNetworkType.
    m_networkType = std::string(wifi ? "WIFI" : "WWAN");
    m_appKey = appKey ? *appKey : std::string();
    m_sdkVersion = sdkVersion;
    // Only the presence of the key is asked for; its value is not read here.
    m_btnLoginAfterInit = CCInfoPlist::hasKey("Button Login");
}

std::string CVCommonData::getDevicename() const
{
    return CVCommonUtils::getDeviceName();
}

// Each getter copies its member before the lock is released. A new text value needs a member, a
// declaration, a line in this list, and a place in initData and reset.
#define CV_GETTER(name, member)                 \
    CVText CVCommonData::name() const           \
    {                                           \
        std::lock_guard<std::mutex> lock(m_mutex); \
        return member;                          \
    }
CV_GETTER(host, m_host)
CV_GETTER(gameCode, m_gameCode)
CV_GETTER(site, m_site)
CV_GETTER(channel, m_channel)
CV_GETTER(appVersion, m_appVersion)
CV_GETTER(gameVersion, m_gameVersion)
CV_GETTER(uniqueKey, m_uniqueKey)
CV_GETTER(platform, m_platform)
CV_GETTER(model, m_model)
CV_GETTER(systemVersion, m_systemVersion)
CV_GETTER(networkType, m_networkType)
CV_GETTER(appKey, m_appKey)
CV_GETTER(sdkVersion, m_sdkVersion)
#undef CV_GETTER

bool CVCommonData::btnLoginAfterInit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_btnLoginAfterInit;
}

// Null is a legal value and replaces the old version; readDocVersion passes it when the file
// cannot be read.
void CVCommonData::setGameVersion(const CVText &value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gameVersion = value;
}

void CVCommonData::setUniqueKey(const CVText &value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uniqueKey = value;
}

void CVCommonData::setNetworkType(const CVText &value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_networkType = value;
}

void CVCommonData::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The server override is not part of the record and survives this, so the next initData uses
    // it again.
    m_host = m_gameCode = m_site = m_channel = m_appVersion = m_gameVersion = m_uniqueKey = m_platform =
        m_model = m_systemVersion = m_networkType = m_appKey = m_sdkVersion = std::nullopt;
    m_btnLoginAfterInit = false;
}
