// A small XML property-list file whose root is a dictionary, read for its text entries. Entries of
// other kinds are kept as they were written, so rewriting the file loses nothing.
#pragma once

#include <map>
#include <optional>
#include <string>

class PlistTextDictionary
{
public:
    enum class LoadResult
    {
        Loaded,
        Missing,    // no file at the path
        Unreadable, // a file (or directory) that cannot be read as a property list with a dictionary root
    };

    // Parses a whole document; nothing when it is not a property list with a dictionary at its root.
    static std::optional<PlistTextDictionary> parse(const std::string &xml);
    static LoadResult load(const std::string &path, PlistTextDictionary &out);

    // The text under `key`; nothing when the key is absent or holds another kind of value.
    std::optional<std::string> text(const std::string &key) const;
    void setText(const std::string &key, const std::string &value);
    bool empty() const { return m_entries.empty(); }

    // The whole document, in the platform's XML property-list form (keys in sorted order).
    std::string serialize() const;

private:
    struct Entry
    {
        bool isText = false;
        std::string value; // the text, or the element's XML for other kinds
    };
    std::map<std::string, Entry> m_entries;
};
