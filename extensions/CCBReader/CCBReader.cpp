/*
 * Turns the bytes of a ccbi document into a tree of nodes with timelines. A public read sets data
 * and cursor, then header, string cache, sequences and node records are decoded in that order.
 * Loaders from the library make the nodes, and an embedded document gets a child reader with its
 * own cursor, string cache and animation manager. The primitives share one cursor and one failed
 * flag; once that is set, further reads yield zero or empty values, so loops test it and a partial
 * tree is abandoned.
 */
#include "CCBReader/CCBReader.h"

#include <cstring>

#include "CCDirector.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTextureCache.h"
#include "CCBReader/CCBFile.h"
#include "CCBReader/CCBValue.h"
#include "CCBReader/CCNodeLoader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"

namespace tern2d {
namespace extension {

namespace {

// Deeper node trees than this are refused: each level costs native stack while reading and drawing.
const int kMaxNodeDepth = 256;
// Documents embedding documents beyond this depth are refused; it also ends a document embedding itself.
const int kMaxDocumentDepth = 8;
// An Elias-gamma code of a 32-bit value has at most 32 leading zero bits.
const int kMaxZeroRun = 32;

// The address serves as the integer key in the dictionary of animation managers;
// readNodeGraphFromData casts it back, so the node must still be alive then.
long nodeKey(CCNode *node)
{
    return static_cast<long>(reinterpret_cast<intptr_t>(node));
}

// The whole file through the file utilities (descrambled when the bundle is scrambled), as a new buffer
// with one reference; empty when it cannot be read.
CCData *dataOfFile(const std::string &name)
{
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(name.c_str());
    unsigned long size = 0;
    unsigned char *bytes = files->getFileData(path.c_str(), "rb", &size, true);
    CCData *data = new CCData(bytes, bytes ? size : 0);
    delete[] bytes;
    return data;
}

} // namespace

// The library is retained here and released in the destructor. Assigner, resolver and listener are
// only borrowed, so they must outlive this reader and the child readers that copy the pointers.
CCBReader::CCBReader(CCNodeLoaderLibrary *library, CCBMemberVariableAssigner *assigner, CCBSelectorResolver *resolver,
                     CCNodeLoaderListener *listener)
    : loaderLibrary(library), nodeLoaderListener(listener), memberVariableAssigner(assigner), selectorResolver(resolver)
{
    if (loaderLibrary)
        loaderLibrary->retain();
    init();
}

// Makes the reader for an embedded document. Both depth counters continue from the parent, so the
// limits hold across the whole nesting and not per file. The set of loaded sheets is a copy: what
// the child loads later is not recorded in the parent.
CCBReader::CCBReader(CCBReader *parent)
{
    if (parent) {
        loadedSpriteSheets = parent->loadedSpriteSheets;
        loaderLibrary = parent->loaderLibrary;
        if (loaderLibrary)
            loaderLibrary->retain();
        memberVariableAssigner = parent->memberVariableAssigner;
        selectorResolver = parent->selectorResolver;
        nodeLoaderListener = parent->nodeLoaderListener;
        ccbRootPath = parent->ccbRootPath;
        documentDepth = parent->documentDepth + 1;
        nodeDepth = parent->nodeDepth + 1;
    }
    init();
}

CCBReader::~CCBReader()
{
    CC_SAFE_RELEASE(owner);
    CC_SAFE_RELEASE(data);
    CC_SAFE_RELEASE(loaderLibrary);
    CC_SAFE_RELEASE(ownerOutletNodes);
    CC_SAFE_RELEASE(ownerCallbackNodes);
    CC_SAFE_RELEASE(ownerCallbackControlEvents);
    CC_SAFE_RELEASE(nodesWithAnimationManagers);
    CC_SAFE_RELEASE(animationManagersForNodes);
    CC_SAFE_RELEASE(animationManager);
    CC_SAFE_RELEASE(animationManagers);
}

// The three arrays are made together, so testing one is enough. Both constructors come through
// here, which is why other methods use animationManager without a null test.
bool CCBReader::init()
{
    if (!ownerOutletNodes) {
        ownerOutletNodes = new CCArray();
        ownerCallbackNodes = new CCArray();
        ownerCallbackControlEvents = new CCArray();
    }
    CCBAnimationManager *manager = new CCBAnimationManager();
    manager->setRootContainerSize(CCDirector::sharedDirector()->getWinSize());
    setAnimationManager(manager);
    manager->release();
    return true;
}

void CCBReader::setAnimationManager(CCBAnimationManager *manager)
{
    replaceRetained(animationManager, manager);
}

// ---- reading documents

CCNode *CCBReader::readNodeGraphFromFile(const char *fileName, CCObject *owner)
{
    return readNodeGraphFromFile(fileName, owner, CCDirector::sharedDirector()->getWinSize());
}

// Adds the extension when it is missing: "menu" becomes "menu.ccbi". An unreadable file still
// gives a data object, and readHeader then fails on it.
CCNode *CCBReader::readNodeGraphFromFile(const char *fileName, CCObject *ownerObject, const CCSize &parentSize)
{
    if (!fileName || !*fileName)
        return nullptr;
    std::string name = fileName;
    if (!endsWith(name.c_str(), ".ccbi"))
        name += ".ccbi";
    CCData *fileData = dataOfFile(name);
    CCNode *root = readNodeGraphFromData(fileData, ownerObject, parentSize);
    fileData->release();
    return root;
}

CCNode *CCBReader::readNodeGraphFromData(CCData *documentData, CCObject *ownerObject, const CCSize &parentSize)
{
    replaceRetained(data, documentData);
    bytes = data ? data->getBytes() : nullptr;
    currentByte = 0;
    currentBit = 0;
    replaceRetained(owner, ownerObject);
    animationManager->setRootContainerSize(parentSize);
    animationManager->setOwner(owner);

    // Collects the managers of this document and of those embedded in it, keyed by their root
    // nodes.
    CCDictionary *managers = CCDictionary::create();
    CCNode *root = readFileWithCleanUp(true, managers);
    if (!root)
        return nullptr;

    // An id of -1 means that no sequence starts by itself.
    if (animationManager->getAutoPlaySequenceId() != -1 && !jsControlled)
        animationManager->runAnimationsForSequenceIdTweenDuration(animationManager->getAutoPlaySequenceId(), 0);

    if (jsControlled) {
        nodesWithAnimationManagers = new CCArray();
        animationManagersForNodes = new CCArray();
    }
    // Has to follow readFileWithCleanUp, which clears the user object of the nodes in the tree and
    // would wipe the managers set here.
    CCDICT_FOREACH(managers, element)
    {
        CCNode *node = reinterpret_cast<CCNode *>(static_cast<intptr_t>(element->getIntKey()));
        CCBAnimationManager *manager = static_cast<CCBAnimationManager *>(element->getObject());
        node->setUserObject(manager);
        if (jsControlled) {
            nodesWithAnimationManagers->addObject(node);
            animationManagersForNodes->addObject(manager);
        }
    }
    return root;
}

// Decodes one document and registers its manager under its root. Strings come first because
// sequences and nodes refer to them by index. Only the outermost read asks for clean-up, since its
// pass also covers the embedded trees.
CCNode *CCBReader::readFileWithCleanUp(bool cleanUp, CCDictionary *managers)
{
    if (!readHeader())
        return nullptr;
    readStringCache();
    readSequences();
    if (failed)
        return nullptr;

    replaceRetained(animationManagers, managers);
    CCNode *root = readNodeGraph(nullptr);
    if (failed || !root) {
        // The nodes read so far go with the abandoned tree; the manager must not keep pointing at them.
        animationManager->forgetNodes();
        return nullptr;
    }
    if (managers)
        managers->setObject(animationManager, nodeKey(root));
    if (cleanUp)
        cleanUpNodeGraph(root);
    return root;
}

// Expects the four bytes "ibcc", an unsigned integer equal to kCCBVersion and one byte for
// jsControlled. The size test comes first so that memcmp stays within the data.
bool CCBReader::readHeader()
{
    if (!bytes || !data || data->getSize() < 4) {
        failed = true;
        return false;
    }
    if (std::memcmp(bytes, "ibcc", 4) != 0) {
        failed = true;
        return false;
    }
    currentByte = 4;
    const int version = readInt(false);
    if (failed)
        return false;
    if (version != kCCBVersion) {
        CCLog("WARNING! Incompatible ccbi file version (file: %d reader: %d)", version, kCCBVersion);
        failed = true;
        return false;
    }
    jsControlled = readBool();
    animationManager->setJSControlled(jsControlled);
    return !failed;
}

void CCBReader::readStringCache()
{
    const unsigned int count = readCount();
    for (unsigned int i = 0; i < count && !failed; ++i)
        stringCache.push_back(readUTF8());
}

// Appends the sequences straight to the manager's array, then reads which one plays on load. That
// id is read as signed because -1 stands for none.
void CCBReader::readSequences()
{
    CCArray *sequences = animationManager->getSequences();
    const unsigned int count = readCount();
    for (unsigned int i = 0; i < count && !failed; ++i) {
        CCBSequence *seq = new CCBSequence();
        seq->autorelease();
        seq->setDuration(readFloat());
        seq->setName(readCachedString().c_str());
        seq->setSequenceId(readInt(false));
        seq->setChainedSequenceId(readInt(true));
        if (!readCallbackKeyframesForSeq(seq) || !readSoundKeyframesForSeq(seq))
            return;
        sequences->addObject(seq);
    }
    animationManager->setAutoPlaySequenceId(readInt(true));
}

// A count of zero leaves the sequence without a callback channel and is no failure. Each
// keyframe's value is an array of two strings, name and target type. With jsControlled the pair is
// also registered as one string: name "onHit" with type 1 gives "1:onHit".
bool CCBReader::readCallbackKeyframesForSeq(CCBSequence *seq)
{
    const unsigned int count = readCount();
    if (count == 0)
        return !failed;
    CCBSequenceProperty *channel = new CCBSequenceProperty();
    channel->autorelease();
    for (unsigned int i = 0; i < count && !failed; ++i) {
        const float time = readFloat();
        const std::string name = readCachedString();
        const int targetType = readInt(false);

        CCArray *value = CCArray::create();
        value->addObject(CCString::create(name));
        value->addObject(CCString::createWithFormat("%d", targetType));
        if (jsControlled)
            animationManager->getKeyframeCallbacks()->addObject(
                CCString::create(std::to_string(targetType) + ":" + name));

        CCBKeyframe *keyframe = new CCBKeyframe();
        keyframe->autorelease();
        keyframe->setTime(time);
        keyframe->setValue(value);
        channel->getKeyframes()->addObject(keyframe);
    }
    if (failed)
        return false;
    seq->setCallbackChannel(channel);
    return true;
}

// Works like the callback channel, with four strings per keyframe in fixed order: file, pitch,
// pan, gain. Numbers are printed with %f, so a gain of 0.5 is stored as "0.500000".
bool CCBReader::readSoundKeyframesForSeq(CCBSequence *seq)
{
    const unsigned int count = readCount();
    if (count == 0)
        return !failed;
    CCBSequenceProperty *channel = new CCBSequenceProperty();
    channel->autorelease();
    for (unsigned int i = 0; i < count && !failed; ++i) {
        const float time = readFloat();
        const std::string file = readCachedString();
        const float pitch = readFloat();
        const float pan = readFloat();
        const float gain = readFloat();

        CCArray *value = CCArray::create();
        value->addObject(CCString::create(file));
        value->addObject(CCString::createWithFormat("%f", pitch));
        value->addObject(CCString::createWithFormat("%f", pan));
        value->addObject(CCString::createWithFormat("%f", gain));

        CCBKeyframe *keyframe = new CCBKeyframe();
        keyframe->autorelease();
        keyframe->setTime(time);
        keyframe->setValue(value);
        channel->getKeyframes()->addObject(keyframe);
    }
    if (failed)
        return false;
    seq->setSoundChannel(channel);
    return true;
}

// Reads one node record and, by recursion, its subtree. The order of the reads is the record's
// layout, so a read left out or moved would shift everything after it. The parent is null for a
// document's root, and a null result always comes with the failed flag set.
CCNode *CCBReader::readNodeGraph(CCNode *parent)
{
    if (failed)
        return nullptr;
    if (nodeDepth >= kMaxNodeDepth) {
        markFailed("nodes nested too deeply");
        return nullptr;
    }

    const std::string className = readCachedString();
    std::string controllerName;
    if (jsControlled)
        controllerName = readCachedString();
    const int memberType = readInt(false);
    std::string memberName;
    if (memberType != 0)
        memberName = readCachedString();
    if (failed)
        return nullptr;

    CCNodeLoader *loader = loaderLibrary ? loaderLibrary->getCCNodeLoader(className.c_str()) : nullptr;
    if (!loader) {
        // The record's remaining bytes cannot be decoded without its loader: the whole read stops.
        CCLog("no corresponding node loader for %s", className.c_str());
        markFailed(nullptr);
        return nullptr;
    }
    CCNode *node = loader->loadCCNode(parent, this);
    if (!node) {
        markFailed("a loader made no node");
        return nullptr;
    }
    // The first node read becomes the root. It is set before properties and children are read,
    // since assignMember looks it up as the target of member type 1.
    if (!animationManager->getRootNode())
        animationManager->setRootNode(node);
    if (jsControlled && node == animationManager->getRootNode())
        animationManager->setDocumentControllerName(controllerName);

    // Timelines of this node: sequence id -> (property name -> track).
    CCDictionary *seqs = CCDictionary::create();
    std::set<std::string> animated;
    // Points at a local set, so it must be cleared before this method returns, and also before the
    // children are read, as each child points it at its own set.
    animatedProps = &animated;

    const unsigned int seqCount = readCount();
    for (unsigned int i = 0; i < seqCount && !failed; ++i) {
        const int seqId = readInt(false);
        CCDictionary *seqNodeProps = CCDictionary::create();
        const unsigned int propCount = readCount();
        for (unsigned int j = 0; j < propCount && !failed; ++j) {
            CCBSequenceProperty *seqProp = new CCBSequenceProperty();
            seqProp->autorelease();
            seqProp->setName(readCachedString().c_str());
            seqProp->setType(readInt(false));
            animated.insert(seqProp->getName());

            const unsigned int keyframeCount = readCount();
            for (unsigned int k = 0; k < keyframeCount && !failed; ++k) {
                if (CCBKeyframe *keyframe = readKeyframe(seqProp->getType()))
                    seqProp->getKeyframes()->addObject(keyframe);
            }
            seqNodeProps->setObject(seqProp, seqProp->getName());
        }
        seqs->setObject(seqNodeProps, static_cast<long>(seqId));
    }
    if (!failed && seqs->count() > 0)
        animationManager->addNode(node, seqs);

    if (!failed)
        loader->parseProperties(node, parent, this);
    animatedProps = nullptr;
    if (failed)
        return abandon(node);

    bool replacedPlaceholder = false;
    if (CCBFile *placeholder = dynamic_cast<CCBFile *>(node)) {
        // A placeholder whose document could not be read stays as it is.
        if (CCNode *embedded = placeholder->getCCBFileNode()) {
            // The embedded root takes the placeholder's place in the tree, so it also takes the
            // transform, tag and timelines. Its own position is overwritten: with the placeholder
            // at (40, 20) it ends at (40, 20).
            embedded->setPosition(placeholder->getPosition());
            embedded->setRotation(placeholder->getRotation());
            embedded->setScaleX(placeholder->getScaleX());
            embedded->setScaleY(placeholder->getScaleY());
            embedded->setTag(placeholder->getTag());
            embedded->setVisible(true);
            animationManager->moveAnimationsFromNode(placeholder, embedded);
            // The placeholder is about to go; a document whose root it was keeps the node in its place.
            if (animationManager->getRootNode() == placeholder)
                animationManager->setRootNode(embedded);
            // Clearing the placeholder releases its reference, which may be the last one. The
            // extra retain keeps the node alive until autorelease hands that reference to the
            // pool.
            embedded->retain();
            placeholder->setCCBFileNode(nullptr);
            embedded->autorelease();
            node = embedded;
            replacedPlaceholder = true;
        }
    }

    // Done after the swap, so the outlet receives the embedded root and not the placeholder.
    if (memberType != 0)
        assignMember(node, memberType, memberName);

    CCDictionary *custom = loader->getCustomProperties();
    if (custom && custom->count() > 0 && !jsControlled) {
        // Custom values go to nodes that are assigners themselves; a value the node declines is
        // then offered to the reader's assigner.
        if (CCBMemberVariableAssigner *assigner = dynamic_cast<CCBMemberVariableAssigner *>(node)) {
            CCDICT_FOREACH(custom, element)
            {
                CCBValue *value = dynamic_cast<CCBValue *>(element->getObject());
                const char *name = element->getStrKey().c_str();
                if (!assigner->onAssignCCBCustomProperty(node, name, value) && memberVariableAssigner)
                    memberVariableAssigner->onAssignCCBCustomProperty(node, name, value);
            }
        }
    }

    const unsigned int childCount = readCount();
    // Children count one level deeper, and a document embedded in one of them starts from this
    // counter. The decrement below restores it for the next sibling.
    ++nodeDepth;
    for (unsigned int i = 0; i < childCount && !failed; ++i) {
        CCNode *child = readNodeGraph(node);
        if (!child)
            break;
        node->addChild(child);
    }
    --nodeDepth;
    if (failed)
        return abandon(node);

    // An embedded root was already announced by the child reader that read it. A node that is a
    // listener itself is told directly, and the reader's listener hears of the others.
    if (!replacedPlaceholder) {
        if (CCNodeLoaderListener *listener = dynamic_cast<CCNodeLoaderListener *>(node))
            listener->onNodeLoaded(node, loader);
        else if (nodeLoaderListener)
            nodeLoaderListener->onNodeLoaded(node, loader);
    }
    return node;
}

CCNode *CCBReader::abandon(CCNode *node)
{
    // A node that is dropped may still be held by the scheduler (particle systems schedule themselves
    // when made) or by the action manager (an embedded document's timeline): cleaning it up lets go.
    node->cleanup();
    // The embedded root is held in a field and is not a child, so the placeholder's own cleanup
    // does not reach it.
    if (CCBFile *placeholder = dynamic_cast<CCBFile *>(node)) {
        if (CCNode *embedded = placeholder->getCCBFileNode())
            embedded->cleanup();
    }
    return nullptr;
}

// Hands a node to the object that named it: type 1 means the document's root, type 2 the owner,
// and other types have no target. With jsControlled nothing is assigned; name and node are
// appended to parallel lists, on the animation manager for type 1 and on this reader otherwise.
void CCBReader::assignMember(CCNode *node, int memberType, const std::string &memberName)
{
    if (jsControlled) {
        if (memberType == 1) {
            animationManager->addDocumentOutletName(memberName);
            animationManager->addDocumentOutletNode(node);
        } else {
            addOwnerOutletName(memberName);
            addOwnerOutletNode(node);
        }
        return;
    }
    CCObject *target = memberType == 1 ? static_cast<CCObject *>(animationManager->getRootNode())
                       : memberType == 2 ? owner
                                         : nullptr;
    if (!target)
        return;
    bool assigned = false;
    if (CCBMemberVariableAssigner *assigner = dynamic_cast<CCBMemberVariableAssigner *>(target))
        assigned = assigner->onAssignCCBMemberVariable(target, memberName.c_str(), node);
    if (!assigned && memberVariableAssigner)
        memberVariableAssigner->onAssignCCBMemberVariable(target, memberName.c_str(), node);
}

// Reads time, easing and then a value whose encoding depends on the property type. Null is
// returned on failure only; a type outside the cases consumes no value bytes and gives a keyframe
// with a null value.
CCBKeyframe *CCBReader::readKeyframe(int type)
{
    CCBKeyframe *keyframe = new CCBKeyframe();
    keyframe->autorelease();
    keyframe->setTime(readFloat());
    const int easingType = readInt(false);
    float easingOpt = 0;
    // Types 2 to 7 store a parameter; reading one for another type would swallow the first bytes
    // of the value.
    if (easingType >= 2 && easingType <= 7)
        easingOpt = readFloat();
    keyframe->setEasingType(easingType);
    keyframe->setEasingOpt(easingOpt);

    CCObject *value = nullptr;
    switch (type) {
    case kCCBPropTypePosition:
    case kCCBPropTypeScaleLock:
    case kCCBPropTypeFloatXY: {
        const float x = readFloat();
        const float y = readFloat();
        value = CCArray::create(CCBValue::create(x), CCBValue::create(y), nullptr);
        break;
    }
    case kCCBPropTypeDegrees:
        value = CCBValue::create(readFloat());
        break;
    case kCCBPropTypeCheck:
        value = CCBValue::create(readBool());
        break;
    case kCCBPropTypeByte:
        value = CCBValue::create(readByte());
        break;
    case kCCBPropTypeColor3: {
        const unsigned char r = readByte();
        const unsigned char g = readByte();
        const unsigned char b = readByte();
        value = ccColor3BWapper::create(ccc3(r, g, b));
        break;
    }
    case kCCBPropTypeSpriteFrame: {
        const std::string sheet = readCachedString();
        const std::string file = readCachedString();
        if (!failed)
            value = spriteFrameFromSheet(sheet, file);
        break;
    }
    default:
        break;
    }
    if (failed)
        return nullptr;
    keyframe->setValue(value);
    return keyframe;
}

// Without a sheet name the file is an image of its own and the frame covers the whole texture. The
// result is null when that image cannot be loaded.
CCSpriteFrame *CCBReader::spriteFrameFromSheet(const std::string &sheet, const std::string &file)
{
    if (sheet.empty()) {
        const std::string path = ccbRootPath + file;
        if (path.empty())
            return nullptr;
        CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage(path.c_str());
        if (!texture)
            return nullptr;
        const CCSize size = texture->getContentSize();
        return CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, size.width, size.height));
    }
    CCSpriteFrameCache *frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    // The root path goes before the sheet only: "ui/" and "icons.plist" load "ui/icons.plist",
    // while the frame is looked up by its bare name. Remembering the path keeps the sheet from
    // being loaded again for each frame.
    const std::string sheetPath = ccbRootPath + sheet;
    if (loadedSpriteSheets.count(sheetPath) == 0) {
        frames->addSpriteFramesWithFile(sheetPath.c_str());
        loadedSpriteSheets.insert(sheetPath);
    }
    return frames->spriteFrameByName(file.c_str());
}

