// A UI file's "animation" part from hostile bytes, as JSON and as a binary container: the shared action
// manager reads it over a small fixed widget tree, then every animation it names is played, stepped,
// posed and stopped, once more after the tree is gone, without touching anything it should not.
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "Studio/Action/CCActionManager.h"
#include "Studio/Action/CCActionObject.h"
#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Json/StudioLoader.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;
using namespace tern2d::extension;
using tern2d::ui::Widget;

namespace {

// Action tags 0 to 5, two deep, one tag used twice; the root is running, so actions on it advance.
Widget *makeTree()
{
    // Its own pool, so that dropping the tree destroys it at once, while its animations are still held.
    CCPoolManager::sharedPoolManager()->push();
    Widget *root = Widget::create();
    root->setActionTag(100);
    Widget *parents[2] = {Widget::create(), Widget::create()};
    parents[0]->setActionTag(1);
    parents[1]->setActionTag(2);
    for (int i = 0; i < 2; ++i) {
        root->addChild(parents[i]);
        for (int tag : {3 + i, 5, 2}) {
            Widget *leaf = Widget::create();
            leaf->setActionTag(tag);
            parents[i]->addChild(leaf);
        }
    }
    root->retain();
    CCPoolManager::sharedPoolManager()->pop();
    root->onEnter();
    return root;
}

void dropTree(Widget *root)
{
    root->onExit();
    root->cleanup();
    root->release();
}

// The animation names of a JSON "animation" object, and "" for the unnamed ones.
void jsonNames(const rapidjson::Value &animation, std::vector<std::string> &names)
{
    names.push_back("");
    if (!animation.IsObject() || !animation.HasMember("actionlist") || !animation["actionlist"].IsArray())
        return;
    for (const rapidjson::Value &action : animation["actionlist"].GetArray())
        if (action.IsObject() && action.HasMember("name") && action["name"].IsString())
            names.push_back(action["name"].GetString());
}

stExpStudioNode *childNamed(StudioLoader *loader, stExpStudioNode *node, const char *name)
{
    stExpStudioNode *children = node ? node->GetChildArray(loader) : nullptr;
    for (int i = 0; children && i < node->GetChildNum(); ++i)
        if (std::strcmp(children[i].GetName(loader), name) == 0)
            return &children[i];
    return nullptr;
}

void binaryNames(StudioLoader *loader, stExpStudioNode *animation, std::vector<std::string> &names)
{
    names.push_back("");
    stExpStudioNode *list = childNamed(loader, animation, "actionlist");
    stExpStudioNode *actions = list ? list->GetChildArray(loader) : nullptr;
    for (int i = 0; actions && i < list->GetChildNum(); ++i)
        if (stExpStudioNode *name = childNamed(loader, &actions[i], "name"))
            names.push_back(name->GetValue(loader));
}

void exercise(const char *file, const std::vector<std::string> &names, Widget *&tree)
{
    ActionManager *manager = ActionManager::shareManager();
    CCScheduler *scheduler = CCDirector::sharedDirector()->getScheduler();
    std::vector<ActionObject *> played;
    for (size_t round = 0; round < 2; ++round) {
        for (const std::string &name : names) {
            if (ActionObject *action = manager->playActionByName(file, name.c_str()))
                played.push_back(action);
        }
        for (int i = 0; i < 40; ++i)
            scheduler->update(1.0f / 30);
        for (ActionObject *action : played) {
            for (float t : {0.0f, 0.35f, -1.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()})
                action->updateToFrameByTime(t);
            action->setUnitTime(0.05f);
        }
        scheduler->update(1.0f / 30);
        // The screen closes; the second round plays its animations again.
        if (round == 0) {
            dropTree(tree);
            tree = nullptr;
        }
    }
    for (ActionObject *action : played)
        action->stop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CCPoolManager::sharedPoolManager()->push();
    std::vector<std::string> names;

    // As the JSON UI reader hands it over: the document's "animation", or the whole document.
    {
        const std::string text(reinterpret_cast<const char *>(data), size);
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        if (!doc.HasParseError()) {
            const rapidjson::Value &animation =
                doc.IsObject() && doc.HasMember("animation") ? doc["animation"] : static_cast<rapidjson::Value &>(doc);
            Widget *tree = makeTree();
            ActionManager::shareManager()->initWithDictionary("ui/fuzz.json", animation, tree);
            jsonNames(animation, names);
            exercise("fuzz.json", names, tree);
        }
    }

    // As the binary UI reader hands it over: the container's "animation" child, or its root.
    {
        std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
        if (size)
            std::memcpy(bytes.get(), data, size);
        StudioLoader loader;
        if (loader.ReadStudioBinBuff(bytes.get(), size)) {
            stExpStudioNode *animation = childNamed(&loader, loader.GetRootNode(), "animation");
            if (!animation)
                animation = loader.GetRootNode();
            Widget *tree = makeTree();
            ActionManager::shareManager()->initWithBinary("ui/fuzz.csb", tree, &loader, animation);
            names.clear();
            binaryNames(&loader, animation, names);
            exercise("fuzz.csb", names, tree);
        }
    }

    ActionManager::purge();
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
