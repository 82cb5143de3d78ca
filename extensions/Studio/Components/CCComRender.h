// Holds the visible node of a game object (sprite, tile map, particle system, armature or UI layer) and
// puts it under the owner while attached.
#pragma once

#include <rapidjson/document.h>

#include "Studio/Trigger/ObjectFactory.h"
#include "support/component/CCComponent.h"

namespace tern2d {

class CCNode;

namespace extension {

struct ComponentEntry;

// Main thread only.
class CCComRender : public CCComponent
{
public:
    CCComRender();
    // Retains `node` when it is not null.
    CCComRender(CCNode *node, const char *name);
    virtual ~CCComRender();

    static CCComRender *create();
    static CCComRender *create(CCNode *node, const char *name);
    static CCObject *createInstance();
    static ObjectFactory::TInfo Type;

    // With an owner and a node: the node becomes the owner's child.
    virtual void onEnter() override;
    // With an owner: the node leaves it, with cleanup.
    virtual void onExit() override;
    // Reads a render entry (a `ComponentSource`) and builds the node it describes. A node held from
    // before is released first, so reading twice leaks nothing.
    virtual bool serialize(void *r) override;

    virtual CCNode *getNode();
    virtual void setNode(CCNode *node);

    // Reads `fileName` (a full path) as a JSON document; false for null, a missing or empty file, a
    // first byte of zero or a parse error.
    bool readJson(const char *fileName, rapidjson::Document &doc);

private:
    CCNode *buildPlainFile(const ComponentEntry &entry, const std::string &filePath);
    CCNode *buildArmatureFromJson(const std::string &filePath, const ComponentEntry &entry);
    CCNode *buildArmatureFromBinary(const std::string &filePath, const ComponentEntry &entry);
    CCNode *startArmature(const char *name, const std::string &filePath, const ComponentEntry &entry);

    CCNode *m_pRender;
};

} // namespace extension
} // namespace tern2d
