// Small stateless services of the developer layer: the exception log, the user defaults, Info.plist,
// the documents resource version, the device name and the publisher-SDK test.
#pragma once

#include "common/utils/CVLog.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace tern2d {
class CCObject;
}

class CVCommonUtils
{
public:
    // Logs a ServiceException as "ServiceException Caught <code>: <message>", anything else as
    // "Exception Caught <name>: <reason>"; a request the process's end stopped (RequestEndedException) is
    // no failure and logs nothing.
    static void LogException(const std::exception &exception);

    // Stores the value (null removes the key) and writes the defaults at once; false (logged) when the
    // write failed, the value then staying in memory for the next write.
    static bool setUserDefaults(const CVText &value, const std::string &key);
    // Several values written together in one write.
    static bool setUserDefaultsValues(const std::vector<std::pair<std::string, CVText>> &values);
    // The stored text, or null.
    static CVText getUserDefaultsForKey(const std::string &key);

    // The device name of this machine's hardware identifier (the machine field of uname).
    static std::string getDeviceName();
    // The name the table gives a hardware identifier ("x86_64" is "iPhone Simulator"); "New Device"
    // for one not listed.
    static std::string deviceNameForIdentifier(const std::string &identifier);

    // The Info.plist value (owned by the Info.plist reader), or null.
    static tern2d::CCObject *getInfoPlistVaue(const std::string &key);

    // Sets the common data's game version from the documents' "res/version" (carriage returns and line
    // feeds removed); null when the file cannot be read as UTF-8 text.
    static void readDocVersion();
    // The version text as readDocVersion reads it from `path`.
    static CVText readVersionFile(const std::string &path);

    // Whether the publisher SDK is configured: non-empty "TZAppKey" and "TZSecret" in Info.plist.
    static bool isTZSDK();
};
