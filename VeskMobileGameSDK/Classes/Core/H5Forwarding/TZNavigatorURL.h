// A URL of the SDK's web pages split into its parts, with its query as a dictionary. Parsing is strict:
// a text with a character a URL cannot hold (a space, a non-ASCII byte, a control character) or a "%"
// that starts no escape is no URL. Main thread.
#pragma once

#include "Common/VeskText.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class TZNavigatorURL
{
public:
    using Query = std::map<std::string, std::string>;

    // Null when the text does not parse as a URL.
    static std::shared_ptr<TZNavigatorURL> URLWithString(const std::string &text);

    const std::string &absoluteString() const { return m_text; }
    // As written (case kept); the host is the authority without user information and port, "" when the
    // URL has none; an absent path is "".
    const std::string &scheme() const { return m_scheme; }
    const std::string &host() const { return m_host; }
    const std::string &path() const { return m_path; }
    // The escaped query text without "?"; nil when the URL has none.
    const vesk::Text &query() const { return m_query; }

    // The query split at "&" and "=" (escapes kept): a piece without "=" is skipped, a value ends at its
    // second "=", a later key replaces an earlier one. Made on the first read and kept, so two reads give
    // the same dictionary; null when the URL has no query.
    std::shared_ptr<const Query> queryDict();
    void setQueryDict(std::shared_ptr<const Query> dict) { m_queryDict = std::move(dict); }

private:
    TZNavigatorURL() = default;

    std::string m_text;
    std::string m_scheme;
    std::string m_host;
    std::string m_path;
    vesk::Text m_query;
    std::shared_ptr<const Query> m_queryDict;
};
