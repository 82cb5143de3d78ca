// Trigger lists from hostile scene files: the bytes as a JSON root and as a binary container, each read
// with a script engine installed (the list becomes text) and without one (triggers are filed).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "Studio/Json/StudioLoader.h"
#include "Studio/Trigger/TriggerMng.h"
#include "cocoa/CCAutoreleasePool.h"
#include "script_support/CCScriptSupport.h"

#include "ScriptTextSink.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

void readBoth(const std::vector<char> &bytes)
{
    rapidjson::Document root;
    root.Parse(bytes.data(), bytes.size());
    if (!root.HasParseError())
        TriggerMng::getInstance()->parse(root);

    std::vector<char> copy(bytes);
    StudioLoader loader;
    if (loader.ReadStudioBinBuff(copy.data(), copy.size())) {
        stExpStudioNode *rootNode = loader.GetRootNode();
        TriggerMng::getInstance()->parse(&loader, rootNode->GetChildArray(&loader), rootNode->GetChildNum());
    }
    TriggerMng::destroyInstance();
    CCPoolManager::sharedPoolManager()->pop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<char> bytes(reinterpret_cast<const char *>(data), reinterpret_cast<const char *>(data) + size);
    CCScriptEngineManager::sharedManager()->setScriptEngine(new fuzzsupport::ScriptTextSink());
    readBoth(bytes);
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    readBoth(bytes);
    return 0;
}
