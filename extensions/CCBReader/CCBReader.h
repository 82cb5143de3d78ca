// Reads one document of the first visual editor (".ccbi") into a tree of engine nodes: header, string
// cache, timelines and node records, each record built by the loader registered for its class.
//
// Every read is bounds-checked. The first fault (data running out, a count or length larger than what is
// left, a string index outside the cache, an over-long run of zero bits, an unknown property type, a
// class without a loader, nesting too deep) is logged once and sticks: every later read gives zeros, the
// records stop, and the read answers null. No partial tree is ever handed out.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCBMemberVariableAssigner.h"
#include "CCBReader/CCBSelectorResolver.h"
#include "CCBReader/CCData.h"
#include "CCBReader/CCNodeLoaderListener.h"

namespace tern2d {
namespace extension {

class CCNodeLoader;
class CCNodeLoaderLibrary;

// The version of the format this reader reads.
enum
{
    kCCBVersion = 5,
};

class CCBReader : public CCObject
{
public:
    CCBReader(CCNodeLoaderLibrary *library, CCBMemberVariableAssigner *assigner = nullptr,
              CCBSelectorResolver *resolver = nullptr, CCNodeLoaderListener *listener = nullptr);
    // A reader for a document embedded in the parent's.
    explicit CCBReader(CCBReader *parent);
    virtual ~CCBReader();
    bool init();

    // The document's root node (autoreleased) or null. The parent size defaults to the window size.
    CCNode *readNodeGraphFromFile(const char *fileName, CCObject *owner = nullptr);
    CCNode *readNodeGraphFromFile(const char *fileName, CCObject *owner, const CCSize &parentSize);
    CCNode *readNodeGraphFromData(CCData *data, CCObject *owner, const CCSize &parentSize);
    CCNode *readFileWithCleanUp(bool cleanUp, CCDictionary *animationManagers);

    // Reading primitives used by the loaders. After a fault they answer 0, false or "".
    int readInt(bool isSigned);
    unsigned char readByte();
    bool readBool();
    float readFloat();
    std::string readUTF8();
    std::string readCachedString();
    // A count of records that each take at least one byte: larger than the bytes left is a fault.
    unsigned int readCount();

    // The sticky fault: logged once ("CCBReader: <reason>"), then every read is refused.
    void markFailed(const char *reason);
    bool hasFailed() const { return failed; }

    CCBAnimationManager *getAnimationManager() const { return animationManager; }
    void setAnimationManager(CCBAnimationManager *manager);
    CCDictionary *getAnimationManagers() const { return animationManagers; }
    CCBSelectorResolver *getCCBSelectorResolver() const { return selectorResolver; }
    CCBMemberVariableAssigner *getCCBMemberVariableAssigner() const { return memberVariableAssigner; }
    // The animated property names of the node record being read, or null between records.
    std::set<std::string> *getAnimatedProperties() const { return animatedProps; }
    std::set<std::string> &getLoadedSpriteSheet() { return loadedSpriteSheets; }
    CCObject *getOwner() const { return owner; }
    const std::string &getCCBRootPath() const { return ccbRootPath; }
    bool isJSControlled() const { return jsControlled; }

    CCArray *getOwnerOutletNames();
    CCArray *getOwnerOutletNodes() const { return ownerOutletNodes; }
    CCArray *getOwnerCallbackNames();
    CCArray *getOwnerCallbackNodes() const { return ownerCallbackNodes; }
    CCArray *getOwnerCallbackControlEvents() const { return ownerCallbackControlEvents; }
    CCArray *getNodesWithAnimationManagers() const { return nodesWithAnimationManagers; }
    CCArray *getAnimationManagersForNodes() const { return animationManagersForNodes; }

    void addOwnerOutletName(const std::string &name);
    void addOwnerOutletNode(CCNode *node);
    void addOwnerCallbackName(const std::string &name);
    void addOwnerCallbackNode(CCNode *node);
    void addOwnerCallbackControlEvents(unsigned int controlEvents);
    void addDocumentCallbackName(const std::string &name);
    void addDocumentCallbackNode(CCNode *node);
    void addDocumentCallbackControlEvents(unsigned int controlEvents);

    // The root node of the document embedded under `fileName` (read with a child reader), or null when it
    // cannot be read; `parent` is the node the embedding record's node is being added to.
    CCNode *readEmbeddedDocument(const std::string &fileName, CCNode *parent);

    // The frame of a sheet's named frame (the sheet loaded once per reader), or of a whole image when
    // the sheet is empty; null when neither can be had.
    CCSpriteFrame *spriteFrameFromSheet(const std::string &sheet, const std::string &file);

    static float getResolutionScale();
    static bool endsWith(const char *text, const char *suffix);
    static std::string lastPathComponent(const char *path);
    static std::string deletePathExtension(const char *path);

private:
    CCBReader(const CCBReader &) = delete;
    CCBReader &operator=(const CCBReader &) = delete;

    bool readHeader();
    void readStringCache();
    void readSequences();
    bool readCallbackKeyframesForSeq(CCBSequence *seq);
    bool readSoundKeyframesForSeq(CCBSequence *seq);
    CCNode *readNodeGraph(CCNode *parent);
    CCBKeyframe *readKeyframe(int type);
    // Stops what keeps a node of a failed read alive (schedules, actions, in its whole subtree); null.
    CCNode *abandon(CCNode *node);
    void assignMember(CCNode *node, int memberType, const std::string &memberName);
    void cleanUpNodeGraph(CCNode *node);

    // Bit-level access: one Elias-gamma number, 0 after a fault.
    uint64_t readGammaNumber();
    bool takeBit(bool &bit);
    bool needBytes(unsigned long count);
    unsigned long bytesLeft() const;
    void alignToByte();

    CCData *data = nullptr;
    unsigned char *bytes = nullptr;
    int currentByte = -1;
    int currentBit = -1;
    std::vector<std::string> stringCache;
    std::set<std::string> loadedSpriteSheets;
    CCObject *owner = nullptr;
    CCBAnimationManager *animationManager = nullptr;
    CCDictionary *animationManagers = nullptr;
    std::set<std::string> *animatedProps = nullptr;
    CCNodeLoaderLibrary *loaderLibrary = nullptr;
    CCNodeLoaderListener *nodeLoaderListener = nullptr;
    CCBMemberVariableAssigner *memberVariableAssigner = nullptr;
    CCBSelectorResolver *selectorResolver = nullptr;
    std::vector<std::string> ownerOutletNames;
    CCArray *ownerOutletNodes = nullptr;
    CCArray *nodesWithAnimationManagers = nullptr;
    CCArray *animationManagersForNodes = nullptr;
    std::vector<std::string> ownerCallbackNames;
    CCArray *ownerCallbackNodes = nullptr;
    CCArray *ownerCallbackControlEvents = nullptr;
    std::string ccbRootPath;
    bool jsControlled = false;

    bool failed = false;
    // Node records open on the way down, and documents embedding this one: both bounded so that a
    // hostile document (or one that embeds itself) cannot exhaust the stack.
    int nodeDepth = 0;
    int documentDepth = 0;
};

} // namespace extension
} // namespace tern2d
