// The SAX parser over hostile XML: every event must carry well-formed arguments, start and end
// events must balance, and a failed parse must have sent nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/CCSAXParser.h"

namespace {

class Checker : public tern2d::CCSAXDelegator
{
public:
    void startElement(void *, const char *name, const char **attributes) override
    {
        size_t n = 0;
        while (attributes[n] != nullptr) {
            if (attributes[n + 1] == nullptr) {
                std::abort(); // a name without its value
            }
            n += 2;
        }
        open.push_back(name);
        ++events;
    }
    void endElement(void *, const char *name) override
    {
        if (open.empty() || open.back() != name) {
            std::abort();
        }
        open.pop_back();
        ++events;
    }
    void textHandler(void *, const char *s, int len) override
    {
        if (len < 0 || std::strlen(s) != static_cast<size_t>(len)) {
            std::abort();
        }
        ++events;
    }

    std::vector<std::string> open;
    size_t events = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tern2d::CCSAXParser parser;
    Checker checker;
    parser.setDelegator(&checker);
    bool ok = parser.parse(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));
    if ((!ok && checker.events != 0) || !checker.open.empty()) {
        std::abort();
    }
    return 0;
}
