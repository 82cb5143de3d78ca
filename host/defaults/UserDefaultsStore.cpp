#include "defaults/UserDefaultsStore.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <sys/stat.h>

#include <json/value.h>
#include <json/writer.h>
#include <tinyxml2.h>
#include <unistd.h>

#include "device/AdvertisingIdentifier.h"
#include "device/DeviceIdentifier.h"
#include "fs/AppPaths.h"
#include "fs/AtomicFile.h"
#include "fs/DamagedFile.h"
#include "log/LogLevel.h"
#include "text/JsonText.h"
#include "xml/PlistText.h"

namespace host {

const char *const UserDefaultsStore::kAppDomain = "com.vantor.client";

namespace {

using tinyxml2::XMLElement;
using host::plist::appendEscaped;
using host::plist::isBlank;
using host::plist::leafText;
using host::plist::trimmed;

void warn(const std::string &message)
{
    std::fprintf(stderr, "host: defaults: %s\n", message.c_str());
}

const char *skipBlanks(const char *text)
{
    while (isBlank(*text))
        ++text;
    return text;
}

// Numbers in the file and in stored strings are read the same whatever locale the process runs in.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// ---- conversions, as the platform's numbers and strings convert ----

int clampToInt(long long value)
{
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int realToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

float realToFloat(double value)
{
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(value);
}

// The leading decimal integer of a string: blanks, an optional sign, digits. Clamped; 0 when none.
int stringToInt(const std::string &text)
{
    const char *p = skipBlanks(text.c_str());
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value <= INT_MAX)
            value = value * 10 + (*p - '0');
    }
    return clampToInt(negative ? -value : value);
}

double stringToDouble(const std::string &text)
{
    return strtod_l(skipBlanks(text.c_str()), nullptr, cLocale());
}

float stringToFloat(const std::string &text)
{
    return strtof_l(skipBlanks(text.c_str()), nullptr, cLocale());
}

bool stringToBool(const std::string &text)
{
    const char *p = skipBlanks(text.c_str());
    if (*p == '-' || *p == '+')
        ++p;
    while (*p == '0')
        ++p;
    return *p == 'Y' || *p == 'y' || *p == 'T' || *p == 't' || (*p >= '1' && *p <= '9');
}

// The shortest text that reads back as the same number: 0.5 gives "0.5", 2.0 gives "2".
template <typename Real> std::string realToString(Real value)
{
    if (std::isnan(value))
        return "nan";
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// ---- the file ----

// An <array> whose elements are all <string> leaves; false for any other content.
bool readStringArray(const XMLElement *array, std::vector<std::string> &out)
{
    for (const tinyxml2::XMLNode *node = array->FirstChild(); node; node = node->NextSibling()) {
        if (const tinyxml2::XMLText *text = node->ToText()) {
            if (!trimmed(text->Value()).empty())
                return false;
            continue;
        }
        const XMLElement *element = node->ToElement();
        if (!element) {
            if (node->ToComment())
                continue;
            return false;
        }
        std::string content;
        if (std::strcmp(element->Name(), "string") != 0 || !leafText(element, content))
            return false;
        out.push_back(std::move(content));
    }
    return true;
}

bool holdsNul(const std::string &text)
{
    return text.find('\0') != std::string::npos;
}

// ---- joining the changes kept while the file could not be read (DECISIONS D43) ----

// How a key set or removed while the settings file could not be read joins the file's value once it reads.
// The joins are known before the first read, whichever owner of a key has run yet. A key not listed takes
// the run's value, or its removal.
enum class Join
{
    StoredIdentifier, // the file's value wins while it is a valid identifier: the device keeps one
    JsonList,         // JSON lists: the file's entries, then each of the run's not among them
    NameList,         // lists of names: the same, so that no remembered name is lost
};

struct KeyJoin
{
    const char *key;
    Join join;
    bool (*valid)(const std::string &); // StoredIdentifier: whether the file's text is one
};

const KeyJoin kJoins[] = {
    {"VantorDeviceIdentifier", Join::StoredIdentifier, DeviceIdentifier::isUuid},
    {"VantorAdvertisingIdentifier", Join::StoredIdentifier, isUuidText},
    {"MISSING_ORDER", Join::JsonList, nullptr}, // the payment manager's unpaid orders
    {"userCount", Join::NameList, nullptr},     // the remembered accounts
};

const KeyJoin *joinOf(const std::string &key)
{
    for (const KeyJoin &join : kJoins) {
        if (key == join.key)
            return &join;
    }
    return nullptr;
}

// A stored JSON list: empty for no text; false when the text is no list.
bool readJsonList(const std::string &text, Json::Value &list)
{
    list = Json::Value(Json::arrayValue);
    if (text.empty())
        return true;
    JsonReading reading;
    reading.strict = false;
    reading.maxDepth = 1000;
    reading.maxBytes = plist::kMaxSettingsBytes;
    Json::Value parsed;
    if (!readJson(text, parsed, reading) || !parsed.isArray())
        return false;
    list = parsed;
    return true;
}

// The file's list and the run's as one. A text that is no list is kept whole beside the other, so that
// nothing of either is lost: its owner finds a text that is no list and sets it aside.
std::string joinJsonLists(const std::string &stored, const std::string &changed)
{
    Json::Value list, added;
    if (!readJsonList(stored, list) || !readJsonList(changed, added))
        return stored + "\n" + changed;
    for (const Json::Value &entry : added) {
        if (std::find(list.begin(), list.end(), entry) == list.end())
            list.append(entry);
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, list);
}

} // namespace

UserDefaultsStore &UserDefaultsStore::standard()
{
    static UserDefaultsStore store;
    return store;
}

UserDefaultsStore::UserDefaultsStore(std::string filePath) : m_fixedPath(std::move(filePath)) {}

std::string UserDefaultsStore::pathLocked() const
{
    if (!m_fixedPath.empty())
        return m_fixedPath;
    return AppPaths::preferencesDir() + kAppDomain + ".plist";
}

std::string UserDefaultsStore::filePath()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loaded ? m_path : pathLocked();
}

