// The facts about the application and the device that go with every request to the developer's
// server: filled from Info.plist and the device profile once at start-up. Only the game version and
// the unique key change later. Written on the main thread while background requests read it, so every
// value is read and written under a lock and getters answer copies.
#pragma once

#include "common/utils/CVLog.h"

#include <mutex>
#include <string>

class CVCommonData
{
public:
    // The Info.plist keys of the server address, and the request mode.
    static const char *const kHostKey;
    static const char *const kPortKey;
    static const char *const kModeValue;

    // The one shared record, made on first use. Any thread.
    static CVCommonData *sharedInstance();

    // Fills every value from Info.plist, the device profile and the network state.
    void initData();
    // "HOST:PORT" of a developer server that replaces Info.plist's address at the next initData (a
    // loopback stand-in started beside the game); null goes back to Info.plist. Any thread.
    static void setServerOverride(const CVText &hostAndPort);
    // The device name of this machine's hardware identifier.
    std::string getDevicename() const;

    CVText host() const;
    CVText gameCode() const;
    CVText site() const;
    CVText channel() const;
    CVText appVersion() const;
    CVText gameVersion() const;
    CVText uniqueKey() const;
    CVText platform() const;
    CVText model() const;
    CVText systemVersion() const;
    CVText networkType() const;
    CVText appKey() const;
    CVText sdkVersion() const;
    bool btnLoginAfterInit() const;

    void setGameVersion(const CVText &value);
    void setUniqueKey(const CVText &value);
    void setNetworkType(const CVText &value);

    // Every value back to null (a test's clean slate).
    void reset();

private:
    CVCommonData() = default;

    mutable std::mutex m_mutex;
    CVText m_host, m_gameCode, m_site, m_channel, m_appVersion, m_gameVersion, m_uniqueKey, m_platform,
        m_model, m_systemVersion, m_networkType, m_appKey, m_sdkVersion;
    bool m_btnLoginAfterInit = false;
};
