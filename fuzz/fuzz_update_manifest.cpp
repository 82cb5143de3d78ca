// The update manifest as a login reply carries it: whatever text arrives, the reader keeps only what
// it can use, never an application update it was not told of, and tips it can hand out.
#include "Download/DownLoadManager.h"

#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
    for (const HUpdateInfo &patch : manager.patches()) {
        const std::string &name = patch.updateFileName;
        if (DownLoadManager::isSafeFileName(name) &&
            (name[0] == '/' || name.find('\\') != std::string::npos || name == ".." || name.rfind("../", 0) == 0 ||
             name.find("/../") != std::string::npos))
            std::abort(); // a name that leaves the documents directory taken as safe
    }
    return 0;
}
