// Reads armature exports into the data store. The format follows the file name's extension (".xml",
// ".json" / ".ExportJson", ".csb", compared case-sensitively); each format reader decodes top-level
// records one at a time and hands each to the store at once, recorded under the export's path. Readers
// report nothing: a missing file, section or member gives defaults or no data.
#pragma once

#include <mutex>
#include <queue>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace tinyxml2 {
class XMLElement;
}

#include "Studio/Armature/datas/CCDatas.h"
#include "cocoa/CCSelectors.h"

namespace tern2d {
namespace extension {

class StudioLoader;
struct stExpStudioNode;

// Which reader decodes a background request.
enum ExportFormat : int
{
    FORMAT_XML = 0,
    FORMAT_JSON = 1,
    FORMAT_BINARY = 2
};

// One background load request, made on the main thread and filled by the loading thread.
struct _AsyncStruct
{
    std::string fileName;
    // Resolved on the main thread when the request is made: the loading thread opens absolute paths only.
    std::string fullPath;
    bool descramble = false; // the director's descrambling setting when the request was made
    std::string fileContent;
    ExportFormat format = FORMAT_XML;
    std::string baseFilePath;
    CCObject *target = nullptr; // retained while the request is in flight
    SEL_SCHEDULE selector = nullptr;
    bool autoLoadSpriteFile = false; // the store's flag when the request was made
    std::string imagePath;
    std::string plistPath;
};

// The context handed through every decode step of one file.
struct _DataInfo
{
    _AsyncStruct *request = nullptr; // null for a synchronous read
    std::queue<std::string> spriteSheetQueue; // sheet stems a background read leaves to the main thread
    float contentScale = 0.0f;
    std::string fileName; // the export path as the caller passed it
    std::string baseFilePath; // up to and including the path's last "/", or empty
    float toolVersion = 0.0f;
    float dataVersion = 0.0f;
};

class CCDataReaderHelper : public CCObject
{
public:
    // Made on first use (not autoreleased).
    static CCDataReaderHelper *sharedDataReaderHelper();
    // Forgets which files were read and releases the reader.
    static void purge();

    ~CCDataReaderHelper() override;

    // Reads the export at `filePath` now, unless that path was read before (its read failing or not):
    // then nothing is read and nothing added.
    void addDataFromFile(const char *filePath);
    // Reads the export on the armature loading thread; a later frame loads its sprite sheets (the listed
    // ones, and `plistPath` with `imagePath` when both are given) and calls `selector` on `target` with the
    // progress of the current batch of requests. A path read before calls back at once. Main thread.
    void addDataFromFileAsync(const char *imagePath, const char *plistPath, const char *filePath, CCObject *target,
                              SEL_SCHEDULE selector);
    // Hands back one finished background read; scheduled every frame while requests are pending.
    void addDataAsyncCallBack(float dt);
    // Lets the path be read again.
    static void removeConfigFile(const char *configFile);

    // The format readers: the whole file content and the context of the file.
    static void addDataFromCache(const std::string &content, _DataInfo *dataInfo);
    static void addDataFromJsonCache(const std::string &content, _DataInfo *dataInfo);
    static void addDataFromBinaryCache(const std::string &content, _DataInfo *dataInfo);

    // JSON decoding, one record at a time.
    static CCArmatureData *decodeArmature(const rapidjson::Value &json, _DataInfo *dataInfo);
    static CCBoneData *decodeBone(const rapidjson::Value &json, _DataInfo *dataInfo);
    static CCDisplayData *decodeBoneDisplay(const rapidjson::Value &json, _DataInfo *dataInfo);
    static CCAnimationData *decodeAnimation(const rapidjson::Value &json, _DataInfo *dataInfo);
    static CCMovementData *decodeMovement(const rapidjson::Value &json, _DataInfo *dataInfo);
    static CCMovementBoneData *decodeMovementBone(const rapidjson::Value &json, _DataInfo *dataInfo);
    static CCFrameData *decodeFrame(const rapidjson::Value &json, _DataInfo *dataInfo);
    static CCTextureData *decodeTexture(const rapidjson::Value &json);
    static CCContourData *decodeContour(const rapidjson::Value &json);
    static void decodeNode(CCBaseData *node, const rapidjson::Value &json, _DataInfo *dataInfo);

