/*
 * Helpers without state of their own that stand between the developer layer and the defaults
 * store, Info.plist, the system and the version file. Single and grouped default writes share one
 * path that ends in one synchronize. Missing or unreadable input is answered with null, false or a
 * fallback name instead of an exception thrown here. readDocVersion is the one that changes shared
 * data, storing its result in CVCommonData.
 */
#include "common/utils/CVCommonUtils.h"

#include "common/utils/CVCommonData.h"
#include "common/utils/RequestEndedException.h"
#include "common/utils/ServiceException.h"
#include "defaults/UserDefaultsStore.h"
#include "platform/linux/CCInfoPlist.h"
#include "common/utils/Path_Help.h"
#include "common/utils/Utf8.h"

#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/utsname.h>

// The runtime type decides the log line, so pass the exception as it was caught by reference; a
// copy made as std::exception would lose its type. The pointer casts answer null on a mismatch
// instead of throwing.
void CVCommonUtils::LogException(const std::exception &exception)
{
    if (dynamic_cast<const RequestEndedException *>(&exception))
        return;
    if (const auto *service = dynamic_cast<const ServiceException *>(&exception)) {
        CVLog("ServiceException Caught %d: %s", service->errorCode(), service->errorMsg().c_str());
    } else if (const auto *platform = dynamic_cast<const PlatformException *>(&exception)) {
        CVLog("Exception Caught %s: %s", platform->name().c_str(), platform->reason().c_str());
    } else {
        CVLog("Exception Caught %s: %s", "std::exception", exception.what());
    }
}

bool CVCommonUtils::setUserDefaults(const CVText &value, const std::string &key)
{
    return setUserDefaultsValues({{key, value}});
}

bool CVCommonUtils::setUserDefaultsValues(const std::vector<std::pair<std::string, CVText>> &values)
{
    host::UserDefaultsStore &store = host::UserDefaultsStore::standard();
    bool stored = true;
    for (const auto &entry : values) {
        if (entry.second) {
            // setString stands first in the condition so that it runs for each text even after an
            // earlier one failed; with the operands swapped, the first failure would skip the
            // remaining texts. Removals do not affect the result.
            stored = store.setString(entry.first, *entry.second) && stored;
        } else {
            store.removeObjectForKey(entry.first);
        }
    }
    std::string error;
    // Runs even when a setString failed, so the entries that were accepted still get written. True
    // therefore means that the texts were accepted and the write succeeded.
    if (!store.synchronize(&error)) {
        CVLog("user defaults not saved: %s", error.c_str());
        return false;
    }
    return stored;
}

CVText CVCommonUtils::getUserDefaultsForKey(const std::string &key)
{
    return host::UserDefaultsStore::standard().stringForKey(key);
}

std::string CVCommonUtils::getDeviceName()
{
    struct utsname info;
    // On failure the empty identifier matches no entry, so the answer is "New Device".
    if (::uname(&info) != 0)
        return deviceNameForIdentifier(std::string());
    return deviceNameForIdentifier(info.machine);
}

std::string CVCommonUtils::deviceNameForIdentifier(const std::string &identifier)
{
    // Built once and matched exactly, including case: "iPhone6,1" gives "iphone 5s(GSM)".
    // CVCommonData keeps the result as the model, so changing a spelling here changes that value
    // too.
    static const std::map<std::string, std::string> names = {
        {"i386", "iPhone Simulator"},
        {"x86_64", "iPhone Simulator"},
        {"iPhone1,1", "iPhone 2G"},
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4(GSM)"},
        {"iPhone3,2", "iPhone 4(GSM Rev A)"},
        {"iPhone3,3", "iPhone 4(CDMA)"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5(GSM)"},
        {"iPhone5,2", "iPhone 5(GSM+CDMA)"},
        {"iPhone5,3", "iPhone 5c(GSM)"},
        {"iPhone5,4", "iPhone 5c(Global)"},
        {"iPhone6,1", "iphone 5s(GSM)"},
        {"iPhone6,2", "iphone 5s(Global)"},
        {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPod4,1", "iPod Touch 4G"},
        {"iPod5,1", "iPod Touch 5G"},
        {"iPad1,1", "iPad"},
        {"iPad2,1", "iPad 2(WiFi)"},
        {"iPad2,2", "iPad 2(GSM)"},
        {"iPad2,3", "iPad 2(CDMA)"},
        {"iPad2,4", "iPad 2(WiFi + New Chip)"},
        {"iPad3,1", "iPad 3(WiFi)"},
        {"iPad3,2", "iPad 3(GSM+CDMA)"},
        {"iPad3,3", "iPad 3(GSM)"},
        {"iPad3,4", "iPad 4(WiFi)"},
        {"iPad3,5", "iPad 4(GSM)"},
        {"iPad3,6", "iPad 4(GSM+CDMA)"},
        {"iPad2,5", "iPad mini (WiFi)"},
        {"iPad2,6", "iPad mini (GSM)"},
        {"iPad2,7", "ipad mini (GSM+CDMA)"},
    };
    const auto found = names.find(identifier);
    return found == names.end() ? std::string("New Device") : found->second;
}

tern2d::CCObject *CVCommonUtils::getInfoPlistVaue(const std::string &key)
{
    return tern2d::CCInfoPlist::objectForKey(key);
}


CVText CVCommonUtils::readVersionFile(const std::string &path)
{
    // A version file is a few bytes; anything large is not one.
    const off_t kMaxVersionBytes = 64 * 1024;
    struct stat info;
    // Turns away missing paths, directories and other non-regular files before opening. A file of
    // exactly 65536 bytes still passes.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxVersionBytes)
        return std::nullopt;
    // Opening can still fail after stat succeeded, for example without read permission, hence the
    // second check.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    // For an empty file this sets the fail bit on content, not on in, so the bad() test passes and
    // the empty text goes on to the UTF-8 check.
    content << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    std::string text = content.str();
    if (!CVIsValidUtf8(text))
        return std::nullopt;
    std::string version;
    // Dropping single bytes is sound here because in UTF-8 these two never occur inside a longer
    // character. Breaks vanish wherever they stand, so "1.2\r\n" gives "1.2" and "1.2\n3" gives
    // "1.23"; spaces stay.
    for (char c : text) {
        if (c != '\r' && c != '\n')
            version += c;
    }
    return version;
}

void CVCommonUtils::readDocVersion()
{
    // A failed read is passed on as null, so it clears an earlier game version instead of keeping
    // it.
    CVCommonData::sharedInstance()->setGameVersion(readVersionFile(Path_Help::GetDocPath("res/version")));
}

bool CVCommonUtils::isTZSDK()
{
    const CVText key = tern2d::CCInfoPlist::stringForKey("TZAppKey");
    const CVText secret = tern2d::CCInfoPlist::stringForKey("TZSecret");
    // Each null test must come before its dereference, since reading an empty optional is
    // undefined.
    return key && !key->empty() && secret && !secret->empty();
}
