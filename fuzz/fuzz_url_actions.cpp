// Hostile addresses through the URL table of the publisher's pages, the query splitting and the value
// decoding: a match always names a table entry, query keys and values hold no separators, the query is
// split once, and every decoded text is valid UTF-8 or nil.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Common/StringUtils.h"
#include "Core/H5Forwarding/TZBaseAction.h"
#include "Core/H5Forwarding/TZNavigatorMap.h"
#include "Core/H5Forwarding/TZNavigatorURL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const TZNavigatorMap &map = TZNavigatorMap::navigatorMap();

    std::shared_ptr<TZNavigatorURL> url = TZNavigatorURL::URLWithString(text);
    if (const vesk::Text name = map.classNameForURLString(text)) {
        bool known = false;
        for (const auto &entry : map.configDataDict())
            known = known || entry.second == *name;
        if (!known || !url)
            std::abort();
    }
    if (url) {
        std::shared_ptr<const TZNavigatorURL::Query> query = url->queryDict();
        if (query.get() != url->queryDict().get() || query.get() == nullptr) {
            if (url->query().has_value())
                std::abort();
        }
        if (query) {
            for (const auto &entry : *query) {
                if (entry.first.find_first_of("&=") != std::string::npos ||
                    entry.second.find_first_of("&=") != std::string::npos)
                    std::abort();
                if (const vesk::Text value = TZBaseAction::URLEncodedString_ch(entry.second)) {
                    if (!StringUtils::isUtf8(*value))
                        std::abort();
                }
            }
        }
    }
    if (const vesk::Text decoded = TZBaseAction::URLEncodedString_ch(text)) {
        if (!StringUtils::isUtf8(*decoded))
            std::abort();
    }
    return 0;
}
