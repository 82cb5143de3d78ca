/*
 * Turns one component entry, held as a JSON object or as a run of binary nodes, into the same flat
 * ComponentEntry. JSON members are found by key and checked for type, binary ones by their
 * position among the children. The binary path writes only what it finds, so each read needs a
 * fresh entry or values from an earlier one remain.
 */
#include "Studio/Components/ComponentSource.h"

#include <cstdlib>

#include "Studio/Json/StudioLoader.h"

namespace tern2d {
namespace extension {

namespace {

bool jsonString(const rapidjson::Value &object, const char *key, std::string &out)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) {
        return false;
    }
    // Copying by stored length keeps a string with an embedded zero byte whole. On the failing
    // path above, `out` is left untouched.
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

int jsonInt(const rapidjson::Value &object, const char *key, int fallback)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) {
        return fallback;
    }
    const rapidjson::Value &v = it->value;
    if (v.IsInt()) {
        return v.GetInt();
    }
    if (v.IsNumber()) {
        double d = v.GetDouble();
        // Converting a double outside the int range is undefined, so the range is tested first:
        // 2.7 gives 2, while 3e9 gives the fallback.
        if (d > -2147483648.0 && d < 2147483648.0) {
            return static_cast<int>(d);
        }
    }
    return fallback;
}

// Child `index` of a run of `count` nodes, or null beyond it.
stExpStudioNode *childAt(stExpStudioNode *first, int count, int index)
{
    if (first == nullptr || index < 0 || index >= count) {
        return nullptr;
    }
    return first + index;
}

} // namespace

bool ComponentEntry::read(const ComponentSource *source, int fileDataChild)
{
    if (source == nullptr) {
        return false;
    }
    // JSON wins when both forms are set.
    if (source->json != nullptr) {
        const rapidjson::Value &json = *source->json;
        if (!json.IsObject()) {
            return false;
        }
        hasClassName = jsonString(json, "classname", className);
        hasName = jsonString(json, "name", name);
        auto fileData = json.FindMember("fileData");
        hasFileData = fileData != json.MemberEnd() && fileData->value.IsObject();
        if (hasFileData) {
            const rapidjson::Value &data = fileData->value;
            hasPath = jsonString(data, "path", path);
            hasPlist = jsonString(data, "plistFile", plistFile);
            resourceType = jsonInt(data, "resourceType", -1);
        }
        loop = jsonInt(json, "loop", 0);
        hasAction = jsonString(json, "selectedactionname", action);
        return true;
    }
    if (source->node == nullptr || source->loader == nullptr) {
        return false;
    }
    StudioLoader *loader = source->loader;
    const int count = source->childCount;
    if (stExpStudioNode *n = childAt(source->node, count, 1)) {
        hasClassName = true;
        className = n->GetValue(loader);
    }
    if (stExpStudioNode *n = childAt(source->node, count, 2)) {
        hasName = true;
        name = n->GetValue(loader);
    }
    // Positions are fixed, so a short entry loses its tail: with five children and fileDataChild 4
    // the file data is read, but loop (5) and action (6) keep their defaults.
    if (stExpStudioNode *n = childAt(source->node, count, fileDataChild)) {
        int dataCount = n->GetChildNum();
        stExpStudioNode *data = n->GetChildArray(loader);
        hasFileData = dataCount > 0 && data != nullptr;
        if (hasFileData) {
            if (stExpStudioNode *p = childAt(data, dataCount, 0)) {
                hasPath = true;
                path = p->GetValue(loader);
            }
            if (stExpStudioNode *p = childAt(data, dataCount, 1)) {
                hasPlist = true;
                plistFile = p->GetValue(loader);
            }
            if (stExpStudioNode *p = childAt(data, dataCount, 2)) {
                // Text that is not a number gives 0 here, whereas an absent child leaves -1.
                resourceType = std::atoi(p->GetValue(loader));
            }
        }
    }
    if (stExpStudioNode *n = childAt(source->node, count, 5)) {
        loop = std::atoi(n->GetValue(loader));
    }
    if (stExpStudioNode *n = childAt(source->node, count, 6)) {
        hasAction = true;
        action = n->GetValue(loader);
    }
    return true;
}

} // namespace extension
} // namespace tern2d
