// Turns a scene of the second editor, JSON or binary, into a node tree: every game object becomes a node
// with its components attached, nested as in the file, and the scene's trigger list goes to the trigger
// manager. Main thread only.
#pragma once

#include <rapidjson/document.h>

namespace tern2d {

class CCNode;

namespace extension {

class StudioLoader;
struct stExpStudioNode;

// How a game object uses its render component: as a child of a new empty node, or as the node itself
// (the component then goes). Any value other than 0 acts as ATTACH_RENDER_NODE.
enum AttachComponentType
{
    ATTACH_EMPTY_NODE = 0,
    ATTACH_RENDER_NODE = 1,
};

class SceneReader
{
public:
    // Game objects deeper than this are left out, so a hostile file cannot exhaust the stack; the editor's
    // scenes stay far below it.
    static constexpr int kMaxTreeDepth = 256;

    // Registers the four component classes with the object factory.
    SceneReader();
    virtual ~SceneReader();

    static SceneReader *sharedSceneReader();
    // The shared reader if there is one, without making it.
    static SceneReader *existingSharedReader() { return _sharedReader; }
    static const char *sceneReaderVersion();

    // The scene's root node. A file that cannot be read leaves the last root in place and answers it; a
    // name whose extension is neither ".json" nor ".csb" (in any case) is logged and answers null.
    //
    // The reader keeps the last root it read retained until the next successful read or `purge`, so that
    // answering it again and searching it never reach a node that is gone.
    CCNode *createNodeWithSceneFile(const char *fileName, AttachComponentType attachComponent = ATTACH_EMPTY_NODE);
    // The first node with the tag in the root's tree, depth first, a parent before its children.
    CCNode *getNodeByTag(int tag);

    // Ends the helpers the reader uses (the JSON helper, the trigger manager, the audio engine), releases
    // the root and deletes the shared reader.
    void purge();

private:
    SceneReader(const SceneReader &) = delete;
    SceneReader &operator=(const SceneReader &) = delete;

    bool readJson(const char *fileName, rapidjson::Document &doc);
    CCNode *readBinary(const char *fileName, AttachComponentType attachComponent);

    CCNode *createObject(const rapidjson::Value &dict, CCNode *parent, AttachComponentType attachComponent,
                         int depth);
    CCNode *createObject(StudioLoader *loader, stExpStudioNode *node, CCNode *parent,
                         AttachComponentType attachComponent, int depth);
    void setPropertyFromJsonDict(const rapidjson::Value &dict, CCNode *node);
    void setPropertyFromJsonDict(StudioLoader *loader, stExpStudioNode *members, int count, CCNode *node);
    CCNode *nodeByTag(CCNode *parent, int tag);

    void setRoot(CCNode *node);

    static SceneReader *_sharedReader;
    CCNode *_node; // retained; the root of the last scene read successfully
};

} // namespace extension
} // namespace tern2d
