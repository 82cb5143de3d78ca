// What a scene file hands to a component's `serialize(void*)`: one component entry, JSON or binary.
#pragma once

#include <string>

#include <rapidjson/document.h>

namespace tern2d {
namespace extension {

class StudioLoader;
struct stExpStudioNode;

// Exactly one of `json` and `node` is set. `node` is the first of the component's child nodes and
// `childCount` their number: positional reads beyond it find nothing (the count is ours, so a short
// entry in a damaged file cannot send a read past the node's children).
struct ComponentSource
{
    const rapidjson::Value *json = nullptr;
    stExpStudioNode *node = nullptr;
    StudioLoader *loader = nullptr;
    int childCount = 0;
};

// The members a component entry may carry, read from either form. "Present" flags stand for members
// that a component requires; numbers absent from the entry keep the values given here.
struct ComponentEntry
{
    bool hasClassName = false;
    std::string className;
    bool hasName = false;
    std::string name;
    bool hasFileData = false;
    bool hasPath = false;
    std::string path;
    bool hasPlist = false;
    std::string plistFile;
    int resourceType = -1;
    int loop = 0;
    bool hasAction = false;
    std::string action;

    // Reads the entry; `fileDataChild` is the binary position of the fileData member (3 for attributes,
    // 4 for render and audio components). False for a null source.
    bool read(const ComponentSource *source, int fileDataChild);
    // The entry's name when present, else its class name.
    const std::string &componentName() const { return hasName ? name : className; }
};

} // namespace extension
} // namespace tern2d
