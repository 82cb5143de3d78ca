// The web view's reading of a fetched page: its charset (from the reply's type or the page's meta),
// the conversion to UTF-8, the title, the text and the links. Whatever a server sends, the reader must
// not crash, and everything it hands on to drawing must be valid UTF-8.
#include "ui/PageReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool validUtf8(const std::string &s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || c == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

const char *const kTypes[] = {"text/html", "text/html; charset=gbk", "text/html; charset=big5", "text/plain",
                              "text/html; charset=utf-16", ""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the reply's Content-Type.
    const std::string type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    const std::string body(reinterpret_cast<const char *>(data + 1), size - 1);
    const host::ui::Page page = host::ui::PageReader::read(body, type);
    if (!validUtf8(page.title) || !validUtf8(page.text) || page.charset.empty())
        std::abort();
    for (const std::string &link : page.links)
        if (!validUtf8(link))
            std::abort();
    return 0;
}