void UserDefaultsStore::reload()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.clear();
    m_loaded = false;
    m_dirty = false;
}

// Reads the file into memory. A missing or empty file is an empty store. Bytes that do not read as
// settings are set aside before anything can be saved over them, with one log line, and the store starts
// empty. A file that cannot be read now, or is no regular file, is left in place, said once; the store
// starts from the changes a side file keeps, or empty, and keeps its own changes there until the file
// reads. A file that reads takes in what a side file kept, and the joined settings are saved at once.
void UserDefaultsStore::loadLocked()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_dirty = false;
    m_values.clear();
    m_changedKeys.clear();
    m_path = pathLocked();
    m_sideOnDisk = false;
    m_sideBlocked.clear();
    std::map<std::string, Value> stored;
    std::string why;
    m_unreadFileInPlace = !takeFileLocked(stored, why, true);
    takeSideLocked();
    const std::string side = sidePath();
    if (m_unreadFileInPlace) {
        std::string line = why + "; it is left as it is and settings are not being saved to it: ";
        if (!m_sideBlocked.empty())
            line += "the settings start empty, and " + side + ", where this run's changes would be kept, cannot be "
                    "read either (" + m_sideBlocked + ")";
        else
            line += std::string("the settings start ") + (m_sideOnDisk ? "from what " + side + " keeps" : "empty") +
                    ", and this run's changes are kept in " + side + " until it reads";
        warn(line);
        return;
    }
    if (!m_sideBlocked.empty())
        warn(side + " cannot be read (" + m_sideBlocked + "); the changes it keeps join " + m_path +
             " at a later start");
    if (!m_sideOnDisk) {
        m_values.swap(stored);
        return;
    }
    mergeChangesLocked(stored);
    m_dirty = true;
    std::string error;
    if (writeLocked(&error))
        warn(m_path + " reads again: the changes kept in " + side + " while it could not be read are joined to it");
    else
        warn(m_path + " reads again, but the changes kept in " + side + " cannot be joined to it yet (" + error +
             "); they stay there until they are");
}

