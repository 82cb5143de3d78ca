#include "support/user_default/CCUserDefault.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml2.h>

#include "defaults/UserDefaultsStore.h"
#include "fs/AppPaths.h"
#include "fs/AtomicFile.h"
#include "fs/DamagedFile.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "script_support/CCScriptSupport.h"
#include "xml/PlistText.h"

namespace tern2d {

CCUserDefault *CCUserDefault::m_spUserDefault = nullptr;
std::string CCUserDefault::m_sFilePath;
bool CCUserDefault::m_sbIsFilePathInitialized = false;

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLText;

const char *const kLegacyFileName = "UserDefault.xml";

// A legacy file that cannot be read or moved aside stays so; saying it once per shared instance is enough.
bool s_reportedBadLegacyFile = false;

host::UserDefaultsStore &defaults()
{
    return host::UserDefaultsStore::standard();
}

// Moves the legacy file that does not read out of the way, as the stored defaults do with theirs: kept
// beside for whoever looks into it, never read again at each access. Said once when it cannot be moved.
void setLegacyFileAside(const std::string &path, const std::string &why)
{
    std::string aside, error;
    if (host::setDamagedFileAside(path, aside, error))
        CCLog("the legacy settings file does not read (%s); set aside as %s", why.c_str(), aside.c_str());
    else if (!s_reportedBadLegacyFile)
        CCLog("the legacy settings file does not read (%s) and cannot be set aside (%s); it is left in place",
              why.c_str(), error.c_str());
    s_reportedBadLegacyFile = true;
}

// The legacy element named `key`, parsed into `doc`; null when there is no file, no such element, or the
// file cannot be read. An empty file, or one whose root is empty, is deleted; one whose bytes do not read
// is set aside. One that cannot be read now (an open or read error) or is no regular file is left as it
// is, said once: it may read later. It is read as the defaults read their own file (DECISIONS D44): no
// link followed, no FIFO waited on. The engine wrote the file itself, so it is read as stored, never
// descrambled.
XMLElement *getXMLNodeForKey(const char *key, XMLDocument &doc)
{
    if (!key)
        return nullptr;
    const std::string &path = CCUserDefault::getXMLFilePath();

    std::string text, why;
    switch (host::readStoredFile(path, host::plist::settingsSizeRefusal, text, why)) {
    case host::StoredFileRead::Absent: return nullptr;
    case host::StoredFileRead::Unreadable:
    case host::StoredFileRead::NotAFile:
        if (!s_reportedBadLegacyFile)
            CCLog("can not read xml file (%s); it is left in place", why.c_str());
        s_reportedBadLegacyFile = true;
        return nullptr;
    case host::StoredFileRead::Refused: setLegacyFileAside(path, why); return nullptr;
    case host::StoredFileRead::Read: break;
    }
    if (text.empty()) {
        std::remove(path.c_str());
        return nullptr;
    }
    why = host::plist::settingsTextRefusal(text.data(), text.size());
    const bool parsed = why.empty() && doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS;
    XMLElement *root = parsed ? doc.RootElement() : nullptr;
    if (!root) {
        setLegacyFileAside(path, why.empty() ? "not XML with a root element" : why);
        return nullptr;
    }

    XMLElement *node = root->FirstChildElement();
    if (!node) {
        std::remove(path.c_str());
        return nullptr;
    }
    for (; node; node = node->NextSiblingElement()) {
        if (std::strcmp(node->Name(), key) == 0)
            return node;
    }
    return nullptr;
}

// Removes `node` from the legacy document and saves it over the file, atomically.
void deleteNode(XMLDocument &doc, XMLElement *node)
{
    if (!node)
        return;
    node->Parent()->DeleteChild(node);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    std::string error;
    if (!host::writeFileAtomically(CCUserDefault::getXMLFilePath(), printer.CStr(),
                                   static_cast<size_t>(printer.CStrSize() - 1), &error))
        CCLog("can not save xml file: %s", error.c_str());
}

// Moves `key` out of the legacy file: when its element holds text, `store` puts the converted text into
// the defaults, which are written to disk before the element is removed, so that a failed write never
// loses the setting. An element without text is just removed. A key the defaults hold already is never
// copied, only removed (DECISIONS D44): their value was set after the legacy file was written, perhaps
// while that file could not be read and kept its entry. While the defaults' own file cannot be read they
// cannot say, and the entry waits.
template <typename Store> void migrateLegacyKey(const char *key, Store store)
{
    XMLDocument doc;
    XMLElement *node = getXMLNodeForKey(key, doc);
    if (!node)
        return;
    const std::optional<bool> held = defaults().holdsKey(key);
    if (!held)
        return;
    const XMLText *text = node->FirstChild() ? node->FirstChild()->ToText() : nullptr;
    if (text && !*held) {
        store(std::string(text->Value()));
        std::string error;
        if (!defaults().synchronize(&error)) {
            CCLog("can not save \"%s\" from the legacy file, it stays there: %s", key, error.c_str());
            return;
        }
    }
    deleteNode(doc, node);
}

// A setter's first step: its new value replaces whatever the legacy file held.
void dropLegacyKey(const char *key)
{
    XMLDocument doc;
    deleteNode(doc, getXMLNodeForKey(key, doc));
}

// atoi, clamped instead of wrapping on overflow.
int legacyInt(const std::string &text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

double legacyDouble(const std::string &text)
{
    return std::strtod(text.c_str(), nullptr);
}

bool refuseNullKey(const char *key, const char *setter)
{
    if (key)
        return false;
    CCLog("CCUserDefault::%s: null key, nothing stored", setter);
    return true;
}

} // namespace

CCUserDefault::~CCUserDefault()
{
    CCScriptEngineManager::notifyDestroyed(this);
}

CCUserDefault *CCUserDefault::sharedUserDefault()
{
    initXMLFilePath();
    if (!m_spUserDefault)
        m_spUserDefault = new CCUserDefault();
    return m_spUserDefault;
}

void CCUserDefault::purgeSharedUserDefault()
{
    delete m_spUserDefault;
    m_spUserDefault = nullptr;
    // The next instance takes the caches directory afresh, which matters when the engine starts again
    // with another home in the same process.
    m_sbIsFilePathInitialized = false;
    s_reportedBadLegacyFile = false;
}

void CCUserDefault::initXMLFilePath()
{
    if (m_sbIsFilePathInitialized)
        return;
    m_sFilePath = host::AppPaths::cachesDir() + kLegacyFileName;
    m_sbIsFilePathInitialized = true;
}

const std::string &CCUserDefault::getXMLFilePath()
{
    initXMLFilePath();
    return m_sFilePath;
}

bool CCUserDefault::isXMLFileExist()
{
    // Only a regular file counts, found without following a link; nothing is opened, so a FIFO of that
    // name is never waited on.
    const std::string &path = getXMLFilePath();
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// ---- getters ----

bool CCUserDefault::getBoolForKey(const char *pKey)
{
    return getBoolForKey(pKey, false);
}

bool CCUserDefault::getBoolForKey(const char *pKey, bool defaultValue)
{
    if (!pKey)
        return defaultValue;
    migrateLegacyKey(pKey, [pKey](const std::string &text) { defaults().setBool(pKey, text == "true"); });
    return defaults().boolForKey(pKey).value_or(defaultValue);
}

int CCUserDefault::getIntegerForKey(const char *pKey)
{
    return getIntegerForKey(pKey, 0);
}

int CCUserDefault::getIntegerForKey(const char *pKey, int defaultValue)
{
    if (!pKey)
        return defaultValue;
    migrateLegacyKey(pKey, [pKey](const std::string &text) { defaults().setInteger(pKey, legacyInt(text)); });
    return defaults().integerForKey(pKey).value_or(defaultValue);
}

float CCUserDefault::getFloatForKey(const char *pKey)
{
    return getFloatForKey(pKey, 0.0f);
}

float CCUserDefault::getFloatForKey(const char *pKey, float defaultValue)
{
    if (!pKey)
        return defaultValue;
    migrateLegacyKey(pKey, [pKey](const std::string &text) {
        defaults().setFloat(pKey, static_cast<float>(legacyDouble(text)));
    });
    return defaults().floatForKey(pKey).value_or(defaultValue);
}

double CCUserDefault::getDoubleForKey(const char *pKey)
{
    return getDoubleForKey(pKey, 0.0);
}

double CCUserDefault::getDoubleForKey(const char *pKey, double defaultValue)
{
    if (!pKey)
        return defaultValue;
    migrateLegacyKey(pKey, [pKey](const std::string &text) { defaults().setDouble(pKey, legacyDouble(text)); });
    return defaults().doubleForKey(pKey).value_or(defaultValue);
}

std::string CCUserDefault::getStringForKey(const char *pKey)
{
    return getStringForKey(pKey, "");
}

std::string CCUserDefault::getStringForKey(const char *pKey, const std::string &defaultValue)
{
    if (!pKey)
        return defaultValue;
    migrateLegacyKey(pKey, [pKey](const std::string &text) { defaults().setString(pKey, text); });
    return defaults().stringForKey(pKey).value_or(defaultValue);
}

// ---- setters ----

void CCUserDefault::setBoolForKey(const char *pKey, bool value)
{
    if (refuseNullKey(pKey, "setBoolForKey"))
        return;
    dropLegacyKey(pKey);
    defaults().setBool(pKey, value);
}

void CCUserDefault::setIntegerForKey(const char *pKey, int value)
{
    if (refuseNullKey(pKey, "setIntegerForKey"))
        return;
    dropLegacyKey(pKey);
    defaults().setInteger(pKey, value);
}

void CCUserDefault::setFloatForKey(const char *pKey, float value)
{
    if (refuseNullKey(pKey, "setFloatForKey"))
        return;
    dropLegacyKey(pKey);
    defaults().setFloat(pKey, value);
}

void CCUserDefault::setDoubleForKey(const char *pKey, double value)
{
    if (refuseNullKey(pKey, "setDoubleForKey"))
        return;
    dropLegacyKey(pKey);
    defaults().setDouble(pKey, value);
}

void CCUserDefault::setStringForKey(const char *pKey, const std::string &value)
{
    if (refuseNullKey(pKey, "setStringForKey"))
        return;
    if (value.find('\0') != std::string::npos) {
        CCLog("CCUserDefault::setStringForKey: the value of \"%s\" holds a NUL character, nothing stored", pKey);
        return;
    }
    dropLegacyKey(pKey);
    defaults().setString(pKey, value);
}

bool CCUserDefault::flush()
{
    std::string error;
    if (defaults().synchronize(&error))
        return true;
    CCLog("CCUserDefault::flush: can not write the user defaults: %s", error.c_str());
    return false;
}

} // namespace tern2d
