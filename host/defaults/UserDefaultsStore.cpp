#include "defaults/UserDefaultsStore.h"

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

#include <tinyxml2.h>

#include "fs/AppPaths.h"
#include "fs/AtomicFile.h"
#include "fs/DamagedFile.h"
#include "log/LogLevel.h"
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
// empty. A file that cannot be read now, or is no regular file, is left in place and the store starts
// empty; nothing is saved over it until it reads (synchronize tries again).
void UserDefaultsStore::loadLocked()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_dirty = false;
    m_values.clear();
    m_changedKeys.clear();
    m_path = pathLocked();
    std::string why;
    m_unreadFileInPlace = !takeFileLocked(m_values, why, true);
}

bool UserDefaultsStore::takeFileLocked(std::map<std::string, Value> &values, std::string &why, bool say)
{
    values.clear();
    std::string text;
    switch (readStoredFile(m_path, plist::settingsSizeRefusal, text, why)) {
    case StoredFileRead::Absent: return true;
    case StoredFileRead::Unreadable:
        if (say)
            warn("cannot read " + m_path + " now (" + why +
                 "); it is left in place, the settings start empty and nothing is saved over it until it reads");
        why = "cannot read " + m_path + " (" + why + "); nothing is saved over it";
        return false;
    case StoredFileRead::NotAFile:
        if (say)
            warn(m_path + " is " + why + ", not a settings file; it is left as it is, the settings start empty and "
                 "nothing is saved over it");
        why = m_path + " is " + why + "; nothing is saved over it";
        return false;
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
    if (say)
        warn(m_path + " does not read as settings (" + why + ") and cannot be set aside (" + error +
             "); the settings start empty and nothing is saved over it");
    why = m_path + " does not read as settings and cannot be set aside (" + error + "); nothing is saved over it";
    return false;
}

void UserDefaultsStore::mergeChangesLocked(std::map<std::string, Value> &stored)
{
    for (const std::string &key : m_changedKeys) {
        const auto changed = m_values.find(key);
        if (changed == m_values.end()) {
            stored.erase(key);
            continue;
        }
        const auto file = stored.find(key);
        const auto merge = m_merges.find(key);
        if (file != stored.end() && merge != m_merges.end() && file->second.kind == Value::String &&
            changed->second.kind == Value::String)
            changed->second.text = merge->second(file->second.text, changed->second.text);
        stored[key] = changed->second;
    }
    m_values.swap(stored);
    m_changedKeys.clear();
}

bool UserDefaultsStore::parse(const std::string &text, std::map<std::string, Value> &out, std::string &why)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const XMLElement *dict = nullptr;
    if (doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS) {
        dict = doc.RootElement();
        if (dict && std::strcmp(dict->Name(), "plist") == 0)
            dict = dict->FirstChildElement();
        if (dict && std::strcmp(dict->Name(), "dict") != 0)
            dict = nullptr;
    }
    if (!dict) {
        why = "not a property list with a dictionary at its root";
        return false;
    }

    std::map<std::string, Value> values;
    std::string key;
    for (const XMLElement *child = dict->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const XMLElement *element = child->NextSiblingElement();
        if (std::strcmp(child->Name(), "key") != 0 || !leafText(child, key) || !element) {
            why = "a dictionary entry without a key and a value";
            return false;
        }
        child = element;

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
    }
    out.swap(values);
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

void UserDefaultsStore::setMergeForKey(const std::string &key, Merge merge)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (merge)
        m_merges[key] = std::move(merge);
    else
        m_merges.erase(key);
}

bool UserDefaultsStore::synchronize(std::string *error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_loaded || !m_dirty)
        return true;
    if (m_unreadFileInPlace) {
        std::map<std::string, Value> stored;
        std::string why;
        if (!takeFileLocked(stored, why, false)) {
            if (error)
                *error = why;
            return false;
        }
        mergeChangesLocked(stored);
        m_unreadFileInPlace = false;
        debugLog("host: defaults: %s reads now; this run's changes are saved over what it holds", m_path.c_str());
    }

    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto &entry : m_values) {
        const Value &value = entry.second;
        text += "\t<key>";
        appendEscaped(entry.first, text);
        text += "</key>\n\t";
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
                text += "\n\t\t<string>";
                appendEscaped(element, text);
                text += "</string>";
            }
            text += value.list.empty() ? "</array>" : "\n\t</array>";
            break;
        case Value::Other: text += value.text; break;
        }
        text += "\n";
    }
    text += "</dict>\n</plist>\n";
    // Nothing is written that the next start would refuse to read.
    const std::string refused = plist::settingsTextRefusal(text.data(), text.size());
    if (!refused.empty()) {
        if (error)
            *error = "the settings would be " + refused;
        return false;
    }

    // The preferences directory is made on demand; when that fails the write below reports why.
    const std::string::size_type slash = m_path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        makeDirectories(m_path.substr(0, slash));
    std::string reason;
    if (!writeFileAtomically(m_path, text, &reason, 0600)) {
        if (error)
            *error = reason;
        return false;
    }
    m_dirty = false;
    return true;
}

} // namespace host
