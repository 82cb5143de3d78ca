/*
 * Builds a node tree from a scene file and keeps its root for later lookups by tag. The extension
 * selects the JSON or the binary path; both turn game objects into nodes through a short-lived
 * `Components` holder, descend into their children and pass the scene's triggers to `TriggerMng`.
 * For a game object the order is fixed: read the components, place the node, set its properties,
 * attach the components, then create the children under it. The root stays in `_node` until
 * another load replaces it or `purge` drops it.
 */
#include "Studio/Reader/SceneReader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SimpleAudioEngine.h"
#include "Studio/Components/CCComAttribute.h"
#include "Studio/Components/CCComAudio.h"
#include "Studio/Components/CCComController.h"
#include "Studio/Components/CCComRender.h"
#include "Studio/Components/ComponentSource.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "Studio/Trigger/TriggerMng.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace extension {

// Set by `sharedSceneReader` and cleared both by `purge` and by the destructor of the reader it
// points to.
SceneReader *SceneReader::_sharedReader = nullptr;

namespace {

// Binary positions: the root's top-level game objects, trigger list and components, and a game
// object's class name, children and components.
const int kRootObjects = 11;
// Positions count from 0, so this member exists only when the root has at least 16 members; hence
// the tests of the form `count > kRootComponents`.
const int kRootComponents = 15;
// The second member. Its name is compared as well as its position, so an object with something
// else here is passed over.
const int kObjectClassName = 1;
const int kObjectChildren = 12;
const int kObjectComponents = 13;

DictionaryHelper *json()
{
    return DictionaryHelper::shareHelper();
}

// From the last "." to the end, upper-cased; empty without a ".".
std::string upperExtension(const char *fileName)
{
    // `strrchr` must not be given null. A null name gives an empty extension, which matches
    // neither format; "level.v2.csb" gives ".CSB".
    const char *dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    std::string ext = dot ? dot : "";
    // `toupper` is defined only for values that fit an unsigned char (and EOF), so the parameter
    // type keeps a negative char from reaching it.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext;
}

// The node is used without a null check, so callers first test that the count covers its position.
bool named(StudioLoader *loader, stExpStudioNode *node, const char *name)
{
    return std::strcmp(node->GetName(loader), name) == 0;
}

// The components of one game object while it is read: the render component apart (a later one replaces
// an earlier one), the others in reading order. What is never attached goes with this holder.
class Components
{
public:
    // `create` gives an autoreleased array; the extra reference keeps it until the destructor
    // releases it.
    Components() : m_list(CCArray::create()), m_render(nullptr) { m_list->retain(); }
    ~Components()
    {
        m_list->release();
        CC_SAFE_RELEASE(m_render);
    }
    // A copy would release the same array and render component a second time.
    Components(const Components &) = delete;
    Components &operator=(const Components &) = delete;

    // Creates the component of the class, lets it read the entry and keeps it when that succeeds.
    void read(const char *className, const ComponentSource &source)
    {
        // An entry with no class name or an unknown one yields null and is skipped, and the
        // entries after it are still read.
        CCComponent *component = className ? ObjectFactory::getInstance()->createComponent(className) : nullptr;
        if (!component || !component->serialize(const_cast<ComponentSource *>(&source)))
            return;
        if (CCComRender *render = dynamic_cast<CCComRender *>(component))
            replaceRetained(m_render, render);
        else
            m_list->addObject(component);
    }

    void readJson(const rapidjson::Value &object)
    {
        const int count = json()->getArrayCount_json(object, "components");
        for (int i = 0; i < count; ++i) {
            const rapidjson::Value &entry = json()->getSubDictionary_json(object, "components", i);
            // A null entry ends the list instead of being skipped, so entries behind it are not
            // read.
            if (entry.IsNull())
                break;
            // The source lives for one pass of the loop and only points at the entry, so a
            // component has to take what it needs during `serialize`.
            ComponentSource source;
            source.json = &entry;
            read(json()->getStringValue_json(entry, "classname"), source);
        }
    }

    void readBinary(StudioLoader *loader, stExpStudioNode *list)
    {
        stExpStudioNode *entries = list->GetChildArray(loader);
        const int count = entries ? list->GetChildNum() : 0;
        for (int i = 0; i < count; ++i) {
            ComponentSource source;
            source.loader = loader;
            // Points at the first member of the entry, not at the entry itself, and the count goes
            // with it: 0 when there are no members.
            source.node = entries[i].GetChildArray(loader);
            source.childCount = source.node ? entries[i].GetChildNum() : 0;
            // The class name sits at position 1, so at least two members are needed. Otherwise
            // `read` gets a null name and ignores the entry.
            const bool hasClassName = source.childCount > 1 && named(loader, &source.node[1], "classname");
            read(hasClassName ? source.node[1].GetValue(loader) : nullptr, source);
        }
    }