bool UserDefaultsStore::takeFileLocked(std::map<std::string, Value> &values, std::string &why, bool say)
{
    values.clear();
    std::string text;
    switch (readStoredFile(m_path, plist::settingsSizeRefusal, text, why)) {
    case StoredFileRead::Absent: return true;
    case StoredFileRead::Unreadable: why = "cannot read " + m_path + " (" + why + ")"; return false;
    case StoredFileRead::NotAFile: why = m_path + " is " + why + ", not a settings file"; return false;
    case StoredFileRead::Refused: break;
    case StoredFileRead::Read:
        if (text.empty()) {
            if (say)
                warn(m_path + " is empty; the settings start empty");
            return true;
        }
        why = plist::settingsTextRefusal(text.data(), text.size());
        if (why.empty() && parse(text, values, why))
            return true;
        values.clear();
        break;
    }

    // Bytes were read and refused: damage, kept beside for whoever looks into it.
    std::string aside, error;
    struct stat st;
    if (setDamagedFileAside(m_path, aside, error)) {
        warn(m_path + " does not read as settings (" + why + "); set aside as " + aside +
             ", the settings start empty");
        return true;
    }
    if (::lstat(m_path.c_str(), &st) != 0 && errno == ENOENT) {
        // Another store on the same file set it aside first: there is nothing left to keep from harm.
        warn(m_path + " does not read as settings (" + why + ") and is gone already");
        return true;
    }
    why = m_path + " does not read as settings (" + why + ") and cannot be set aside (" + error + ")";
    return false;
}

void UserDefaultsStore::takeSideLocked()
{
    const std::string side = sidePath();
    std::string text, why;
    std::map<std::string, Value> set;
    std::vector<std::string> removed;
    switch (readStoredFile(side, plist::settingsSizeRefusal, text, why)) {
    case StoredFileRead::Absent: return;
    case StoredFileRead::Unreadable:
    case StoredFileRead::NotAFile: m_sideBlocked = why; return;
    case StoredFileRead::Refused: break;
    case StoredFileRead::Read:
        if (text.empty() || parseSide(text, set, removed, why)) {
            m_sideOnDisk = true;
            for (const std::string &key : removed)
                m_changedKeys.insert(key);
            for (auto &entry : set) {
                m_changedKeys.insert(entry.first);
                m_values[entry.first] = std::move(entry.second);
            }
            return;
        }
        break;
    }
    std::string aside, error;
    if (setDamagedFileAside(side, aside, error))
        warn(side + " does not read as kept settings (" + why + "); set aside as " + aside);
    else
        m_sideBlocked = "it does not read as kept settings (" + why + ") and cannot be set aside (" + error + ")";
}

void UserDefaultsStore::mergeChangesLocked(std::map<std::string, Value> &stored)
{
    for (const std::string &key : m_changedKeys) {
        const auto changed = m_values.find(key);
        const auto file = stored.find(key);
        Value joined;
        if (join(key, file == stored.end() ? nullptr : &file->second,
                 changed == m_values.end() ? nullptr : &changed->second, joined))
            stored[key] = std::move(joined);
        else
            stored.erase(key);
    }
    m_values.swap(stored);
    m_changedKeys.clear();
}

bool UserDefaultsStore::join(const std::string &key, const Value *stored, const Value *changed, Value &out)
{
    const KeyJoin *rule = joinOf(key);
    if (rule && stored) {
        switch (rule->join) {
        case Join::StoredIdentifier:
            if (stored->kind == Value::String && rule->valid(stored->text)) {
                out = *stored;
                return true;
            }
            break;
        case Join::JsonList:
            // A list the run removed never held the file's entries: they stay.
            if (!changed || (stored->kind == Value::String && changed->kind == Value::String)) {
                out = *stored;
                if (changed)
                    out.text = joinJsonLists(stored->text, changed->text);
                return true;
            }
            break;
        case Join::NameList:
            if (!changed || (stored->kind == Value::StringArray && changed->kind == Value::StringArray)) {
                out = *stored;
                for (const std::string &name : changed ? changed->list : std::vector<std::string>()) {
                    if (std::find(out.list.begin(), out.list.end(), name) == out.list.end())
                        out.list.push_back(name);
                }
                return true;
            }
            break;
        }
    }
    if (!changed)
        return false;
    out = *changed;
    return true;
}