// Root path "ui/" and file "menu.ccb" read "ui/menu.ccbi". A null result leaves this reader's
// failed flag alone, so the outer document goes on and its placeholder stays empty.
CCNode *CCBReader::readEmbeddedDocument(const std::string &fileName, CCNode *parent)
{
    const std::string path = deletePathExtension((ccbRootPath + fileName).c_str()) + ".ccbi";
    if (documentDepth + 1 > kMaxDocumentDepth) {
        CCLog("CCBReader: documents embedded too deeply, %s not read", path.c_str());
        return nullptr;
    }

    CCBReader *child = new CCBReader(this);
    child->autorelease();
    // The parent may be null when the embedding record is its document's root: measure against the
    // document's own container then.
    child->animationManager->setRootContainerSize(animationManager->getContainerSize(parent));
    // dataOfFile returns a new reference, which the child takes over and releases in its
    // destructor; another retain would leak the data.
    child->data = dataOfFile(path);
    child->bytes = child->data->getBytes();
    child->currentByte = 0;
    child->currentBit = 0;
    replaceRetained(child->owner, owner);
    child->animationManager->setOwner(owner);

    CCNode *embeddedRoot = child->readFileWithCleanUp(false, animationManagers);
    if (!embeddedRoot) {
        CCLog("CCBReader: embedded document %s could not be read", path.c_str());
        return nullptr;
    }
    CCBAnimationManager *childManager = child->animationManager;
    // Started by the embedded document's own manager and, unlike the outermost document, without a
    // test of jsControlled.
    if (childManager->getAutoPlaySequenceId() != -1)
        childManager->runAnimationsForSequenceIdTweenDuration(childManager->getAutoPlaySequenceId(), 0);

    // With no owner, the child's callbacks and outlets are appended to this reader's lists. Each
    // nesting level does the same, so they climb towards the outermost reader. Names and nodes are
    // paired by index, up to the end of the shorter list.
    if (jsControlled && child->jsControlled && !owner) {
        if (!child->ownerCallbackNames.empty() && child->ownerCallbackNodes->count() > 0) {
            for (unsigned int i = 0; i < child->ownerCallbackNames.size() && i < child->ownerCallbackNodes->count(); ++i) {
                addOwnerCallbackName(child->ownerCallbackNames[i]);
                addOwnerCallbackNode(static_cast<CCNode *>(child->ownerCallbackNodes->objectAtIndex(i)));
            }
        }
        if (!child->ownerOutletNames.empty() && child->ownerOutletNodes->count() > 0) {
            for (unsigned int i = 0; i < child->ownerOutletNames.size() && i < child->ownerOutletNodes->count(); ++i) {
                addOwnerOutletName(child->ownerOutletNames[i]);
                addOwnerOutletNode(static_cast<CCNode *>(child->ownerOutletNodes->objectAtIndex(i)));
            }
        }
    }
    return embeddedRoot;
}