    // XML decoding. Child bones' key frames are stored in stage space; each is converted with the key
    // frame of the parent's track that covers its start.
    static CCArmatureData *decodeArmature(const tinyxml2::XMLElement *armatureXML, _DataInfo *dataInfo);
    static CCBoneData *decodeBone(const tinyxml2::XMLElement *boneXML, _DataInfo *dataInfo);
    static CCDisplayData *decodeBoneDisplay(const tinyxml2::XMLElement *displayXML, _DataInfo *dataInfo);
    static CCAnimationData *decodeAnimation(const tinyxml2::XMLElement *animationXML, _DataInfo *dataInfo);
    static CCMovementData *decodeMovement(const tinyxml2::XMLElement *movementXML, CCArmatureData *armatureData,
                                          _DataInfo *dataInfo);
    static CCMovementBoneData *decodeMovementBone(const tinyxml2::XMLElement *movBoneXml,
                                                  const tinyxml2::XMLElement *parentXml, CCBoneData *boneData,
                                                  _DataInfo *dataInfo);
    static CCFrameData *decodeFrame(const tinyxml2::XMLElement *frameXML, const tinyxml2::XMLElement *parentFrameXml,
                                    CCBoneData *boneData, _DataInfo *dataInfo);
    static CCTextureData *decodeTexture(const tinyxml2::XMLElement *textureXML, _DataInfo *dataInfo);
    static CCContourData *decodeContour(const tinyxml2::XMLElement *contourXML, _DataInfo *dataInfo);

    // Binary decoding over an open container: members found by name, except the armature's and the
    // display's leading members, which go by position.
    static CCArmatureData *decodeArmature(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo);
    static CCBoneData *decodeBone(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo);
    static CCDisplayData *decodeBoneDisplay(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo);
    static CCAnimationData *decodeAnimation(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo);
    static CCMovementData *decodeMovement(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo);
    static CCMovementBoneData *decodeMovementBone(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo);
    static CCFrameData *decodeFrame(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo);
    static CCTextureData *decodeTexture(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo);
    static CCContourData *decodeContour(StudioLoader *loader, stExpStudioNode *node, _DataInfo *dataInfo);
    static void decodeNode(CCBaseData *node, StudioLoader *loader, stExpStudioNode *nodeData, _DataInfo *dataInfo);

    // The export paths accepted so far, as their callers spelled them, in order.
    static const std::vector<std::string> &getConfigFileList() { return s_arrConfigFileList; }

protected:
    // Hand one decoded record to the store under its name; the store takes over the reader's reference.
    // A background read does this under the add-data lock.
    static void addArmatureToStore(CCArmatureData *data, _DataInfo *dataInfo);
    static void addAnimationToStore(CCAnimationData *data, _DataInfo *dataInfo);
    static void addTextureToStore(CCTextureData *data, _DataInfo *dataInfo);
    // The sprite-sheet list of a JSON or binary export: `sheets` in list order, up to the first missing one.
    static void addSpriteSheets(const std::vector<std::string> &sheets, _DataInfo *dataInfo);

    // Ends the loading thread (after it has read what is queued), then drops the results not yet handed
    // back, releasing their targets uncalled. Main thread.
    static void stopLoading();

    static std::vector<std::string> s_arrConfigFileList;
    static CCDataReaderHelper *s_DataReaderHelper;
    // Held by the loading thread while it adds one decoded record to the store.
    static std::mutex s_addDataMutex;
};

} // namespace extension
} // namespace tern2d