    // The game object's node, added to `parent` (none for the scene root): a new empty node
    // carrying the render component as its last component, or the render component's own node.
    CCNode *place(CCNode *parent, AttachComponentType mode)
    {
        // The scene root is a new plain node in either mode, so a render component read for it is
        // dropped.
        if (!parent) {
            dropRender();
            return CCNode::create();
        }
        // The render component's own node is used only if there is such a component, the mode
        // permits it and it has a node. A render component without a node therefore goes onto a
        // new node even in the other mode.
        if (m_render && mode != ATTACH_EMPTY_NODE && m_render->getNode()) {
            // The component is the node's only holder until the parent takes it.
            CCNode *node = m_render->getNode();
            parent->addChild(node);
            // This must follow `addChild`, when the parent already holds the node. The component
            // is not put in the list, so a node placed this way does not carry it.
            m_render->setNode(nullptr);
            dropRender();
            return node;
        }
        CCNode *node = CCNode::create();
        // The list takes its own reference, so the component survives `dropRender` below. As it is
        // appended only here, `attachTo` has to run after `place`.
        if (m_render)
            m_list->addObject(m_render);
        dropRender();
        parent->addChild(node);
        return node;
    }

    void dropRender() { CC_SAFE_RELEASE_NULL(m_render); }

    // A second component of a name already attached is refused by the node.
    void attachTo(CCNode *node)
    {
        for (unsigned int i = 0; i < m_list->count(); ++i)
            node->addComponent(static_cast<CCComponent *>(m_list->objectAtIndex(i)));
    }

private:
    CCArray *m_list;
    CCComRender *m_render;
};

} // namespace

SceneReader::SceneReader() : _node(nullptr)
{
    // The same pairs the component classes register at start-up; the factory keeps the first.
    ObjectFactory *factory = ObjectFactory::getInstance();
    factory->registerType(ObjectFactory::TInfo("CCComAttribute", &CCComAttribute::createInstance));
    factory->registerType(ObjectFactory::TInfo("CCComRender", &CCComRender::createInstance));
    factory->registerType(ObjectFactory::TInfo("CCComAudio", &CCComAudio::createInstance));
    factory->registerType(ObjectFactory::TInfo("CCComController", &CCComController::createInstance));
}

SceneReader::~SceneReader()
{
    // Clears the shared pointer when the shared reader goes by another way than `purge`, so that
    // `sharedSceneReader` makes a new one instead of returning a dead object.
    if (_sharedReader == this)
        _sharedReader = nullptr;
    CC_SAFE_RELEASE_NULL(_node);
}

SceneReader *SceneReader::sharedSceneReader()
{
    if (!_sharedReader)
        _sharedReader = new SceneReader();
    return _sharedReader;
}

const char *SceneReader::sceneReaderVersion()
{
    return "1.2.0.0";
}

void SceneReader::purge()
{
    DictionaryHelper::purgeDictionaryHelper();
    // Asking for the instance first means there is one for `destroyInstance` to destroy, even if
    // no scene was loaded.
    TriggerMng::getInstance();
    TriggerMng::destroyInstance();
    TernAudio::SimpleAudioEngine::end();
    // Drops the root of the reader `purge` was called on, which need not be the shared one; the
    // shared reader's root goes with its destructor.
    setRoot(nullptr);
    SceneReader *shared = _sharedReader;
    _sharedReader = nullptr;
    // Comes last because `shared` may be this very object: no member may be touched after it.
    delete shared;
}

void SceneReader::setRoot(CCNode *node)
{
    replaceRetained(_node, node);
}

// The reader keeps its own reference to the node it returns. A scene file that cannot be read or
// parsed leaves the earlier root in place and returns it, null if there was none, while an
// extension other than these two returns null.
CCNode *SceneReader::createNodeWithSceneFile(const char *fileName, AttachComponentType attachComponent)
{
    const std::string ext = upperExtension(fileName);
    if (ext == ".JSON") {
        rapidjson::Document doc;
        if (!readJson(fileName, doc))
            return _node;
        // If the top object's class name is not "CCNode", `createObject` gives null, and the
        // earlier root is still replaced. The triggers are parsed either way.
        setRoot(createObject(doc, nullptr, attachComponent, 0));
        TriggerMng::getInstance()->parse(doc);
        return _node;
    }
    if (ext == ".CSB")
        return readBinary(fileName, attachComponent);
    CCLog("read json file extension [%s] error!\n", fileName ? fileName : "");
    return nullptr;
}