namespace {

// The dictionary at the root of a property list parsed into `doc`; null when there is none.
const XMLElement *rootDictionary(tinyxml2::XMLDocument &doc, const std::string &text)
{
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        return nullptr;
    const XMLElement *dict = doc.RootElement();
    if (dict && std::strcmp(dict->Name(), "plist") == 0)
        dict = dict->FirstChildElement();
    return dict && std::strcmp(dict->Name(), "dict") == 0 ? dict : nullptr;
}

// Calls `each(key, value element)` for the entries of a dictionary; false when one has no key or value.
template <typename Each> bool forEachEntry(const XMLElement *dict, Each each)
{
    std::string key;
    for (const XMLElement *child = dict->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const XMLElement *element = child->NextSiblingElement();
        if (std::strcmp(child->Name(), "key") != 0 || !leafText(child, key) || !element)
            return false;
        child = element;
        if (!each(key, element))
            return false;
    }
    return true;
}

const char kNoDictionary[] = "not a property list with a dictionary at its root";
const char kNoEntry[] = "a dictionary entry without a key and a value";

} // namespace

bool UserDefaultsStore::parse(const std::string &text, std::map<std::string, Value> &out, std::string &why)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const XMLElement *dict = rootDictionary(doc, text);
    if (!dict) {
        why = kNoDictionary;
        return false;
    }
    return parseEntries(dict, out, why);
}

bool UserDefaultsStore::parseEntries(const XMLElement *dict, std::map<std::string, Value> &out, std::string &why)
{
    std::map<std::string, Value> values;
    const bool entries = forEachEntry(dict, [&values](const std::string &key, const XMLElement *element) {
        const char *name = element->Name();
        Value value;
        std::string content;
        const bool leaf = leafText(element, content);
        const std::string number = trimmed(content);
        char *end = nullptr;
        if (leaf && (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) && content.empty()) {
            value.kind = Value::Bool;
            value.integer = name[0] == 't';
        } else if (leaf && std::strcmp(name, "string") == 0) {
            value.kind = Value::String;
            value.text = content;
        } else if (leaf && std::strcmp(name, "integer") == 0 && !number.empty()) {
            errno = 0;
            value.integer = std::strtoll(number.c_str(), &end, 10);
            if (*end == '\0' && errno != ERANGE)
                value.kind = Value::Integer;
        } else if (leaf && std::strcmp(name, "real") == 0 && !number.empty()) {
            value.real = strtod_l(number.c_str(), &end, cLocale());
            if (*end == '\0')
                value.kind = Value::Double;
        } else if (std::strcmp(name, "array") == 0 && readStringArray(element, value.list)) {
            value.kind = Value::StringArray;
        }
        if (value.kind == Value::Other) {
            // Kept as written so that saving the store does not lose what this store cannot read.
            tinyxml2::XMLPrinter printer(nullptr, true);
            element->Accept(&printer);
            value.text = printer.CStr();
        }
        values[key] = std::move(value);
        return true;
    });
    if (!entries) {
        why = kNoEntry;
        return false;
    }
    out.swap(values);
    return true;
}

// A side file is a dictionary of two entries: "set", the values set (a dictionary as the settings file's),
// and "removed", the keys removed (an array of strings).
bool UserDefaultsStore::parseSide(const std::string &text, std::map<std::string, Value> &set,
                                  std::vector<std::string> &removed, std::string &why)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const XMLElement *dict = rootDictionary(doc, text);
    if (!dict) {
        why = kNoDictionary;
        return false;
    }
    const bool entries = forEachEntry(dict, [&](const std::string &key, const XMLElement *element) {
        if (key == "removed")
            return std::strcmp(element->Name(), "array") == 0 && readStringArray(element, removed);
        return key == "set" && std::strcmp(element->Name(), "dict") == 0 && parseEntries(element, set, why);
    });
    if (!entries) {
        why = "not the entries \"set\" and \"removed\"";
        return false;
    }
    return true;
}

const UserDefaultsStore::Value *UserDefaultsStore::findLocked(const std::string &key)
{
    loadLocked();
    const auto it = m_values.find(key);
    return it == m_values.end() || it->second.kind == Value::Other ? nullptr : &it->second;
}

void UserDefaultsStore::put(const std::string &key, Value value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    m_values[key] = std::move(value);
    m_dirty = true;
    if (m_unreadFileInPlace)
        m_changedKeys.insert(key);
}

template <typename T, typename Convert>
std::optional<T> UserDefaultsStore::read(const std::string &key, Convert convert)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value *value = findLocked(key);
    if (!value || value->kind == Value::StringArray) // an array is no scalar
        return std::nullopt;
    return convert(*value);
}

