/*
 * Builds a displayable node from a scene entry and shows it as a child of the owning game object.
 * serialize reads the entry, resolves its paths and picks a builder by resource type, class name
 * and file extension; the result goes through setNode, which holds the reference. onEnter then
 * attaches the node and onExit detaches it. Armatures take a longer way: their name is first
 * looked up in the export file, JSON or binary, because the entry does not carry it.
 */
#include "Studio/Components/CCComRender.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "Studio/Components/ComponentSource.h"
#include "Studio/GUI/System/TouchGroup.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"
#include "base_nodes/CCNode.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "tilemap_parallax_nodes/CCTMXTiledMap.h"

namespace tern2d {
namespace extension {

ObjectFactory::TInfo CCComRender::Type("CCComRender", &CCComRender::createInstance);

namespace {

bool contains(const std::string &text, const char *part)
{
    // Matches anywhere in the text and minds case: "hero.PNG" does not contain ".png". Armature
    // and GUI files go through upperExtension instead, where case does not matter.
    return text.find(part) != std::string::npos;
}

// From the last "." to the end, upper-cased; empty without a ".".
std::string upperExtension(const std::string &path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return std::string();
    }
    // "ui/Hero.ExportJson" gives ".EXPORTJSON". The lambda takes an unsigned char because toupper
    // is undefined for negative values.
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext;
}

bool isJsonExtension(const std::string &ext)
{
    return ext == ".JSON" || ext == ".EXPORTJSON";
}

std::string fullPath(const std::string &name)
{
    return CCFileUtils::sharedFileUtils()->fullPathForFilename(name.c_str());
}

} // namespace

CCComRender::CCComRender()
    : m_pRender(nullptr)
{
    m_strName = "CCComRender";
}

CCComRender::CCComRender(CCNode *node, const char *name)
    : m_pRender(node)
{
    // Shares ownership with the caller; the destructor or the next setNode gives this reference
    // back.
    if (m_pRender) {
        m_pRender->retain();
    }
    setName(name);
}

CCComRender::~CCComRender()
{
    if (m_pRender) {
        m_pRender->release();
    }
}

CCComRender *CCComRender::create()
{
    CCComRender *component = new CCComRender();
    if (component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

CCComRender *CCComRender::create(CCNode *node, const char *name)
{
    CCComRender *component = new CCComRender(node, name);
    if (component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

CCObject *CCComRender::createInstance()
{
    return create();
}

void CCComRender::onEnter()
{
    if (m_pOwner && m_pRender) {
        // The owner's child list is separate from the reference held here, so the node outlives
        // its removal in onExit and can be added again on the next entry.
        m_pOwner->addChild(m_pRender);
    }
}

void CCComRender::onExit()
{
    if (m_pOwner && m_pRender) {
        m_pOwner->removeChild(m_pRender, true);
    }
}

CCNode *CCComRender::getNode()
{
    return m_pRender;
}

void CCComRender::setNode(CCNode *node)
{
    // Retained before the old node is released: if both are the same node, the other order could
    // destroy it in between. Only the reference changes, not the owner's children, so a node set
    // after onEnter is not shown until the next one.
    if (node) {
        node->retain();
    }
    if (m_pRender) {
        m_pRender->release();
    }
    m_pRender = node;
}

bool CCComRender::readJson(const char *fileName, rapidjson::Document &doc)
{
    if (fileName == nullptr) {
        return false;
    }
    unsigned long size = 0;
    std::unique_ptr<unsigned char[]> data(CCFileUtils::sharedFileUtils()->getFileData(
        fullPath(fileName).c_str(), "r", &size, true));
    // Covers a missing file, an empty one and one that starts with a zero byte; doc is left
    // untouched then.
    if (!data || size == 0 || data[0] == 0) {
        return false;
    }
    // Iterative: a file nested ever so deep (one can come in a patch) must not use up the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char *>(data.get()), size);
    return !doc.HasParseError();
}

CCNode *CCComRender::startArmature(const char *name, const std::string &filePath, const ComponentEntry &entry)
{
    // The file is registered first, because the armature is then created by name alone.
    CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(filePath.c_str());
    CCArmature *armature = CCArmature::create(name);
    // An export the store could not read gives no armature; the component then fails instead of
    // answering true with nothing to show.
    if (armature && entry.hasAction && armature->getAnimation()) {
        armature->getAnimation()->play(entry.action.c_str(), -1, -1, -1, 10000);
    }
    return armature;
}

CCNode *CCComRender::buildArmatureFromJson(const std::string &filePath, const ComponentEntry &entry)
{
    rapidjson::Document doc;
    if (!readJson(filePath.c_str(), doc)) {
        CCLog("read json file[%s] error!\n", filePath.c_str());
        return nullptr;
    }
    // An export without an armature list (or with an empty one) names no armature to build.
    if (!doc.IsObject()) {
        return nullptr;
    }
    auto list = doc.FindMember("armature_data");
    // The order of these tests matters: each makes the next one legal, down to indexing element 0,
    // which needs a non-empty array.
    if (list == doc.MemberEnd() || !list->value.IsArray() || list->value.Empty() ||
        !list->value[0].IsObject()) {
        return nullptr;
    }
    auto name = list->value[0].FindMember("name");
    if (name == list->value[0].MemberEnd() || !name->value.IsString()) {
        return nullptr;
    }
    // Only the first armature is built: a list naming "Hero" and then "Bat" gives "Hero".
    return startArmature(name->value.GetString(), filePath, entry);
}

// Follows the same route as the JSON variant through the loader's node tree: root,
// "armature_data", its first element, that element's "name".
CCNode *CCComRender::buildArmatureFromBinary(const std::string &filePath, const ComponentEntry &entry)
{
    unsigned long size = 0;
    std::unique_ptr<unsigned char[]> data(CCFileUtils::sharedFileUtils()->getFileData(
        fullPath(filePath).c_str(), "rb", &size, true));
    if (!data || size == 0 || data[0] == 0) {
        return nullptr;
    }
    // The loader reads a stored body in place, so the buffer outlives it (both end with this call).
    StudioLoader loader;
    if (!loader.ReadStudioBinBuff(reinterpret_cast<char *>(data.get()), size)) {
        return nullptr;
    }
    stExpStudioNode *root = loader.GetRootNode();
    if (root == nullptr || root->GetType(&loader) != 3 || root->GetChildNum() < 1) {
        return nullptr;
    }
    stExpStudioNode *children = root->GetChildArray(&loader);
    const int count = root->GetChildNum();
    // A null child array skips the loop and ends in the null result below, as does a tree without
    // the wanted names.
    for (int i = 0; children && i < count; ++i) {
        stExpStudioNode *child = children + i;
        if (std::strcmp(child->GetName(&loader), "armature_data") != 0 || child->GetChildNum() < 1) {
            continue;
        }
        // Points at the first element of the list; the later ones are not looked at.
        stExpStudioNode *element = child->GetChildArray(&loader);
        if (element == nullptr) {
            continue;
        }
        const int memberCount = element->GetChildNum();
        stExpStudioNode *members = element->GetChildArray(&loader);
        for (int j = 0; members && j < memberCount; ++j) {
            if (std::strcmp(members[j].GetName(&loader), "name") == 0) {
                // The first "name" member ends the search. If the element has none, the outer loop
                // goes on to the next child of the root.
                std::string name = members[j].GetValue(&loader);
                return startArmature(name.c_str(), filePath, entry);
            }
        }
    }
    return nullptr;
}

// The class name and the file's extension must agree: a "CCSprite" entry with a ".tmx" file gives
// null, and so does an unknown class. The builders keep no reference of their own; serialize
// passes the result to setNode.
CCNode *CCComRender::buildPlainFile(const ComponentEntry &entry, const std::string &filePath)
{
    const std::string &cls = entry.className;
    if (cls == "CCSprite" && (contains(filePath, ".png") || contains(filePath, ".pvr.ccz"))) {
        return CCSprite::create(filePath.c_str());
    }
    if (cls == "CCTMXTiledMap" && contains(filePath, ".tmx")) {
        return CCTMXTiledMap::create(filePath.c_str());
    }
    if (cls == "CCParticleSystemQuad" && contains(filePath, ".plist")) {
        CCParticleSystemQuad *particles = CCParticleSystemQuad::create(filePath.c_str());
        if (particles) {
            // Places the emitter at its parent's origin, whatever position create gave it.
            particles->setPosition(CCPoint(0, 0));
        }
        return particles;
    }
    if (cls == "CCArmature") {
        std::string ext = upperExtension(filePath);
        if (isJsonExtension(ext)) {
            return buildArmatureFromJson(filePath, entry);
        }
        if (ext == ".CSB") {
            return buildArmatureFromBinary(filePath, entry);
        }
        return nullptr;
    }
    if (cls == "GUIComponent") {
        std::string ext = upperExtension(filePath);
        ui::Widget *widget = nullptr;
        if (isJsonExtension(ext)) {
            widget = GUIReader::shareReader()->widgetFromJsonFile(filePath.c_str());
        } else if (ext == ".CSB") {
            widget = GUIReader::shareReader()->widgetFromBinaryFile(filePath.c_str());
        }
        // Reached with null for an unsupported extension as well as for a file the reader could
        // not turn into a widget.
        if (widget == nullptr) {
            return nullptr;
        }
        // The group, not the widget, becomes the component's node.
        ui::TouchGroup *group = ui::TouchGroup::create();
        if (group) {
            group->addWidget(widget);
        }
        return group;
    }
    return nullptr;
}

bool CCComRender::serialize(void *r)
{
    ComponentEntry entry;
    if (!entry.read(static_cast<const ComponentSource *>(r), 4)) {
        return false;
    }
    // Either path is enough here. An entry refused at this point leaves the old name and node in
    // place, while a later failure leaves the new name and no node.
    if (!entry.hasClassName || !entry.hasFileData || (!entry.hasPath && !entry.hasPlist)) {
        return false;
    }
    setName(entry.componentName().c_str());
    // A node from an earlier reading would otherwise stay retained and never be shown.
    setNode(nullptr);

    // A path the entry lacks stays empty, so the extension tests further on do not match it.
    const std::string filePath = entry.hasPath ? fullPath(entry.path) : std::string();
    const std::string plistPath = entry.hasPlist ? fullPath(entry.plistFile) : std::string();

    CCNode *node = nullptr;
    if (entry.resourceType == 0) {
        node = buildPlainFile(entry, filePath);
    } else if (entry.resourceType == 1) {
        if (entry.className != "CCSprite") {
            return false;
        }
        size_t at = plistPath.find(".plist");
        if (at == std::string::npos) {
            return false;
        }
        // The texture is expected beside the list under the same name: "ui/icons.plist" gives
        // "ui/icons.png". Whatever follows the first ".plist" is dropped.
        std::string texturePath = plistPath.substr(0, at) + ".png";
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plistPath.c_str(),
                                                                             texturePath.c_str());
        // The frames must be in the cache by now, since the sprite is looked up there by frame
        // name and not loaded from a file of its own.
        node = CCSprite::createWithSpriteFrameName(filePath.c_str());
    }
    // Also the way out for a resource type other than 0 and 1, for which nothing was built.
    if (node == nullptr) {
        return false;
    }
    setNode(node);
    return true;
}

} // namespace extension
} // namespace tern2d
