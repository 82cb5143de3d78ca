// What the tests of the stand-ins' web pages read in a page and fetch as a browser would: the values of an
// attribute, addresses resolved against the page's, and the resources a page references, each served with
// its type.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>
#include <string>
#include <vector>

namespace pagechecks {

// The stand-ins' entities undone.
inline std::string unescaped(std::string text)
{
    const std::pair<const char *, const char *> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto &[entity, character] : entities)
        for (size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += 1)
            text.replace(at, std::string(entity).size(), character);
    return text;
}

// The values of `attribute` in the tags named `tag` ("" for any tag) in document order, entities undone.
inline std::vector<std::string> attributeValues(const std::string &html, const std::string &attribute,
                                                const std::string &tag = "")
{
    std::vector<std::string> values;
    const std::regex pattern("<" + (tag.empty() ? std::string("[a-z]+") : tag) + "\\b[^>]*\\s" + attribute +
                             "=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), pattern); it != std::sregex_iterator(); ++it)
        values.push_back(unescaped((*it)[1]));
    return values;
}

// `reference` as a browser resolves it on the page at `pageUrl`: an address with a scheme as it is, "/x" on
// the page's server, anything else beside the page.
inline std::string resolved(const std::string &pageUrl, const std::string &reference)
{
    if (reference.find("://") != std::string::npos)
        return reference;
    const size_t serverEnd = pageUrl.find('/', pageUrl.find("://") + 3);
    const std::string server = pageUrl.substr(0, serverEnd);
    if (!reference.empty() && reference[0] == '/')
        return server + reference;
    const std::string path = serverEnd == std::string::npos ? "/" : pageUrl.substr(serverEnd);
    const std::string directory = path.substr(0, path.substr(0, path.find('?')).rfind('/') + 1);
    return server + directory + reference;
}

// A GET of an absolute http address.
inline httplib::Result fetch(const std::string &url, const httplib::Headers &headers = {})
{
    const size_t serverEnd = url.find('/', url.find("://") + 3);
    httplib::Client client(url.substr(0, serverEnd));
    client.set_read_timeout(10, 0);
    return client.Get(serverEnd == std::string::npos ? "/" : url.substr(serverEnd), headers);
}

// Every style sheet, picture and web link of the page at `pageUrl` is served, with its type.
inline void expectReferencesServed(const std::string &pageUrl, const std::string &html)
{
    const std::pair<std::vector<std::string>, const char *> references[] = {
        {attributeValues(html, "href", "link"), "text/css"},
        {attributeValues(html, "src", "img"), "image/png"},
        {attributeValues(html, "href", "a"), "text/html"},
    };
    for (const auto &[addresses, type] : references)
        for (const std::string &address : addresses) {
            const std::string url = resolved(pageUrl, address);
            if (url.compare(0, 7, "http://") != 0)
                continue; // an action of the SDK's ("ios://"), not a load
            const httplib::Result got = fetch(url);
            ASSERT_TRUE(got) << url << " (on " << pageUrl << ")";
            EXPECT_EQ(got->status, 200) << url << " (on " << pageUrl << ")";
            EXPECT_EQ(got->get_header_value("Content-Type").rfind(type, 0), 0u)
                << url << " is " << got->get_header_value("Content-Type");
        }
}

} // namespace pagechecks