// Clears a node and its descendants, so that after a read the managers are set on a tree without
// older user objects.
void CCBReader::cleanUpNodeGraph(CCNode *node)
{
    node->setUserObject(nullptr);
    if (CCArray *children = node->getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i)
            cleanUpNodeGraph(static_cast<CCNode *>(children->objectAtIndex(i)));
    }
}

// ---- owner lists

CCArray *CCBReader::getOwnerOutletNames()
{
    CCArray *names = CCArray::createWithCapacity(static_cast<unsigned int>(ownerOutletNames.size()));
    for (const std::string &name : ownerOutletNames)
        names->addObject(CCString::create(name));
    return names;
}

CCArray *CCBReader::getOwnerCallbackNames()
{
    CCArray *names = CCArray::createWithCapacity(static_cast<unsigned int>(ownerCallbackNames.size()));
    for (const std::string &name : ownerCallbackNames)
        names->addObject(CCString::create(name));
    return names;
}

void CCBReader::addOwnerOutletName(const std::string &name)
{
    ownerOutletNames.push_back(name);
}

// A null node is skipped, but the name list has no such test: name and node must be added
// together, or equal indexes stop matching.
void CCBReader::addOwnerOutletNode(CCNode *node)
{
    if (node)
        ownerOutletNodes->addObject(node);
}