bool SceneReader::readJson(const char *fileName, rapidjson::Document &doc)
{
    if (!fileName)
        return false;
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    unsigned long size = 0;
    std::unique_ptr<unsigned char[]> data(
        files->getFileData(files->fullPathForFilename(fileName).c_str(), "r", &size, true));
    // An absent file, an empty one and one starting with a zero byte all fail here, before the
    // parser runs.
    if (!data || size == 0 || data[0] == 0)
        return false;
    // Iterative, so that deep nesting in the text cannot exhaust the stack while parsing.
    doc.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char *>(data.get()), size);
    return !doc.HasParseError();
}

CCNode *SceneReader::readBinary(const char *fileName, AttachComponentType attachComponent)
{
    if (!fileName)
        return _node;
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    unsigned long size = 0;
    // The loader reads a stored body in place: the bytes outlive it.
    std::unique_ptr<unsigned char[]> data(
        files->getFileData(files->fullPathForFilename(fileName).c_str(), "rb", &size, true));
    if (!data || size == 0 || data[0] == 0)
        return _node;
    // Declared after `data`, so it is destroyed first, as locals go in reverse order.
    StudioLoader loader;
    if (!loader.ReadStudioBinBuff(reinterpret_cast<char *>(data.get()), size))
        return _node;
    stExpStudioNode *root = loader.GetRootNode();
    stExpStudioNode *members = root ? root->GetChildArray(&loader) : nullptr;
    // Type 3 is an object. The members are read by position from here on, so there must be at
    // least one.
    if (!members || root->GetType(&loader) != 3 || root->GetChildNum() < 1)
        return _node;
    const int count = root->GetChildNum();

    CCNode *node = CCNode::create();
    Components components;
    if (count > kRootComponents && named(&loader, &members[kRootComponents], "components"))
        components.readBinary(&loader, &members[kRootComponents]);
    // The root does not go through `place`, so its render component is dropped here, matching what
    // the JSON path does for an object without a parent.
    components.dropRender();
    setPropertyFromJsonDict(&loader, members, count, node);
    components.attachTo(node);

    if (count > kRootObjects) {
        stExpStudioNode *list = &members[kRootObjects];
        stExpStudioNode *objects = list->GetChildArray(&loader);
        const int objectCount = objects ? list->GetChildNum() : 0;
        // The root counts as depth 0, so its objects start at 1, as they do in the JSON path.
        for (int i = 0; i < objectCount; ++i)
            createObject(&loader, &objects[i], node, attachComponent, 1);
    }
    // The members lie in the container, so they are parsed while the loader is open. The root is
    // replaced only after this, so the early returns above leave the previous scene untouched.
    TriggerMng::getInstance()->parse(&loader, members, count);
    setRoot(node);
    return _node;
}

// Creates one game object and then its children by recursion. Null means that nothing was added to
// the parent, and the callers in the loops simply go on with the next object.
CCNode *SceneReader::createObject(const rapidjson::Value &dict, CCNode *parent, AttachComponentType attachComponent,
                                  int depth)
{
    const char *className = json()->getStringValue_json(dict, "classname");
    // The parser copes with any nesting, but this function uses the native stack for each level,
    // so the depth limit bounds it. An object beyond the limit is left out together with its
    // subtree.
    if (depth > kMaxTreeDepth || !className || std::strcmp(className, "CCNode") != 0)
        return nullptr;

    Components components;
    components.readJson(dict);
    CCNode *node = components.place(parent, attachComponent);
    setPropertyFromJsonDict(dict, node);
    components.attachTo(node);

    const int count = json()->getArrayCount_json(dict, "gameobjects");
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value &child = json()->getSubDictionary_json(dict, "gameobjects", i);
        // As with components, a null entry ends the list of children.
        if (child.IsNull())
            break;
        createObject(child, node, attachComponent, depth + 1);
    }
    return node;
}

