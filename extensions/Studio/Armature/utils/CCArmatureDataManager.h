// The process-wide store of what armature exports describe: armature, animation and texture records by
// name. It is also where exports are loaded and unloaded: per export path it remembers which names and
// which sprite sheets that file brought in, so unloading removes exactly those.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Studio/Armature/datas/CCDatas.h"

namespace tern2d {
namespace extension {

// What one export file added, names in the order added (a name added twice is listed twice).
struct CCRelativeData
{
    std::vector<std::string> plistFiles;
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

// Main thread, except the add operations, which the armature loading thread also calls. Every operation
// on the dictionaries and the per-file records holds one lock, so lookups on the main thread are safe
// while a background read adds.
class CCArmatureDataManager : public CCObject
{
public:
    // Made (and initialised) on first use; null only when initialisation fails.
    static CCArmatureDataManager *sharedArmatureDataManager();
    // Ends the sprite-sheet helper, the reader (forgetting which files were read) and the store; the next
    // sharedArmatureDataManager() starts empty.
    static void purge();

    virtual bool init();
    // Removes what the file added (armatures, animations, texture frames, sprite sheets), forgets the
    // file's record and lets the reader read the file again. Records still held elsewhere stay alive.
    virtual void removeArmatureFileInfo(const char *configFilePath);

    ~CCArmatureDataManager() override;

    // Reads the export now, loading the sprite sheets it lists. A file already read adds nothing.
    void addArmatureFileInfo(const char *configFilePath);
    // Reads the export now without the sheets it lists, then loads and records this one sheet (even when
    // the export had been read before).
    void addArmatureFileInfo(const char *imagePath, const char *plistPath, const char *configFilePath);
    // Records the sheet for the export path and loads it.
    void addSpriteFrameFromFile(const char *plistPath, const char *imagePath, const char *configFilePath = "");
    // Whether readers load the sheets an export lists; set by the last addArmatureFileInfo form called.
    bool isAutoLoadSpriteFile();

    // Store the record under the id, replacing (and releasing) an earlier one, and list the id for the file.
    void addArmatureData(const char *id, CCArmatureData *armatureData, const char *configFilePath = "");
    CCArmatureData *getArmatureData(const char *id);
    void removeArmatureData(const char *id);
    void addAnimationData(const char *id, CCAnimationData *animationData, const char *configFilePath = "");
    CCAnimationData *getAnimationData(const char *id);
    void removeAnimationData(const char *id);
    void addTextureData(const char *id, CCTextureData *textureData, const char *configFilePath = "");
    CCTextureData *getTextureData(const char *id);
    void removeTextureData(const char *id);

    // An empty record for the path unless it has one.
    void addRelativeData(const char *configFilePath);
    // The path's record, made empty first when missing; never null.
    CCRelativeData *getRelativeData(const char *configFilePath);

    CCDictionary *getArmatureDatas() const { return armatureDatas; }
    CCDictionary *getAnimationDatas() const { return animationDatas; }
    CCDictionary *getTextureDatas() const { return textureDatas; }
    // The per-file records keyed by the export path exactly as the callers spelled it.
    const std::map<std::string, CCRelativeData> &getRelativeDatas() const { return relativeDatas; }

private:
    CCArmatureDataManager() = default;

    void addData(CCDictionary *dictionary, std::vector<std::string> CCRelativeData::*list, const char *id,
                 CCObject *data, const char *configFilePath);

    CCDictionary *armatureDatas = nullptr;
    CCDictionary *animationDatas = nullptr;
    CCDictionary *textureDatas = nullptr;
    bool autoLoadSpriteFile = false;
    std::map<std::string, CCRelativeData> relativeDatas;
    // Recursive: removeArmatureFileInfo removes through the by-name operations.
    std::recursive_mutex mutex;
};

} // namespace extension
} // namespace tern2d