void CCBReader::addOwnerCallbackName(const std::string &name)
{
    ownerCallbackNames.push_back(name);
}

void CCBReader::addOwnerCallbackNode(CCNode *node)
{
    if (node)
        ownerCallbackNodes->addObject(node);
}

void CCBReader::addOwnerCallbackControlEvents(unsigned int controlEvents)
{
    ownerCallbackControlEvents->addObject(CCInteger::create(static_cast<int>(controlEvents)));
}

void CCBReader::addDocumentCallbackName(const std::string &name)
{
    animationManager->addDocumentCallbackName(name);
}

void CCBReader::addDocumentCallbackNode(CCNode *node)
{
    animationManager->addDocumentCallbackNode(node);
}

void CCBReader::addDocumentCallbackControlEvents(unsigned int controlEvents)
{
    animationManager->addDocumentCallbackControlEvents(controlEvents);
}

// ---- primitives

void CCBReader::markFailed(const char *reason)
{
    // Only the first failure is logged, as later ones tend to follow from it. A null reason sets
    // the flag silently, for a caller that has logged its own message.
    if (!failed && reason)
        CCLog("CCBReader: %s (at byte %d)", reason, currentByte);
    failed = true;
}

// A partly used byte still counts as left. A cursor at or past the end gives 0, so the unsigned
// subtraction cannot wrap.
unsigned long CCBReader::bytesLeft() const
{
    if (!data || currentByte < 0 || static_cast<unsigned long>(currentByte) >= data->getSize())
        return 0;
    return data->getSize() - static_cast<unsigned long>(currentByte);
}

