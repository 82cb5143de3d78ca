// The property-list reader over hostile text, and the writer over whatever the reader accepts: what is
// written must read back, and writing that again must give the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cocoa/CCDictionary.h"
#include "platform/linux/CCPlistFile.h"

namespace {

bool writeWrapped(tern2d::CCObject *value, std::string &out)
{
    tern2d::CCDictionary *wrapper = new tern2d::CCDictionary();
    wrapper->setObject(value, "root");
    const bool ok = tern2d::ccPlistSerialize(wrapper, out);
    wrapper->release();
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tern2d::CCObject *root = tern2d::ccPlistParse(reinterpret_cast<const char *>(data), size);
    if (!root)
        return 0;
    std::string first;
    const bool written = writeWrapped(root, first);
    root->release();
    if (!written)
        return 0; // nests deeper than the writer allows

    tern2d::CCObject *again = tern2d::ccPlistParse(first.data(), first.size());
    tern2d::CCDictionary *dict = dynamic_cast<tern2d::CCDictionary *>(again);
    if (!dict)
        std::abort(); // the writer produced something its own reader refuses
    std::string second;
    if (!tern2d::ccPlistSerialize(dict, second) || second != first)
        std::abort(); // a value changed on the way through
    dict->release();
    return 0;
}
