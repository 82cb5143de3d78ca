/*
 * Turns a JSON node-tree document into live nodes by recursion. A file is read to text, its sprite
 * sheets are put in the frame cache, and then each node object is built by the creator registered
 * under its class name, with its children loaded beneath it. A plain node object can name another
 * file, which sends control back to the file level, so the list of files in progress and the depth
 * counter are shared by the whole nested build. The creators must be registered by init() before
 * anything is loaded; until then every node object gives null.
 */
#include "Studio/ActionTimeline/NodeReader.h"
#include "Studio/ActionTimeline/SharedLoaderRegistry.h"

#include <algorithm>

#include "Studio/ActionTimeline/ActionTimelineCache.h"
#include "Studio/ActionTimeline/TimelineActionData.h"
#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/GUI/System/TouchGroup.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetPropertiesReader.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCDictionary.h"
#include "include/CCProtocols.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCFileUtils.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace tern2d;
using tern2d::extension::DictionaryHelper;

namespace studio {
namespace timeline {

namespace {

DictionaryHelper *json()
{
    return DictionaryHelper::shareHelper();
}

// Used both to register the widget creator and to answer isUiWidget, so a name added here is
// registered and also gets its whole JSON object passed on.
const char *const kWidgetClassNames[] = {"Button",     "CheckBox",   "ImageView", "LabelAtlas", "LabelBMFont", "Text",
                                         "LoadingBar", "TextField",  "Slider",    "Layout",     "ScrollView",  "ListView",
                                         "PageView",   "Widget",     "Panel",     "Label"};

// Counts one level of node objects for as long as it lives.
class DepthGuard
{
public:
    explicit DepthGuard(int &depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }

private:
    // A reference, so the guard changes the reader's own counter, and the count is restored on
    // every return path of the guarded function.
    int &m_depth;
};

} // namespace

// ---- Shared instance --------------------------------------------------------------------------------------

NodeReader *NodeReader::getInstance()
{
    return SharedLoaderRegistry<NodeReader>::get();
}

void NodeReader::destroyInstance()
{
    SharedLoaderRegistry<NodeReader>::destroy();
}

// With m_funcs null, loadNode returns null, so a reader that has not been through init() builds
// nothing.
NodeReader::NodeReader() : m_funcs(nullptr), m_guiReader(nullptr), m_recordJsonPath(true), m_depth(0) {}

NodeReader::~NodeReader()
{
    SharedLoaderRegistry<NodeReader>::forget(this);
    CC_SAFE_RELEASE(m_funcs);
    CC_SAFE_RELEASE(m_guiReader);
}

void NodeReader::init()
{
    // Dropping the old objects first lets init() run again without leaking them; on the first run
    // both are null and the macro skips them.
    CC_SAFE_RELEASE(m_funcs);
    CC_SAFE_RELEASE(m_guiReader);
    m_funcs = new CCDictionary();
    m_guiReader = new extension::WidgetPropertiesReader0300();

    m_funcs->setObject(NodeCreateCallFunc::create(this, static_cast<SEL_NodeCreateFunc>(&NodeReader::loadSimpleNode)),
                       "Node");
    m_funcs->setObject(NodeCreateCallFunc::create(this, static_cast<SEL_NodeCreateFunc>(&NodeReader::loadSprite)),
                       "Sprite");
    m_funcs->setObject(NodeCreateCallFunc::create(this, static_cast<SEL_NodeCreateFunc>(&NodeReader::loadParticle)),
                       "Particle");
    // One creator serves all the widget names.
    for (const char *name : kWidgetClassNames)
        m_funcs->setObject(NodeCreateCallFunc::create(this, static_cast<SEL_NodeCreateFunc>(&NodeReader::loadWidget)),
                           name);
}

bool NodeReader::isUiWidget(const std::string &type)
{
    // Compares the text, not the pointers, and is case-sensitive: "Button" matches, "button" does
    // not.
    return std::find(std::begin(kWidgetClassNames), std::end(kWidgetClassNames), type) != std::end(kWidgetClassNames);
}

// ---- Files ------------------------------------------------------------------------------------------------

CCNode *NodeReader::createNode(const std::string &filename)
{
    std::string directory;
    if (m_recordJsonPath) {
        const size_t slash = filename.rfind('/');
        // The slash is kept so that file names can be appended directly: "ui/menu/main.json" has
        // its last slash at 7, giving "ui/menu/". A name without a slash leaves the directory
        // empty.
        if (slash != std::string::npos)
            directory = filename.substr(0, slash + 1);
    }
    m_jsonPath = directory;
    extension::GUIReader::shareReader()->setFilePath(directory);
    return loadNodeWithFile(filename);
}

CCNode *NodeReader::loadNodeWithFile(const std::string &fileName)
{
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    // The resolved path is what gets compared, so different spellings that resolve to one path
    // count as the same file.
    const std::string fullPath = files->fullPathForFilename(fileName.c_str());
    // A file that includes itself would otherwise be read again without end.
    if (std::find(m_filesInProgress.begin(), m_filesInProgress.end(), fullPath) != m_filesInProgress.end())
        return nullptr;

    unsigned long size = 0;
    unsigned char *bytes = files->getFileData(fullPath.c_str(), "r", &size, true);
    std::string content;
    if (bytes) {
        // The size is passed explicitly because the buffer is not a terminated string. The buffer
        // belongs to the caller, hence the delete[] below.
        content.assign(reinterpret_cast<const char *>(bytes), size);
        delete[] bytes;
    }

    // The entry stays only while the tree is being built. Nested files push and pop in pairs, so
    // pop_back removes this file's own entry, and the same file may appear again as a sibling,
    // just not inside itself.
    m_filesInProgress.push_back(fullPath);
    CCNode *node = loadNodeWithContent(content);
    m_filesInProgress.pop_back();

    // Cached under the name as passed in, not the resolved path, so the animation must be asked
    // for by that same name. This runs even when no node was built.
    ActionTimelineCache::getInstance()->loadAnimationActionWithContent(fileName, content);
    return node;
}

CCNode *NodeReader::loadNodeWithContent(const std::string &content)
{
    rapidjson::Document doc;
    // Iterative, so that deep nesting in the text cannot exhaust the stack while parsing.
    doc.Parse<rapidjson::kParseIterativeFlag>(content.c_str(), content.size());

    // The two arrays are parallel: entry i of "textures" goes with entry i of "texturesPng", and a
    // pair lacking either is skipped. This must precede the tree, since loadSprite looks its
    // frames up in the cache.
    const int textures = json()->getArrayCount_json(doc, "textures");
    for (int i = 0; i < textures; ++i) {
        const char *plist = json()->getStringValueFromArray_json(doc, "textures", i);
        const char *png = json()->getStringValueFromArray_json(doc, "texturesPng", i);
        if (plist && png) {
            const std::string plistPath = m_jsonPath + plist;
            const std::string pngPath = m_jsonPath + png;
            CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plistPath.c_str(), pngPath.c_str());
        }
    }
    return loadNode(json()->getSubDictionary_json(doc, "nodeTree"), nullptr);
}

// ---- Nodes ------------------------------------------------------------------------------------------------

CCNode *NodeReader::loadNode(const rapidjson::Value &value, CCNode *parent)
{
    // The guard counts this object before the test, so a root is at depth 1, depth 256 is still
    // built and 257 is refused. The root of an included file is one deeper than the object naming
    // it.
    DepthGuard guard(m_depth);
    if (m_depth > kMaxTreeDepth || !m_funcs)
        return nullptr;

    const char *className = json()->getStringValue_json(value, "classname");
    if (!className)
        return nullptr;
    // An unregistered class name yields null here, and the object is dropped together with its
    // subtree.
    NodeCreateCallFunc *func = dynamic_cast<NodeCreateCallFunc *>(m_funcs->objectForKey(className));
    if (!func)
        return nullptr;

    // Widgets receive the whole object, while the other creators see only its "options".
    CCNode *node = isUiWidget(className) ? func->excute(value, parent)
                                         : func->excute(json()->getSubDictionary_json(value, "options"), parent);
    if (!node)
        return nullptr;

    ui::Widget *widget = dynamic_cast<ui::Widget *>(node);
    if (!widget) {
        const int count = json()->getArrayCount_json(value, "children");
        for (int i = 0; i < count; ++i) {
            // A widget child comes back already placed in a touch group under this node, so only a
            // child without a parent is added here. Children that fail to load are passed over and
            // their siblings still load.
            CCNode *child = loadNode(json()->getSubDictionary_json(value, "children", i), node);
            if (child && !child->getParent())
                node->addChild(child);
        }
        return node;
    }
    if (parent) {
        // Widgets take touches only through a touch group: each widget under a node gets its own.
        ui::TouchGroup *group = ui::TouchGroup::create();
        // The group, not the widget, is the sibling of the node's other children, so it has to
        // carry the widget's order.
        group->setZOrder(widget->getZOrder());
        group->addWidget(widget);
        parent->addChild(group);
    }
    // The widget itself is returned, not its group. Without a parent, as for a root, it gets no
    // group and the caller must place it.
    return widget;
}

CCNode *NodeReader::loadSimpleNode(const rapidjson::Value &options, CCNode *)
{
    const char *fileName = json()->getStringValue_json(options, "fileName");
    // CCNodeRGBA rather than a bare node, so that initNode can apply opacity and colour. With a
    // file name the included tree's root becomes this node, and this object's options and children
    // are then added to it.
    CCNode *node = fileName ? createNode(fileName) : CCNodeRGBA::create();
    if (node)
        initNode(node, options);
    return node;
}

CCNode *NodeReader::loadSprite(const rapidjson::Value &options, CCNode *)
{
    const char *fileName = json()->getStringValue_json(options, "fileName");
    CCSprite *sprite = nullptr;
    if (fileName) {
        CCSpriteFrame *frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(fileName);
        // A cached sprite frame wins over an image file; only the file name is joined to the JSON
        // path.
        sprite = frame ? CCSprite::createWithSpriteFrame(frame) : CCSprite::create((m_jsonPath + fileName).c_str());
    } else {
        sprite = CCSprite::create();
    }
    if (!sprite)
        return nullptr;
    initNode(sprite, options);
    if (json()->getBooleanValue_json(options, "flipX"))
        sprite->setFlipX(true);
    if (json()->getBooleanValue_json(options, "flipY"))
        sprite->setFlipY(true);
    return sprite;
}

CCNode *NodeReader::loadParticle(const rapidjson::Value &options, CCNode *)
{
    const char *plist = json()->getStringValue_json(options, "plistFile");
    if (!plist)
        return nullptr;
    CCParticleSystemQuad *particles = CCParticleSystemQuad::create(plist);
    if (particles)
        initNode(particles, options);
    return particles;
}

CCNode *NodeReader::loadWidget(const rapidjson::Value &value, CCNode *)
{
    return m_guiReader ? m_guiReader->widgetFromJsonDictionary(value) : nullptr;
}

void NodeReader::initNode(CCNode *node, const rapidjson::Value &options)
{
    DictionaryHelper *helper = json();
    const float x = helper->getFloatValue_json(options, "x");
    const float y = helper->getFloatValue_json(options, "y");
    // Values equal to the default are not written, so the root of an included file keeps its own
    // position when this object gives 0, 0. If either coordinate differs from 0, both are set.
    if (x != 0 || y != 0)
        node->setPosition(CCPoint(x, y));

    const float scaleX = helper->getFloatValue_json(options, "scaleX", 1);
    if (scaleX != 1)
        node->setScaleX(scaleX);
    const float scaleY = helper->getFloatValue_json(options, "scaleY", 1);
    if (scaleY != 1)
        node->setScaleY(scaleY);

    const float rotation = helper->getFloatValue_json(options, "rotation");
    if (rotation != 0)
        node->setRotation(rotation);
    // The per-axis rotations follow the overall one, so a value for one axis has the last word on
    // that axis.
    const float rotationX = helper->getFloatValue_json(options, "rotationSkewX");
    if (rotationX != 0)
        node->setRotationX(rotationX);
    // The format names only the rotation about x; its counterpart about y is read from the matching key.
    const float rotationY = helper->getFloatValue_json(options, "rotationSkewY");
    if (rotationY != 0)
        node->setRotationY(rotationY);

    const float skewX = helper->getFloatValue_json(options, "skewX");
    if (skewX != 0)
        node->setSkewX(skewX);
    const float skewY = helper->getFloatValue_json(options, "skewY");
    if (skewY != 0)
        node->setSkewY(skewY);

    const float anchorX = helper->getFloatValue_json(options, "anchorPointX", 0.5f);
    const float anchorY = helper->getFloatValue_json(options, "anchorPointY", 0.5f);
    // Both parts are set together: an x of 0 with no y gives (0, 0.5).
    if (anchorX != 0.5f || anchorY != 0.5f)
        node->setAnchorPoint(CCPoint(anchorX, anchorY));

    const int zOrder = helper->getIntValue_json(options, "ZOrder");
    if (zOrder != 0)
        node->setZOrder(zOrder);

    // An absent "visible" hides the node: the editor always writes it.
    if (!helper->getBooleanValue_json(options, "visible"))
        node->setVisible(false);

    // Null for a node without colour support, whose opacity and colour options are then ignored.
    CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(node);
    // Only the low eight bits are kept, so 300 becomes 44 rather than being clamped to 255.
    const GLubyte opacity = static_cast<GLubyte>(helper->getIntValue_json(options, "opacity", 255) & 0xff);
    if (opacity != 255 && rgba)
        rgba->setOpacity(opacity);
    const GLubyte red = static_cast<GLubyte>(helper->getIntValue_json(options, "colorR", 255) & 0xff);
    const GLubyte green = static_cast<GLubyte>(helper->getIntValue_json(options, "colorG", 255) & 0xff);
    const GLubyte blue = static_cast<GLubyte>(helper->getIntValue_json(options, "colorB", 255) & 0xff);
    // One channel off 255 is enough to set the whole colour: a red of 0 alone gives (0, 255, 255).
    if ((red != 255 || green != 255 || blue != 255) && rgba)
        rgba->setColor(ccc3(red, green, blue));

    // Unlike the properties above, the tag and action data are written unconditionally, so they
    // replace those an included file's root was given by its own object.
    node->setTag(helper->getIntValue_json(options, "tag"));
    node->setUserObject(TimelineActionData::create(helper->getIntValue_json(options, "actionTag")));
}

} // namespace timeline
} // namespace studio