CCNode *SceneReader::createObject(StudioLoader *loader, stExpStudioNode *object, CCNode *parent,
                                  AttachComponentType attachComponent, int depth)
{
    if (!loader || !object || depth > kMaxTreeDepth)
        return nullptr;
    stExpStudioNode *members = object->GetChildArray(loader);
    const int count = members ? object->GetChildNum() : 0;
    // `count <= kObjectClassName` is tested first, so that position 1 is read only when it exists;
    // an object without members has a count of 0 and stops here.
    if (count <= kObjectClassName || !named(loader, &members[kObjectClassName], "classname") ||
        std::strcmp(members[kObjectClassName].GetValue(loader), "CCNode") != 0)
        return nullptr;

    // The holder lives until this function returns, so it is still there while the children are
    // created; each child has a holder of its own.
    Components components;
    if (count > kObjectComponents && named(loader, &members[kObjectComponents], "components"))
        components.readBinary(loader, &members[kObjectComponents]);
    CCNode *node = components.place(parent, attachComponent);
    setPropertyFromJsonDict(loader, members, count, node);
    components.attachTo(node);

    if (count > kObjectChildren) {
        stExpStudioNode *list = &members[kObjectChildren];
        stExpStudioNode *children = list->GetChildArray(loader);
        const int childCount = children ? list->GetChildNum() : 0;
        for (int i = 0; i < childCount; ++i)
            createObject(loader, &children[i], node, attachComponent, depth + 1);
    }
    return node;
}

// Every property is written, with a default where the member is missing: visible, tag -1 and scale
// 1. This also overwrites what a render component's own node had set before.
void SceneReader::setPropertyFromJsonDict(const rapidjson::Value &dict, CCNode *node)
{
    DictionaryHelper *helper = json();
    node->setPosition(CCPoint(helper->getFloatValue_json(dict, "x"), helper->getFloatValue_json(dict, "y")));
    node->setVisible(helper->getIntValue_json(dict, "visible", 1) != 0);
    node->setTag(helper->getIntValue_json(dict, "objecttag", -1));
    node->setZOrder(helper->getIntValue_json(dict, "zorder"));
    node->setScaleX(helper->getFloatValue_json(dict, "scalex", 1.0f));
    node->setScaleY(helper->getFloatValue_json(dict, "scaley", 1.0f));
    node->setRotation(helper->getFloatValue_json(dict, "rotation"));
}

// Goes through the members that are present, in file order, and turns their text into numbers:
// "1.5" for "scalex" becomes 1.5. Unlike the JSON form it applies no defaults, so a missing member
// leaves the node's value as it was, and of two members with one name the later wins.
void SceneReader::setPropertyFromJsonDict(StudioLoader *loader, stExpStudioNode *members, int count, CCNode *node)
{
    for (int i = 0; i < count; ++i) {
        const std::string name = members[i].GetName(loader);
        const char *value = members[i].GetValue(loader);
        if (name == "x")
            node->setPositionX(static_cast<float>(std::atof(value)));
        else if (name == "y")
            node->setPositionY(static_cast<float>(std::atof(value)));
        else if (name == "visible")
            node->setVisible(std::atoi(value) != 0);
        else if (name == "objecttag")
            node->setTag(std::atoi(value));
        else if (name == "zorder")
            node->setZOrder(std::atoi(value));
        else if (name == "scalex")
            node->setScaleX(static_cast<float>(std::atof(value)));
        else if (name == "scaley")
            node->setScaleY(static_cast<float>(std::atof(value)));
        else if (name == "rotation")
            node->setRotation(static_cast<float>(std::atof(value)));
    }
}

CCNode *SceneReader::getNodeByTag(int tag)
{
    if (!_node)
        return nullptr;
    // The root is compared here because `nodeByTag` looks only at what lies below the node it is
    // given.
    if (_node->getTag() == tag)
        return _node;
    return nodeByTag(_node, tag);
}

// Walked with a stack of its own rather than by recursion: the tree may be as deep as its owner made it.
CCNode *SceneReader::nodeByTag(CCNode *parent, int tag)
{
    // Each entry is a child list and the index of the next child to visit. A subtree is finished
    // before the next sibling: if A (tag 1) has a child C (tag 2) and is followed by B (tag 2), a
    // search for 2 finds C.
    std::vector<std::pair<CCArray *, unsigned int>> stack;
    if (parent && parent->getChildren())
        stack.emplace_back(parent->getChildren(), 0);
    while (!stack.empty()) {
        CCArray *children = stack.back().first;
        // A reference into the vector, which `emplace_back` below may move. The index is therefore
        // advanced before that call and not used after it.
        unsigned int &next = stack.back().second;
        if (next >= children->count()) {
            stack.pop_back();
            continue;
        }
        CCNode *child = static_cast<CCNode *>(children->objectAtIndex(next++));
        if (child->getTag() == tag)
            return child;
        // Leaves without children are not pushed. After a subtree is popped, the saved index
        // resumes with the sibling behind it.
        if (child->getChildren() && child->getChildren()->count() > 0)
            stack.emplace_back(child->getChildren(), 0);
    }
    return nullptr;
}

} // namespace extension
} // namespace tern2d