bool CCBReader::needBytes(unsigned long count)
{
    if (failed)
        return false;
    if (bytesLeft() < count) {
        markFailed("the data ends early");
        return false;
    }
    return true;
}

// Bits are taken from the lowest to the highest: the byte 0x14 gives 0, 0, 1, 0, 1, 0, 0, 0.
bool CCBReader::takeBit(bool &bit)
{
    if (!needBytes(1))
        return false;
    bit = (bytes[currentByte] >> currentBit) & 1;
    if (++currentBit >= 8) {
        currentBit = 0;
        ++currentByte;
    }
    return true;
}

// Integers are padded to whole bytes, so whatever follows starts on a fresh byte. On a boundary
// nothing is skipped.
void CCBReader::alignToByte()
{
    if (currentBit != 0) {
        currentBit = 0;
        ++currentByte;
    }
}

// Decodes n zero bits, a one bit and n more bits, highest first, as 2^n plus those bits. The byte
// 0x14 holds two zeros, the one, then 01, so the result is 4 + 1 = 5. The smallest valid result is
// 1. It takes 64 bits because 32 zeros give 2^32 or more.
uint64_t CCBReader::readGammaNumber()
{
    int zeros = 0;
    bool bit = false;
    for (;;) {
        if (!takeBit(bit))
            return 0;
        if (bit)
            break;
        if (++zeros > kMaxZeroRun) {
            markFailed("an integer has too long a run of zero bits");
            return 0;
        }
    }
    uint64_t low = 0;
    for (int i = 0; i < zeros; ++i) {
        if (!takeBit(bit))
            return 0;
        low = (low << 1) | (bit ? 1 : 0);
    }
    alignToByte();
    return (uint64_t(1) << zeros) + low;
}

