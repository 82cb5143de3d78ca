// Persistent key/value settings, kept in the platform's user defaults. Settings that an older build kept in
// "UserDefault.xml" move into the defaults key by key as they are accessed.
#pragma once

#include <string>

namespace tern2d {

// Main thread. Setters change the defaults in memory; flush() writes them to disk.
class CCUserDefault
{
public:
    ~CCUserDefault();

    // Each getter first migrates the key from the legacy file when it is there, then reads the defaults,
    // converting a value of another type; an absent (or null) key gives the default value.
    bool getBoolForKey(const char *pKey);
    bool getBoolForKey(const char *pKey, bool defaultValue);
    int getIntegerForKey(const char *pKey);
    int getIntegerForKey(const char *pKey, int defaultValue);
    float getFloatForKey(const char *pKey);
    float getFloatForKey(const char *pKey, float defaultValue);
    double getDoubleForKey(const char *pKey);
    double getDoubleForKey(const char *pKey, double defaultValue);
    std::string getStringForKey(const char *pKey);
    std::string getStringForKey(const char *pKey, const std::string &defaultValue);

    // Each setter drops the key from the legacy file, then stores the value. A null key is refused (logged).
    void setBoolForKey(const char *pKey, bool value);
    void setIntegerForKey(const char *pKey, int value);
    void setFloatForKey(const char *pKey, float value);
    void setDoubleForKey(const char *pKey, double value);
    void setStringForKey(const char *pKey, const std::string &value);

    // Writes the defaults to disk (atomically). False, logged, when the write failed; the values stay
    // readable in memory.
    bool flush();

    static CCUserDefault *sharedUserDefault();
    static void purgeSharedUserDefault();
    // The legacy file: "UserDefault.xml" in the caches directory.
    static const std::string &getXMLFilePath();
    // Whether the legacy file is there as a readable regular file; a link is not followed and nothing is
    // opened, so a FIFO there is never waited on.
    static bool isXMLFileExist();

private:
    CCUserDefault() {}
    static void initXMLFilePath();

    static CCUserDefault *m_spUserDefault;
    static std::string m_sFilePath;
    static bool m_sbIsFilePathInitialized;
};

} // namespace tern2d
