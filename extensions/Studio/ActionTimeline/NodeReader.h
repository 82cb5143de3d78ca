// Builds node trees from the second editor's node-tree files: plain nodes, sprites, particle systems,
// nested node-tree files and UI widgets, each marked with its action tag, and hands the same document to
// the timeline cache so that `createAction` of the file name animates the tree. Main thread only.
#pragma once

#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "Studio/ActionTimeline/TargetCallFunc.h"
#include "cocoa/CCObject.h"

namespace tern2d {
class CCDictionary;
class CCNode;
namespace extension {
class WidgetPropertiesReader0300;
}
} // namespace tern2d

namespace studio {
namespace timeline {

// A node creator: a member function of the target building one node object (the parent is passed on but
// not used by the reader's own creators).
typedef tern2d::CCNode *(tern2d::CCObject::*SEL_NodeCreateFunc)(const rapidjson::Value &, tern2d::CCNode *);

class NodeCreateCallFunc : public TargetCallFunc<SEL_NodeCreateFunc>
{
public:
    // Autoreleased, retaining the target; null when the target is null.
    static NodeCreateCallFunc *create(tern2d::CCObject *target, SEL_NodeCreateFunc callback)
    {
        return make<NodeCreateCallFunc>(target, callback);
    }

    // Calls the creator (the name is the editor's own spelling).
    tern2d::CCNode *excute(const rapidjson::Value &json, tern2d::CCNode *parent)
    {
        return call<tern2d::CCNode>(json, parent);
    }
};

class NodeReader : public tern2d::CCObject
{
public:
    // Node objects deeper than this (nested files included) are left out, so a hostile file cannot
    // exhaust the stack; the editor's trees stay far below it.
    static constexpr int kMaxTreeDepth = 256;

    // The shared reader, made and initialised on first use.
    static NodeReader *getInstance();
    static void destroyInstance();

    NodeReader();
    virtual ~NodeReader();

    void purge() {}
    // Registers the creators of the node and widget class names and makes the widget reader.
    void init();

    // Remembers the file's directory (or "" when recording is off) as the JSON path and as the UI
    // reader's file path, then loads the file.
    tern2d::CCNode *createNode(const std::string &filename);
    // Builds the tree of the file and caches its animation under the name. A file that is already being
    // built (one that includes itself, directly or through others) gives no node.
    tern2d::CCNode *loadNodeWithFile(const std::string &fileName);
    // The root of the tree the text describes, or null.
    tern2d::CCNode *loadNodeWithContent(const std::string &content);

    void setRecordJsonPath(bool record) { m_recordJsonPath = record; }
    bool isRecordJsonPath() const { return m_recordJsonPath; }
    void setJsonPath(std::string jsonPath) { m_jsonPath = jsonPath; }
    std::string getJsonPath() const { return m_jsonPath; }

    // One node object and its subtree; null when its class is unknown or its node cannot be made.
    tern2d::CCNode *loadNode(const rapidjson::Value &json, tern2d::CCNode *parent = nullptr);

    bool isUiWidget(const std::string &type);

protected:
    tern2d::CCNode *loadSimpleNode(const rapidjson::Value &options, tern2d::CCNode *parent);
    tern2d::CCNode *loadSprite(const rapidjson::Value &options, tern2d::CCNode *parent);
    tern2d::CCNode *loadParticle(const rapidjson::Value &options, tern2d::CCNode *parent);
    tern2d::CCNode *loadWidget(const rapidjson::Value &json, tern2d::CCNode *parent);

    // The common properties, in the file format's order.
    void initNode(tern2d::CCNode *node, const rapidjson::Value &options);

    template <class> friend class SharedLoaderRegistry;

    tern2d::CCDictionary *m_funcs;                          // class name -> NodeCreateCallFunc; owned
    tern2d::extension::WidgetPropertiesReader0300 *m_guiReader; // owned
    bool m_recordJsonPath;
    std::string m_jsonPath;

private:
    std::vector<std::string> m_filesInProgress; // full paths of the files being built, outermost first
    int m_depth;                                // node objects being built, nested files included
};

} // namespace timeline
} // namespace studio
