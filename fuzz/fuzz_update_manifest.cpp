// The update manifest as a login reply carries it: whatever text arrives, the reader keeps only what
// it can use, never an application update it was not told of, tips it can hand out, and patches only
// when every one of them has a plain archive name of its own.
#include "Download/DownLoadManager.h"

#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static DownLoadManager manager;
    Json::Value reply(Json::objectValue);
    reply["gameVersionInfos"] = std::string(reinterpret_cast<const char *>(data), size);
    manager.FillUpdateInfo(reply);
    if (manager.appUpdate() && !manager.appNeedUpdate())
        std::abort();
    const std::string tip = manager.Getromdomstr();
    const std::vector<std::string> &tips = manager.tips();
    if (tips.empty() ? !tip.empty() : std::find(tips.begin(), tips.end(), tip) == tips.end())
        std::abort();
    // Patches are kept all or none: each a plain archive name of its own, with an address.
    std::set<std::string> names;
    for (const HUpdateInfo &patch : manager.patches()) {
        const std::string &name = patch.updateFileName;
        if (!DownLoadManager::isPlainArchiveName(name) || name.find('/') != std::string::npos ||
            !names.insert(name).second || patch.updatePackageUrl.empty())
            std::abort(); // a name that could reach another file, or one file for two patches
    }
    return 0;
}
