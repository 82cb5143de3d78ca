/*
 * Converts XML property lists into the engine's containers and back. For reading, the file's bytes
 * go to ccPlistParse(), which builds an XML tree that convert() walks recursively together with
 * convertDictionary() and convertArray(). One invalid element fails the whole parse, and each
 * level releases the container it was filling on the way out. For writing, ccPlistSerialize()
 * collects text through appendDictionary() and appendValue(), which call each other for nested
 * containers. Numbers and booleans become CCString when read, so writing them again produces
 * string elements.
 */
#include "platform/linux/CCPlistFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include <tinyxml2.h>

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "xml/PlistText.h"

namespace tern2d {
namespace {

using tinyxml2::XMLElement;
using host::plist::appendEscaped;
using host::plist::isBlank;
using host::plist::leafText;
using host::plist::trimmed;

// Deeper nesting than this could not be read back (the XML reader stops at 100 element levels).
const int kMaxWriteDepth = 64;

// Only Value comes with an object in the out parameter. Skipped means the element is acceptable
// but has no counterpart, so the container carries on without it; Invalid makes every enclosing
// level give up.
enum class Parsed { Value, Skipped, Invalid };

// The decimal text of an integer element; false when it is not a whole number that fits 64 bits.
bool integerText(const std::string &raw, std::string &out)
{
    const std::string text = trimmed(raw);
    if (text.empty())
        return false;
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // mistaken for an overflow here.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Parsing must have consumed the whole text: "12abc" stops at 'a' and is refused.
    if (*end != '\0')
        return false;
    char buffer[32];
    // 18446744073709551615 overflows the signed parse but fits the unsigned one, while
    // 18446744073709551616 overflows both and is refused. Negative overflow must be turned away
    // first, because strtoull accepts a minus sign and would turn -9223372036854775809 into
    // 9223372036854775807.
    if (errno == ERANGE) {
        // Property lists also hold unsigned 64-bit values.
        if (text[0] == '-')
            return false;
        errno = 0;
        const unsigned long long big = std::strtoull(text.c_str(), &end, 10);
        if (errno == ERANGE || *end != '\0')
            return false;
        std::snprintf(buffer, sizeof buffer, "%llu", big);
    } else {
        // Printing the parsed value normalizes the text, so "+007" is stored as "7".
        std::snprintf(buffer, sizeof buffer, "%lld", value);
    }
    out = buffer;
    return true;
}

// The shortest text that reads back as the same double: 0.5 gives "0.5", 2.0 gives "2", 770.0 gives "770".
bool realText(const std::string &raw, std::string &out)
{
    const std::string text = trimmed(raw);
    if (text.empty())
        return false;
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0')
        return false;
    char buffer[40];
    // Whole numbers keep their plain digits ("770", not "7.7e+02"), so readers taking intValue() see them.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e17) {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        out = buffer;
        return true;
    }
    // Tries one more significant digit each round until the text reads back as the same value. For
    // 0.25, precision 1 gives "0.2", which differs, and precision 2 gives "0.25", which ends the
    // loop. Seventeen digits are enough for any finite double. NaN never compares equal, even to
    // itself, so it needs its own way out.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::isnan(value) || std::strtod(buffer, nullptr) == value)
            break;
    }
    out = buffer;
    return true;
}

Parsed convert(const XMLElement *element, CCObject *&out);

Parsed convertDictionary(const XMLElement *element, CCObject *&out)
{
    CCDictionary *dict = new CCDictionary();
    std::string key;
    // Children are taken in pairs, a key and the element after it. Setting child to value at the
    // end of the body makes the loop's own step land on the next key. A value without a key, or a
    // last key without a value, makes the dictionary invalid.
    for (const XMLElement *child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const XMLElement *value = child->NextSiblingElement();
        if (std::strcmp(child->Name(), "key") != 0 || !leafText(child, key) || !value) {
            dict->release();
            return Parsed::Invalid;
        }
        CCObject *object = nullptr;
        const Parsed parsed = convert(value, object);
        if (parsed == Parsed::Invalid) {
            dict->release();
            return Parsed::Invalid;
        }
        if (parsed == Parsed::Value) {
            dict->setObject(object, key);
            // convert() handed over one reference; giving it up leaves the object to the
            // dictionary, which must hold its own by now.
            object->release();
        }
        child = value;
    }
    out = dict;
    return Parsed::Value;
}

Parsed convertArray(const XMLElement *element, CCObject *&out)
{
    CCArray *array = new CCArray();
    for (const XMLElement *child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        CCObject *object = nullptr;
        const Parsed parsed = convert(child, object);
        if (parsed == Parsed::Invalid) {
            array->release();
            return Parsed::Invalid;
        }
        // Skipped elements close up, so a string, a data element and another string give an array
        // of two, and later indexes differ from positions in the file.
        if (parsed == Parsed::Value) {
            array->addObject(object);
            object->release();
        }
    }
    out = array;
    return Parsed::Value;
}