// Maps the gamma number, which starts at 1, to an int. Unsigned subtracts one: 5 becomes 4. Signed
// keeps the sign in the lowest bit: 5 gives 2, 4 gives -2 and 1 gives 0. Negating in unsigned
// arithmetic lets 2^32 give the smallest int without signed overflow.
int CCBReader::readInt(bool isSigned)
{
    const uint64_t number = readGammaNumber();
    if (failed)
        return 0;
    uint32_t value;
    if (!isSigned)
        value = static_cast<uint32_t>(number - 1);
    else if (number % 2 == 1)
        value = static_cast<uint32_t>(number / 2);
    else
        value = static_cast<uint32_t>(0u - static_cast<uint32_t>(number / 2));
    return static_cast<int>(value);
}

// Each counted item takes at least one byte, so a count above the bytes left must be wrong: with
// 10 bytes left, 10 passes and 11 fails. This bounds the loops that use the count.
unsigned int CCBReader::readCount()
{
    const unsigned int count = static_cast<unsigned int>(readInt(false));
    if (failed)
        return 0;
    if (count > bytesLeft()) {
        markFailed("a count is larger than the data left");
        return 0;
    }
    return count;
}

// Ignores currentBit, which works because readGammaNumber ends on a byte boundary.
unsigned char CCBReader::readByte()
{
    if (!needBytes(1))
        return 0;
    return bytes[currentByte++];
}

