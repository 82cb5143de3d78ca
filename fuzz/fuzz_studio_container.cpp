// The editor's binary container over hostile bytes: it is refused, or every node reachable from the root
// answers a type, a name and a value inside its bytes, and the walk ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "Studio/Json/StudioLoader.h"

using tern2d::extension::StudioLoader;
using tern2d::extension::stExpStudioNode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exact-size writable copy: the loader may blank "null" texts, and any read past the end shows.
    std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
    if (size) {
        std::memcpy(bytes.get(), data, size);
    }
    StudioLoader loader;
    if (!loader.ReadStudioBinBuff(bytes.get(), size)) {
        if (loader.GetRootNode() != nullptr) {
            std::abort();
        }
        return 0;
    }
    std::vector<stExpStudioNode *> pending(1, loader.GetRootNode());
    std::set<stExpStudioNode *> visited;
    while (!pending.empty()) {
        stExpStudioNode *node = pending.back();
        pending.pop_back();
        // An accepted container is a tree: the walk meets no node twice, so it ends.
        if (!visited.insert(node).second) {
            std::abort();
        }
        int type = node->GetType(&loader);
        if (type < 0 || type > 6) {
            std::abort();
        }
        volatile size_t sink = std::strlen(node->GetName(&loader)) + std::strlen(node->GetValue(&loader));
        sink = sink + std::strlen(node->GetValue(&loader));
        (void)sink;
        int count = node->GetChildNum();
        stExpStudioNode *children = node->GetChildArray(&loader);
        if (count < 0 || count > 255 || (count > 0 && children == nullptr)) {
            std::abort();
        }
        for (int i = 0; i < count; ++i) {
            pending.push_back(&children[i]);
        }
    }
    return 0;
}
