// The process-wide store of what armature exports describe: armature, animation and texture records by
// name. It is also where exports are loaded and unloaded: per export path it remembers which names and
// which sprite sheets that file brought in, so unloading removes exactly those.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Studio/Armature/datas/CCDatas.h"
#include "cocoa/CCSelectors.h"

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
    // Reads the export on the armature loading thread, loading the sheets it lists once it is handed back;
    // `selector` on `target` then gets the progress of the batch (see CCDataReaderHelper).
    void addArmatureFileInfoAsync(const char *configFilePath, CCObject *target, SEL_SCHEDULE selector);
    // The same without the listed sheets, loading this one sheet once the export is handed back.
    void addArmatureFileInfoAsync(const char *imagePath, const char *plistPath, const char *configFilePath,
                                  CCObject *target, SEL_SCHEDULE selector);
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

    // The loading thread's add, called under the reader's add-data lock: stores the record as the add
    // operations above do and takes over the caller's reference, all under the store's lock, so the main
    // thread never sees a record whose count the loading thread still changes. A record that would replace
    // one already stored waits instead (lookups already answer it) until the main thread takes it in with
    // takeLoadedRecords(): replacing releases the old record, and only the main thread may do that.
    enum LoadedKind
    {
        kLoadedArmature,
        kLoadedAnimation,
        kLoadedTexture
    };
    void adoptLoadedData(LoadedKind kind, const char *id, CCObject *data, const char *configFilePath);
    // Stores the records waiting to replace others, in the order they were read. Main thread.
    void takeLoadedRecords();
    // The lock of every operation here; the loading thread holds it while it reads records the store owns.
    std::recursive_mutex &storeMutex() { return mutex; }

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
    CCObject *getData(CCDictionary *dictionary, const char *id);
    void removeData(CCDictionary *dictionary, const char *id);
    // Drops (releasing, on the main thread) the waiting records of that name.
    void dropWaiting(CCDictionary *dictionary, const std::string &id);

    // A record a background read decoded under a name already stored, with the reader's reference.
    struct WaitingRecord
    {
        CCDictionary *dictionary;
        std::string id;
        CCObject *data;
    };

    CCDictionary *armatureDatas = nullptr;
    CCDictionary *animationDatas = nullptr;
    CCDictionary *textureDatas = nullptr;
    bool autoLoadSpriteFile = false;
    std::map<std::string, CCRelativeData> relativeDatas;
    std::vector<WaitingRecord> waiting;
    // Recursive: removeArmatureFileInfo removes through the by-name operations.
    std::recursive_mutex mutex;
};

} // namespace extension
} // namespace tern2d
