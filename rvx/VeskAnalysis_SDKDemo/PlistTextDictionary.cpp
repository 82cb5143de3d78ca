/*
 * Turns an XML property list into a sorted map of entries and back again. parse splits the root
 * dictionary into key and value pairs, load puts the file checks in front of it, and serialize
 * writes the map out. String values are held as decoded text and escaped again on output, while
 * other kinds are held as ready XML and written without escaping; isText tells the two apart.
 */
#include "VeskAnalysis_SDKDemo/PlistTextDictionary.h"

#include "xml/PlistText.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

std::optional<PlistTextDictionary> PlistTextDictionary::parse(const std::string &xml)
{
    // Whitespace is preserved so that leading, trailing or repeated spaces in a string are not
    // lost.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
        return std::nullopt;
    const tinyxml2::XMLElement *dict = doc.RootElement();
    if (dict && std::strcmp(dict->Name(), "plist") == 0)
        dict = dict->FirstChildElement();
    if (!dict || std::strcmp(dict->Name(), "dict") != 0)
        return std::nullopt;

    PlistTextDictionary result;
    std::string key;
    for (const tinyxml2::XMLElement *child = dict->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const tinyxml2::XMLElement *element = child->NextSiblingElement();
        if (std::strcmp(child->Name(), "key") != 0 || !host::plist::leafText(child, key) || !element)
            return std::nullopt;
        // Moves on to the value, so the loop's own step lands on the next key. A dictionary with
        // an odd number of children fails above, where the last key has no value.
        child = element;
        Entry entry;
        if (std::strcmp(element->Name(), "string") == 0 && host::plist::leafText(element, entry.value)) {
            entry.isText = true;
        } else {
            tinyxml2::XMLPrinter printer(nullptr, true);
            element->Accept(&printer);
            entry.value = printer.CStr();
        }
        // A repeated key overwrites the earlier entry, so the last one wins.
        result.m_entries[key] = std::move(entry);
    }
    return result;
}

PlistTextDictionary::LoadResult PlistTextDictionary::load(const std::string &path, PlistTextDictionary &out)
{
    struct stat st;
    // Only a path that does not exist counts as Missing, for which storeNow starts a new file. A
    // refused permission, for example, is Unreadable and keeps storeNow from overwriting the file.
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? LoadResult::Missing : LoadResult::Unreadable;
    if (!S_ISREG(st.st_mode))
        return LoadResult::Unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return LoadResult::Unreadable;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return LoadResult::Unreadable;
    std::optional<PlistTextDictionary> parsed = parse(bytes.str());
    if (!parsed)
        return LoadResult::Unreadable;
    // out is assigned only here, so it keeps its old content on the other results.
    out = std::move(*parsed);
    return LoadResult::Loaded;
}

std::optional<std::string> PlistTextDictionary::text(const std::string &key) const
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || !it->second.isText)
        return std::nullopt;
    return it->second.value;
}

void PlistTextDictionary::setText(const std::string &key, const std::string &value)
{
    m_entries[key] = Entry{true, value};
}

std::string PlistTextDictionary::serialize() const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n<dict>\n";
    for (const auto &[key, entry] : m_entries) {
        out += "\t<key>";
        host::plist::appendEscaped(key, out);
        out += "</key>\n\t";
        if (entry.isText) {
            out += "<string>";
            host::plist::appendEscaped(entry.value, out);
            out += "</string>\n";
        } else {
            out += entry.value;
            out += "\n";
        }
    }
    out += "</dict>\n</plist>\n";
    return out;
}