Parsed convert(const XMLElement *element, CCObject *&out)
{
    const char *name = element->Name();
    if (std::strcmp(name, "dict") == 0)
        return convertDictionary(element, out);
    if (std::strcmp(name, "array") == 0)
        return convertArray(element, out);
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        if (element->FirstChildElement())
            return Parsed::Invalid;
        out = new CCString(name[0] == 't' ? "1" : "0");
        return Parsed::Value;
    }
    std::string text;
    // This check comes before the remaining names are told apart, so a data or date element that
    // fails it is Invalid, not Skipped.
    if (!leafText(element, text))
        return Parsed::Invalid;
    if (std::strcmp(name, "string") == 0) {
        out = new CCString(text);
        return Parsed::Value;
    }
    std::string number;
    if (std::strcmp(name, "integer") == 0) {
        if (!integerText(text, number))
            return Parsed::Invalid;
        out = new CCString(number);
        return Parsed::Value;
    }
    if (std::strcmp(name, "real") == 0) {
        if (!realText(text, number))
            return Parsed::Invalid;
        out = new CCString(number);
        return Parsed::Value;
    }
    // The engine's containers have no type for these; their entries are left out.
    if (std::strcmp(name, "data") == 0 || std::strcmp(name, "date") == 0)
        return Parsed::Skipped;
    // Any other element name, including a key where a value is expected, rejects the whole list.
    return Parsed::Invalid;
}

// ---- writing ----

void appendIndent(int depth, std::string &out)
{
    out.append(static_cast<size_t>(depth), '\t');
}

bool appendValue(CCObject *object, int depth, std::string &out);

bool appendDictionary(CCDictionary *dict, int depth, std::string &out)
{
    if (!dict || dict->count() == 0) {
        appendIndent(depth, out);
        out += "<dict/>\n";
        return true;
    }
    appendIndent(depth, out);
    out += "<dict>\n";
    const bool integerKeys = dict->getKeyKind() == CCDictionary::kKeyKindInteger;
    CCDICT_FOREACH(dict, element)
    {
        CCObject *value = element->getObject();
        // The type is checked before the key is written because appendValue() writes nothing for
        // other objects. A key left without its value would make convertDictionary() refuse the
        // text or pair the keys wrongly.
        if (!dynamic_cast<CCString *>(value) && !dynamic_cast<CCArray *>(value) &&
            !dynamic_cast<CCDictionary *>(value))
            continue;
        appendIndent(depth + 1, out);
        out += "<key>";
        // Integer-keyed dictionaries keep their keys as decimal text rather than collapsing them into "".
        appendEscaped(integerKeys ? std::to_string(element->getIntKey()) : element->getStrKey(), out);
        out += "</key>\n";
        // On failure the text built so far stays in out; ccPlistSerialize() throws that buffer
        // away.
        if (!appendValue(value, depth + 1, out))
            return false;
    }
    appendIndent(depth, out);
    out += "</dict>\n";
    return true;
}

bool appendValue(CCObject *object, int depth, std::string &out)
{
    // The root is at depth 0 and its values at depth 1, so a value at depth 64 is still written
    // and one at 65 fails the whole write. This is also what ends the recursion for a container
    // that contains itself.
    if (depth > kMaxWriteDepth)
        return false;
    if (CCString *string = dynamic_cast<CCString *>(object)) {
        appendIndent(depth, out);
        out += "<string>";
        // Passing the length keeps bytes that follow an embedded NUL, which the bare pointer would
        // cut off.
        appendEscaped(std::string(string->getCString(), string->length()), out);
        out += "</string>\n";
        return true;
    }
    if (CCDictionary *dict = dynamic_cast<CCDictionary *>(object))
        return appendDictionary(dict, depth, out);
    if (CCArray *array = dynamic_cast<CCArray *>(object)) {
        appendIndent(depth, out);
        out += "<array>\n";
        for (unsigned int i = 0; i < array->count(); ++i) {
            if (!appendValue(array->objectAtIndex(i), depth + 1, out))
                return false;
        }
        appendIndent(depth, out);
        out += "</array>\n";
        return true;
    }
    return true; // boxed numbers and other objects are left out
}

} // namespace

CCObject *ccPlistParse(const char *text, size_t length)
{
    if (!text || length == 0)
        return nullptr;
    // Entities are decoded while parsing, and whitespace is preserved so that spaces at the ends
    // of a string value survive.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text, length) != tinyxml2::XML_SUCCESS)
        return nullptr;
    const XMLElement *root = doc.RootElement();
    // The plist wrapper is optional: a bare dict or array root is converted too. Inside a wrapper
    // only the first child element counts, and an empty wrapper gives null.
    if (root && std::strcmp(root->Name(), "plist") == 0)
        root = root->FirstChildElement();
    if (!root)
        return nullptr;
    CCObject *result = nullptr;
    return convert(root, result) == Parsed::Value ? result : nullptr;
}

CCObject *ccPlistReadFile(const std::string &fullPath)
{
    FILE *fp = std::fopen(fullPath.c_str(), "rb");
    if (!fp)
        return nullptr;
    struct stat st;
    // On Linux, opening a directory for reading succeeds, so the type is checked on the open
    // handle before any read.
    if (::fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(fp);
        return nullptr;
    }
    std::string text;
    char chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0)
        text.append(chunk, n);
    // fread returns 0 both at the end of the file and on an error. The error flag tells them apart
    // and has to be read before the stream is closed.
    const bool failed = std::ferror(fp) != 0;
    std::fclose(fp);
    return failed ? nullptr : ccPlistParse(text.data(), text.size());
}

bool ccPlistSerialize(CCDictionary *dict, std::string &out)
{
    // The text grows in a local string and is swapped into out only after everything was written,
    // so a failure leaves the caller's string as it was.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    if (!appendDictionary(dict, 0, text))
        return false;
    text += "</plist>\n";
    out.swap(text);
    return true;
}

} // namespace tern2d