std::optional<bool> UserDefaultsStore::boolForKey(const std::string &key)
{
    return read<bool>(key, [](const Value &value) -> bool {
        switch (value.kind) {
        case Value::Bool:
        case Value::Integer: return value.integer != 0;
        case Value::Float:
        case Value::Double: return value.real != 0;
        default: return stringToBool(value.text);
        }
    });
}

std::optional<int> UserDefaultsStore::integerForKey(const std::string &key)
{
    return read<int>(key, [](const Value &value) -> int {
        switch (value.kind) {
        case Value::Bool:
        case Value::Integer: return clampToInt(value.integer);
        case Value::Float:
        case Value::Double: return realToInt(value.real);
        default: return stringToInt(value.text);
        }
    });
}

std::optional<float> UserDefaultsStore::floatForKey(const std::string &key)
{
    return read<float>(key, [](const Value &value) -> float {
        switch (value.kind) {
        case Value::Bool:
        case Value::Integer: return static_cast<float>(value.integer);
        case Value::Float:
        case Value::Double: return realToFloat(value.real);
        default: return stringToFloat(value.text);
        }
    });
}

std::optional<double> UserDefaultsStore::doubleForKey(const std::string &key)
{
    return read<double>(key, [](const Value &value) -> double {
        switch (value.kind) {
        case Value::Bool:
        case Value::Integer: return static_cast<double>(value.integer);
        case Value::Float:
        case Value::Double: return value.real;
        default: return stringToDouble(value.text);
        }
    });
}

std::optional<std::string> UserDefaultsStore::stringForKey(const std::string &key)
{
    return read<std::string>(key, [](const Value &value) -> std::string {
        switch (value.kind) {
        case Value::Bool:
        case Value::Integer: return std::to_string(value.integer);
        case Value::Float: return realToString(static_cast<float>(value.real));
        case Value::Double: return realToString(value.real);
        default: return value.text;
        }
    });
}

std::optional<std::vector<std::string>> UserDefaultsStore::stringArrayForKey(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value *value = findLocked(key);
    if (!value || value->kind != Value::StringArray)
        return std::nullopt;
    return value->list;
}

UserDefaultsStore::Kind UserDefaultsStore::kindForKey(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value *value = findLocked(key);
    if (!value)
        return Kind::None;
    switch (value->kind) {
    case Value::Bool: return Kind::Bool;
    case Value::Integer: return Kind::Integer;
    case Value::Float:
    case Value::Double: return Kind::Real;
    case Value::String: return Kind::String;
    case Value::StringArray: return Kind::StringArray;
    case Value::Other: break;
    }
    return Kind::None;
}

void UserDefaultsStore::setBool(const std::string &key, bool value)
{
    put(key, Value{Value::Bool, value, 0, {}, {}});
}

void UserDefaultsStore::setInteger(const std::string &key, int value)
{
    put(key, Value{Value::Integer, value, 0, {}, {}});
}

void UserDefaultsStore::setFloat(const std::string &key, float value)
{
    put(key, Value{Value::Float, 0, value, {}, {}});
}

void UserDefaultsStore::setDouble(const std::string &key, double value)
{
    put(key, Value{Value::Double, 0, value, {}, {}});
}

bool UserDefaultsStore::setString(const std::string &key, const std::string &value)
{
    if (holdsNul(value))
        return false;
    put(key, Value{Value::String, 0, 0, value, {}});
    return true;
}

bool UserDefaultsStore::setStringArray(const std::string &key, const std::vector<std::string> &value)
{
    for (const std::string &element : value) {
        if (holdsNul(element))
            return false;
    }
    put(key, Value{Value::StringArray, 0, 0, {}, value});
    return true;
}

void UserDefaultsStore::removeObjectForKey(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    if (m_unreadFileInPlace) {
        // The file may hold the key: its removal is a change to join to it.
        m_values.erase(key);
        m_changedKeys.insert(key);
        m_dirty = true;
    } else if (m_values.erase(key) > 0) {
        m_dirty = true;
    }
}

std::optional<bool> UserDefaultsStore::holdsKey(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    if (m_unreadFileInPlace)
        return std::nullopt;
    return m_values.count(key) > 0;
}