bool CCBReader::readBool()
{
    return readByte() != 0;
}

// The first byte selects the form: 0 to 3 are constants, 4 is followed by a signed integer, and
// other values by four bytes, lowest first, with the bits of the float. So 0.5 can take one byte,
// while a raw float takes five.
float CCBReader::readFloat()
{
    const unsigned char type = readByte();
    if (failed)
        return 0;
    switch (type) {
    case 0:
        return 0.0f;
    case 1:
        return 1.0f;
    case 2:
        return -1.0f;
    case 3:
        return 0.5f;
    case 4:
        return static_cast<float>(readInt(true));
    default: {
        if (!needBytes(4))
            return 0;
        const uint32_t bits = uint32_t(bytes[currentByte]) | (uint32_t(bytes[currentByte + 1]) << 8) |
                              (uint32_t(bytes[currentByte + 2]) << 16) | (uint32_t(bytes[currentByte + 3]) << 24);
        currentByte += 4;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    }
}

// The length is two bytes, highest first, unlike the floats: 0x01 0x02 means 258. The text is cut
// at the first zero byte, yet the cursor moves by the full length so that the next read starts in
// the right place.
std::string CCBReader::readUTF8()
{
    if (!needBytes(2))
        return std::string();
    const unsigned int length = (unsigned int)(bytes[currentByte] << 8) | bytes[currentByte + 1];
    currentByte += 2;
    if (!needBytes(length))
        return std::string();
    const char *start = reinterpret_cast<const char *>(bytes + currentByte);
    const void *zero = std::memchr(start, 0, length);
    std::string text(start, zero ? static_cast<const char *>(zero) - start : length);
    currentByte += static_cast<int>(length);
    return text;
}

// Records store strings as an index into the cache. With 3 cached strings, 0 to 2 are valid and 3
// fails the read.
std::string CCBReader::readCachedString()
{
    const unsigned int index = static_cast<unsigned int>(readInt(false));
    if (failed)
        return std::string();
    if (index >= stringCache.size()) {
        markFailed("a string index lies outside the string cache");
        return std::string();
    }
    return stringCache[index];
}

// ---- static helpers

float CCBReader::getResolutionScale()
{
    // The documents are authored for this screen's points: nothing scales them.
    static const float resolutionScale = 1.0f;
    return resolutionScale;
}

// The length test keeps the start of the comparison inside the text; a text shorter than the
// suffix does not match. Case counts.
bool CCBReader::endsWith(const char *text, const char *suffix)
{
    if (!text || !suffix)
        return false;
    const size_t textLength = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    return textLength >= suffixLength && std::strcmp(text + textLength - suffixLength, suffix) == 0;
}

std::string CCBReader::lastPathComponent(const char *path)
{
    const std::string text = path ? path : "";
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// Cuts at the last dot: "ui/menu.ccb" gives "ui/menu", and text without a dot comes back
// unchanged.
std::string CCBReader::deletePathExtension(const char *path)
{
    const std::string text = path ? path : "";
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

} // namespace extension
} // namespace tern2d
