// Editor scenes from hostile bytes: the same bytes written as a JSON scene and as a binary one, each read
// in both attach modes with a script engine installed (the trigger list becomes text) and without one
// (triggers are filed), then searched by tag and let go.
namespace {
const char *const kFuzzName = "fuzz_scene";
}

#include <cstdint>
#include <cstdlib>
#include <string>

#include "HeadlessFuzz.h"

#include "Studio/Action/CCActionManager.h"
#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "Studio/Reader/SceneReader.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "script_support/CCScriptSupport.h"

#include "ScriptTextSink.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

void readAll(const std::string &json, const std::string &binary)
{
    for (const std::string *path : {&json, &binary})
        for (AttachComponentType mode : {ATTACH_EMPTY_NODE, ATTACH_RENDER_NODE}) {
            CCPoolManager::sharedPoolManager()->push();
            SceneReader *reader = SceneReader::sharedSceneReader();
            if (CCNode *root = reader->createNodeWithSceneFile(path->c_str(), mode)) {
                reader->getNodeByTag(root->getTag() + 1);
                root->visit();
            }
            CCPoolManager::sharedPoolManager()->pop();
        }
}

} // namespace

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Before the first input and before the fuzzer starts a thread of its own: the environment is changed
// only here.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Components may start music: the silent output is enough.
    setenv("ALSOFT_DRIVERS", "null", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::makeContext(kFuzzName);
    const std::string json = fuzzsupport::writeScratch(kFuzzName, "scene.json", data, size);
    const std::string binary = fuzzsupport::writeScratch(kFuzzName, "scene.csb", data, size);

    CCScriptEngineManager::sharedManager()->setScriptEngine(new fuzzsupport::ScriptTextSink());
    readAll(json, binary);
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    readAll(json, binary);

    // Ends the trigger manager and the audio engine and lets the last root go.
    SceneReader::sharedSceneReader()->purge();
    // What render components loaded: armature exports and the animations of UI layouts.
    CCArmatureDataManager::purge();
    ActionManager::shareManager()->releaseActions();
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    return 0;
}