void UserDefaultsStore::appendValue(const Value &value, const std::string &indent, std::string &text)
{
    switch (value.kind) {
    case Value::Bool: text += value.integer ? "<true/>" : "<false/>"; break;
    case Value::Integer: text += "<integer>" + std::to_string(value.integer) + "</integer>"; break;
    case Value::Float: text += "<real>" + realToString(static_cast<float>(value.real)) + "</real>"; break;
    case Value::Double: text += "<real>" + realToString(value.real) + "</real>"; break;
    case Value::String:
        text += "<string>";
        appendEscaped(value.text, text);
        text += "</string>";
        break;
    case Value::StringArray:
        text += "<array>";
        for (const std::string &element : value.list) {
            text += "\n" + indent + "\t<string>";
            appendEscaped(element, text);
            text += "</string>";
        }
        text += value.list.empty() ? "</array>" : "\n" + indent + "</array>";
        break;
    case Value::Other: text += value.text; break;
    }
}

void UserDefaultsStore::appendEntries(const std::map<std::string, Value> &values, const std::string &indent,
                                      std::string &text)
{
    for (const auto &entry : values) {
        text += indent + "<key>";
        appendEscaped(entry.first, text);
        text += "</key>\n" + indent;
        appendValue(entry.second, indent, text);
        text += "\n";
    }
}

namespace {

const char kPlistHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
const char kPlistTail[] = "</dict>\n</plist>\n";

// Writes a settings text privately and atomically, making its folder on demand; nothing is written that
// the next start would refuse to read.
bool writeSettingsText(const std::string &path, const std::string &text, std::string &error)
{
    const std::string refused = plist::settingsTextRefusal(text.data(), text.size());
    if (!refused.empty()) {
        error = "the settings would be " + refused;
        return false;
    }
    // When making the folder fails the write below reports why.
    const std::string::size_type slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        makeDirectories(path.substr(0, slash));
    return writeFileAtomically(path, text, &error, 0600);
}

} // namespace

bool UserDefaultsStore::writeLocked(std::string *error)
{
    std::string text = kPlistHead;
    appendEntries(m_values, "\t", text);
    text += kPlistTail;
    std::string reason;
    if (!writeSettingsText(m_path, text, reason)) {
        if (error)
            *error = reason;
        return false;
    }
    m_dirty = false;
    if (m_sideOnDisk) {
        // The settings hold what it kept now; were it left, the next start would only join it again.
        if (::unlink(sidePath().c_str()) != 0 && errno != ENOENT)
            warn("cannot remove " + sidePath() + " (" + std::strerror(errno) + "); the next start joins it again");
        m_sideOnDisk = false;
    }
    return true;
}

bool UserDefaultsStore::keepChangesBesideLocked(const std::string &why, std::string *error)
{
    const std::string side = sidePath();
    std::string reason = m_sideBlocked;
    if (reason.empty()) {
        std::map<std::string, Value> set;
        Value removed;
        removed.kind = Value::StringArray;
        for (const std::string &key : m_changedKeys) {
            const auto value = m_values.find(key);
            if (value == m_values.end())
                removed.list.push_back(key);
            else
                set.insert(*value);
        }
        std::string text = kPlistHead;
        text += "\t<key>set</key>\n\t<dict>\n";
        appendEntries(set, "\t\t", text);
        text += "\t</dict>\n\t<key>removed</key>\n\t";
        appendValue(removed, "\t", text);
        text += "\n";
        text += kPlistTail;
        if (writeSettingsText(side, text, reason)) {
            m_dirty = false;
            m_sideOnDisk = true;
            return true;
        }
    }
    if (error)
        *error = why + "; nothing is saved over it, and this run's changes cannot be kept in " + side + " (" +
                 reason + ")";
    return false;
}

bool UserDefaultsStore::synchronize(std::string *error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_loaded || !m_dirty)
        return true;
    if (m_unreadFileInPlace) {
        std::map<std::string, Value> stored;
        std::string why;
        if (!takeFileLocked(stored, why, false))
            return keepChangesBesideLocked(why, error);
        mergeChangesLocked(stored);
        m_unreadFileInPlace = false;
        debugLog("host: defaults: %s reads now; this run's changes are saved over what it holds", m_path.c_str());
    }
    return writeLocked(error);
}

} // namespace host
