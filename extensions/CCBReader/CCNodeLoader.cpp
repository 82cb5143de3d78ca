/*
 * Decodes a node's property list from a CCBReader and applies it. parseProperties reads each
 * entry's header and picks the target node; parseProperty picks the parser by type, which consumes
 * the value, then calls the matching virtual handler if the property applies. Derived loaders
 * override handlers and fall back to the ones here, which set general node properties, keep some
 * unknown values in customProperties and log the rest. Several parsers also give the animation
 * manager a base value for animated properties. Once the reader has failed, the list is abandoned.
 */
#include "CCBReader/CCNodeLoader.h"

#include <cstring>
#include <memory>

#include "cocoa/CCString.h"
#include "menu_nodes/CCMenu.h"
#include "platform/CCCommon.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "textures/CCTextureCache.h"
#include "CCBReader/CCBFile.h"
#include "CCBReader/CCBReader.h"
#include "CCBReader/CCBRelativePositioning.h"
#include "CCBReader/CCBValue.h"

namespace tern2d {
namespace extension {

namespace {

// Tells the parsers whether a base value has to be recorded; without a set of names, nothing
// counts as animated.
bool isAnimated(CCBReader *reader, const char *propertyName)
{
    std::set<std::string> *animated = reader->getAnimatedProperties();
    return animated && animated->count(propertyName) > 0;
}

// Compares by text, not by pointer, and skips entries that are not CCString. A null list contains
// nothing, so an embedded root that declared no names accepts no overrides.
bool namesContain(CCArray *names, const std::string &name)
{
    if (!names)
        return false;
    for (unsigned int i = 0; i < names->count(); ++i) {
        CCString *entry = dynamic_cast<CCString *>(names->objectAtIndex(i));
        if (entry && name == entry->getCString())
            return true;
    }
    return false;
}

} // namespace

// The dictionary comes from new, so the loader owns the one reference that its destructor
// releases.
CCNodeLoader::CCNodeLoader() : customProperties(new CCDictionary()) {}

CCNodeLoader::~CCNodeLoader()
{
    customProperties->release();
}

CCNodeLoader *CCNodeLoader::loader()
{
    CCNodeLoader *ret = new CCNodeLoader();
    // The caller must retain the loader to keep it.
    ret->autorelease();
    return ret;
}

CCNode *CCNodeLoader::loadCCNode(CCNode *parent, CCBReader *reader)
{
    CCNode *node = createCCNode(parent, reader);
    // Custom values belong to a single node. They are cleared here, before the node's properties
    // are parsed, so that values from the node loaded before do not mix with the new ones; whoever
    // needs those must take them before the next call.
    customProperties->removeAllObjects();
    return node;
}

CCNode *CCNodeLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    return CCNode::create();
}

void CCNodeLoader::logUnexpectedProperty(const char *propertyName)
{
    CCLog("Unexpected property: '%s'!\n", propertyName);
}

void CCNodeLoader::logMisfitProperty(const char *propertyName)
{
    CCLog("CCBReader: property '%s' does not fit its node, skipped", propertyName);
}

// Reads the two counts and then every entry. An entry that does not apply is still decoded,
// because its value sits in the stream before the next entry.
void CCNodeLoader::parseProperties(CCNode *node, CCNode *parent, CCBReader *reader)
{
    const unsigned long long regularCount = reader->readCount();
    const unsigned long long extraCount = reader->readCount();
    // Regular entries come first and extra ones after them in one run. With counts of 3 and 2,
    // indexes 0 to 2 are regular, and 3 and 4 are extra.
    const unsigned long long total = regularCount + extraCount;

    // Testing for failure on each pass keeps a large count from driving the loop on after the read
    // has broken down.
    for (unsigned long long i = 0; i < total && !reader->hasFailed(); ++i) {
        const bool isExtra = i >= regularCount;
        // The header is type, name, platform, in that order; reordering these reads would misread
        // everything after them.
        const int type = reader->readInt(false);
        const std::string name = reader->readCachedString();
        const unsigned char platform = reader->readByte();
        // A header that was cut short must not choose a parser or name a property.
        if (reader->hasFailed())
            return;
        // Properties for other platforms are read and dropped.
        bool apply = platform == 0 || platform == 1;

        // Values go to the node itself unless it is a placeholder with an embedded root and the
        // entry is extra; then they go to that root.
        CCNode *target = node;
        CCBFile *placeholder = dynamic_cast<CCBFile *>(node);
        if (placeholder && placeholder->getCCBFileNode() && isExtra) {
            // An embedding document may override only what the embedded root's document declared.
            target = placeholder->getCCBFileNode();
            // Joined with the earlier result, so a name on the list cannot bring back a property
            // meant for another platform. The names compared are those recorded in the branch
            // below when the embedded document itself was read.
            apply = apply && namesContain(dynamic_cast<CCArray *>(target->getUserObject()), name);
        } else if (!placeholder && isExtra && node == reader->getAnimationManager()->getRootNode()) {
            CCArray *names = dynamic_cast<CCArray *>(node->getUserObject());
            // The list is made at the first extra property of the document's root and extended by
            // later ones. It lives in the root's user object, where an embedding document looks it
            // up.
            if (!names) {
                names = CCArray::create();
                node->setUserObject(names);
            }
            names->addObject(CCString::create(name));
        }

        // Called even when apply is false, to move the reader past the value. The result is not
        // needed here: an unknown type also marks the reader as failed, which ends the loop.
        parseProperty(target, parent, reader, type, name.c_str(), apply);
    }
}

// Each case must consume exactly the bytes of its type, whether or not the property applies, and
// call the handler only if it does. Returns false for an unknown type alone; a read failure within
// a value shows in the reader's state instead. A new type needs a case here, a parser and a
// handler.
bool CCNodeLoader::parseProperty(CCNode *node, CCNode *parent, CCBReader *reader, int type, const char *name,
                                 bool apply)
{
    switch (type) {
    case kCCBPropTypePosition: {
        CCPoint value = parsePropTypePosition(node, parent, reader, name);
        if (apply)
            onHandlePropTypePosition(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypePoint: {
        CCPoint value = parsePropTypePoint(node, parent, reader);
        if (apply)
            onHandlePropTypePoint(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypePointLock: {
        CCPoint value = parsePropTypePointLock(node, parent, reader);
        if (apply)
            onHandlePropTypePointLock(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeSize: {
        CCSize value = parsePropTypeSize(node, parent, reader);
        if (apply)
            onHandlePropTypeSize(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeScaleLock: {
        // The parser returns an array made with new[], which the array form of unique_ptr frees at
        // the end of the case. Handlers borrow the pointer and must copy what they want to keep.
        // The other array cases work the same way.
        std::unique_ptr<float[]> value(parsePropTypeScaleLock(node, parent, reader, name));
        if (apply)
            onHandlePropTypeScaleLock(node, parent, name, value.get(), reader);
        break;
    }
    case kCCBPropTypeFloatXY: {
        std::unique_ptr<float[]> value(parsePropTypeFloatXY(node, parent, reader));
        if (apply)
            onHandlePropTypeFloatXY(node, parent, name, value.get(), reader);
        break;
    }
    case kCCBPropTypeFloat: {
        float value = parsePropTypeFloat(node, parent, reader);
        if (apply)
            onHandlePropTypeFloat(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeDegrees: {
        float value = parsePropTypeDegrees(node, parent, reader, name);
        if (apply)
            onHandlePropTypeDegrees(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeFloatScale: {
        float value = parsePropTypeFloatScale(node, parent, reader);
        if (apply)
            onHandlePropTypeFloatScale(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeInteger: {
        int value = parsePropTypeInteger(node, parent, reader);
        if (apply)
            onHandlePropTypeInteger(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeIntegerLabeled: {
        int value = parsePropTypeIntegerLabeled(node, parent, reader);
        if (apply)
            onHandlePropTypeIntegerLabeled(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeFloatVar: {
        std::unique_ptr<float[]> value(parsePropTypeFloatVar(node, parent, reader));
        if (apply)
            onHandlePropTypeFloatVar(node, parent, name, value.get(), reader);
        break;
    }
    case kCCBPropTypeCheck: {
        bool value = parsePropTypeCheck(node, parent, reader, name);
        if (apply)
            onHandlePropTypeCheck(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeSpriteFrame: {
        // May be null, for an empty file name or a frame that was not found; the handler is still
        // called and has to test for it.
        CCSpriteFrame *value = parsePropTypeSpriteFrame(node, parent, reader, name);
        if (apply)
            onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeAnimation: {
        CCAnimation *value = parsePropTypeAnimation(node, parent, reader);
        if (apply)
            onHandlePropTypeAnimation(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeTexture: {
        CCTexture2D *value = parsePropTypeTexture(node, parent, reader);
        if (apply)
            onHandlePropTypeTexture(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeByte: {
        unsigned char value = parsePropTypeByte(node, parent, reader, name);
        if (apply)
            onHandlePropTypeByte(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeColor3: {
        ccColor3B value = parsePropTypeColor3(node, parent, reader, name);
        if (apply)
            onHandlePropTypeColor3(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeColor4FVar: {
        std::unique_ptr<ccColor4F[]> value(parsePropTypeColor4FVar(node, parent, reader));
        if (apply)
            onHandlePropTypeColor4FVar(node, parent, name, value.get(), reader);
        break;
    }
    case kCCBPropTypeFlip: {
        std::unique_ptr<bool[]> value(parsePropTypeFlip(node, parent, reader));
        if (apply)
            onHandlePropTypeFlip(node, parent, name, value.get(), reader);
        break;
    }
    case kCCBPropTypeBlendmode: {
        ccBlendFunc value = parsePropTypeBlendFunc(node, parent, reader);
        if (apply)
            onHandlePropTypeBlendFunc(node, parent, name, value, reader);
        break;
    }
    case kCCBPropTypeFntFile: {
        // The string lives until the end of this case, so the pointer given to the handler must
        // not be stored.
        std::string value = parsePropTypeFntFile(node, parent, reader);
        if (apply)
            onHandlePropTypeFntFile(node, parent, name, value.c_str(), reader);
        break;
    }
    case kCCBPropTypeFontTTF: {
        std::string value = parsePropTypeFontTTF(node, parent, reader);
        if (apply)
            onHandlePropTypeFontTTF(node, parent, name, value.c_str(), reader);
        break;
    }
    case kCCBPropTypeString: {
        std::string value = parsePropTypeString(node, parent, reader);
        if (apply)
            onHandlePropTypeString(node, parent, name, value.c_str(), reader);
        break;
    }
    case kCCBPropTypeText: {
        std::string value = parsePropTypeText(node, parent, reader);
        if (apply)
            onHandlePropTypeText(node, parent, name, value.c_str(), reader);
        break;
    }
    case kCCBPropTypeBlock: {
        // Null means that there is no callback to connect. The handler still runs, so a loader
        // that knows the name can claim it without a log entry.
        std::unique_ptr<BlockData> value(parsePropTypeBlock(node, parent, reader));
        if (apply)
            onHandlePropTypeBlock(node, parent, name, value.get(), reader);
        break;
    }
    case kCCBPropTypeBlockCCControl: {
        std::unique_ptr<BlockCCControlData> value(parsePropTypeBlockCCControl(node, parent, reader));
        // Unlike the menu callback above, a null result stops here, so control handlers get real
        // data from this call.
        if (apply && value)
            onHandlePropTypeBlockCCControl(node, parent, name, value.get(), reader);
        break;
    }
    case kCCBPropTypeCCBFile: {
        // The embedded document is loaded even when apply is false; its root then has no holder
        // and is cleaned up below.
        CCNode *value = parsePropTypeCCBFile(node, parent, reader);
        if (apply)
            onHandlePropTypeCCBFile(node, parent, name, value, reader);
        // An embedded root that no handler took (a placeholder holds it, a scroll view makes it a child)
        // is dropped; its timeline must not keep it alive in the action manager.
        CCBFile *placeholder = dynamic_cast<CCBFile *>(node);
        if (value && !value->getParent() && !(placeholder && placeholder->getCCBFileNode() == value))
            value->cleanup();
        break;
    }
    default:
        // The value's length is unknown, so nothing after it can be decoded: the read stops here.
        CCLog("Unexpected property type: '%d'!\n", type);
        // parseProperties does not look at the return value, so this mark is what stops it from
        // reading the next header at the wrong place.
        reader->markFailed(nullptr);
        return false;
    }
    return true;
}

// ---- parsers

CCPoint CCNodeLoader::parsePropTypePosition(CCNode *node, CCNode *parent, CCBReader *reader, const char *propertyName)
{
    // The stored form is x, y and a type code that says how the pair relates to the container.
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    const int type = reader->readInt(false);
    // Items of a menu are placed against a zero-sized container.
    const CCSize container =
        dynamic_cast<CCMenu *>(parent) ? CCSize(0, 0) : reader->getAnimationManager()->getContainerSize(parent);
    // The type and the container turn the stored pair into the position used from here on; the raw
    // x and y are still needed for the base value below.
    const CCPoint position = getAbsolutePosition(CCPoint(x, y), type, container, propertyName);
    node->setPosition(position);
    if (isAnimated(reader, propertyName)) {
        // The base value keeps the stored pair with its type, not the resolved position. The
        // closing nullptr ends the argument list of CCArray::create.
        CCArray *base = CCArray::create(CCBValue::create(x), CCBValue::create(y), CCBValue::create(type), nullptr);
        reader->getAnimationManager()->setBaseValue(base, node, propertyName);
    }
    return position;
}

CCPoint CCNodeLoader::parsePropTypePoint(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    // Read into named variables first, because C++ leaves the order in which function arguments
    // are evaluated open; two reads inside the CCPoint call could swap x and y.
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    return CCPoint(x, y);
}

CCPoint CCNodeLoader::parsePropTypePointLock(CCNode *node, CCNode *parent, CCBReader *reader)
{
    // Stored exactly like a plain point; the separate type just leads to a different handler.
    return parsePropTypePoint(node, parent, reader);
}

CCSize CCNodeLoader::parsePropTypeSize(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    const float width = reader->readFloat();
    const float height = reader->readFloat();
    const int type = reader->readInt(false);
    const CCSize container = reader->getAnimationManager()->getContainerSize(parent);
    // Handlers receive the resolved size and can set it directly, without knowing the type code.
    return getRelativeSize(CCSize(width, height), type, container, nullptr);
}

float *CCNodeLoader::parsePropTypeScaleLock(CCNode *node, CCNode *parent, CCBReader *reader, const char *propertyName)
{
    (void)parent;
    float x = reader->readFloat();
    float y = reader->readFloat();
    const int type = reader->readInt(false);
    // Must come before the multiplication further down: it takes the raw factors together with
    // their type.
    setRelativeScale(node, x, y, type, propertyName);
    if (isAnimated(reader, propertyName)) {
        // Raw factors again, with the type beside them, so the stored base value does not contain
        // the resolution scale.
        CCArray *base = CCArray::create(CCBValue::create(x), CCBValue::create(y), CCBValue::create(type), nullptr);
        reader->getAnimationManager()->setBaseValue(base, node, propertyName);
    }
    // The returned pair, in contrast, has the scale worked in. A stored 0.5 by 0.5 of this type
    // with a resolution scale of 2 comes back as 1 by 1; with another type it comes back as 0.5 by
    // 0.5.
    if (type == kCCBScaleTypeMultiplyResolution) {
        x *= CCBReader::getResolutionScale();
        y *= CCBReader::getResolutionScale();
    }
    // The caller owns the array and frees it with delete[]; index 0 is x and index 1 is y.
    return new float[2]{x, y};
}

float CCNodeLoader::parsePropTypeFloat(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    return reader->readFloat();
}

float CCNodeLoader::parsePropTypeDegrees(CCNode *node, CCNode *parent, CCBReader *reader, const char *propertyName)
{
    (void)parent;
    const float degrees = reader->readFloat();
    // Animated angles are stored as they were read, since degrees have no type code and need no
    // conversion.
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(CCBValue::create(degrees), node, propertyName);
    return degrees;
}

float CCNodeLoader::parsePropTypeFloatScale(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    float value = reader->readFloat();
    const int type = reader->readInt(false);
    // A stored 12 with the multiply type and a resolution scale of 2 gives 24, and with any other
    // type stays 12. The type must be read in either case, or the next entry would start in the
    // wrong place.
    if (type == kCCBScaleTypeMultiplyResolution)
        value *= CCBReader::getResolutionScale();
    return value;
}

int CCNodeLoader::parsePropTypeInteger(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    // Passes true, while type codes, blend factors and callback fields pass false.
    return reader->readInt(true);
}

int CCNodeLoader::parsePropTypeIntegerLabeled(CCNode *node, CCNode *parent, CCBReader *reader)
{
    return parsePropTypeInteger(node, parent, reader);
}

float *CCNodeLoader::parsePropTypeFloatVar(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    const float value = reader->readFloat();
    const float variance = reader->readFloat();
    // Index 0 holds the value and index 1 its variance; the caller frees the array with delete[].
    return new float[2]{value, variance};
}

bool CCNodeLoader::parsePropTypeCheck(CCNode *node, CCNode *parent, CCBReader *reader, const char *propertyName)
{
    (void)parent;
    const bool check = reader->readBool();
    // Recorded here rather than in a handler, so the base value does not depend on which loader
    // claims the name.
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(CCBValue::create(check), node, propertyName);
    return check;
}

CCSpriteFrame *CCNodeLoader::parsePropTypeSpriteFrame(CCNode *node, CCNode *parent, CCBReader *reader,
                                                      const char *propertyName)
{
    (void)parent;
    const std::string sheet = reader->readCachedString();
    const std::string file = reader->readCachedString();
    // Both strings are read before this test, so an empty file name, which means no frame, leaves
    // the reader at the next entry.
    if (reader->hasFailed() || file.empty())
        return nullptr;
    CCSpriteFrame *frame = reader->spriteFrameFromSheet(sheet, file);
    // A frame that was not found is not recorded, so the animation manager gets no null base
    // value.
    if (frame && isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(frame, node, propertyName);
    return frame;
}

CCAnimation *CCNodeLoader::parsePropTypeAnimation(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    const std::string file = CCBReader::lastPathComponent((reader->getCCBRootPath() + reader->readCachedString()).c_str());
    const std::string name = CCBReader::lastPathComponent(reader->readCachedString().c_str());
    // Without a name there is nothing to look up, so the cache is left untouched.
    if (reader->hasFailed() || name.empty())
        return nullptr;
    CCAnimationCache *cache = CCAnimationCache::sharedAnimationCache();
    // The file has to go into the cache first, because the lookup below searches the cache by name
    // and does not load anything.
    cache->addAnimationsWithFile(file.c_str());
    return cache->animationByName(name.c_str());
}

CCTexture2D *CCNodeLoader::parsePropTypeTexture(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    const std::string path = reader->getCCBRootPath() + reader->readCachedString();
    if (reader->hasFailed() || path.empty())
        return nullptr;
    // The image goes through the shared cache, so nodes that use the same path can share one
    // texture.
    return CCTextureCache::sharedTextureCache()->addImage(path.c_str());
}

unsigned char CCNodeLoader::parsePropTypeByte(CCNode *node, CCNode *parent, CCBReader *reader, const char *propertyName)
{
    (void)parent;
    const unsigned char byte = reader->readByte();
    // The byte is wrapped unchanged; for opacity this is the value before any handler has applied
    // it.
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(CCBValue::create(byte), node, propertyName);
    return byte;
}

ccColor3B CCNodeLoader::parsePropTypeColor3(CCNode *node, CCNode *parent, CCBReader *reader, const char *propertyName)
{
    (void)parent;
    // Three separate statements fix the order red, green, blue; as arguments of ccc3 the reads
    // could run in any order.
    const unsigned char r = reader->readByte();
    const unsigned char g = reader->readByte();
    const unsigned char b = reader->readByte();
    const ccColor3B color = ccc3(r, g, b);
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(ccColor3BWapper::create(color), node, propertyName);
    return color;
}

ccColor4F *CCNodeLoader::parsePropTypeColor4FVar(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    // Eight floats in all: red, green, blue and alpha of the first colour, then of the second. The
    // caller frees the array with delete[].
    ccColor4F *colors = new ccColor4F[2];
    for (int i = 0; i < 2; ++i) {
        colors[i].r = reader->readFloat();
        colors[i].g = reader->readFloat();
        colors[i].b = reader->readFloat();
        colors[i].a = reader->readFloat();
    }
    return colors;
}

bool *CCNodeLoader::parsePropTypeFlip(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    const bool flipX = reader->readBool();
    const bool flipY = reader->readBool();
    // Index 0 is the horizontal flag and index 1 the vertical one; the caller frees the array with
    // delete[].
    return new bool[2]{flipX, flipY};
}

ccBlendFunc CCNodeLoader::parsePropTypeBlendFunc(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    ccBlendFunc blendFunc;
    // The source factor comes first in the stream, then the destination; both are passed on as
    // stored.
    blendFunc.src = static_cast<unsigned int>(reader->readInt(false));
    blendFunc.dst = static_cast<unsigned int>(reader->readInt(false));
    return blendFunc;
}

std::string CCNodeLoader::parsePropTypeFntFile(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    // The root path is added here, so handlers get a full path and must not add it again. Font
    // names and plain strings come without it.
    return reader->getCCBRootPath() + reader->readCachedString();
}

std::string CCNodeLoader::parsePropTypeString(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    return reader->readCachedString();
}

std::string CCNodeLoader::parsePropTypeText(CCNode *node, CCNode *parent, CCBReader *reader)
{
    // Text is stored like a plain string. The difference lies in the handlers: the base keeps
    // unknown strings as custom properties but logs unknown text.
    return parsePropTypeString(node, parent, reader);
}

std::string CCNodeLoader::parsePropTypeFontTTF(CCNode *node, CCNode *parent, CCBReader *reader)
{
    return parsePropTypeString(node, parent, reader);
}

// The object a callback property calls, or null. A script-controlled document records the callback for its
// scripts instead (and answers null); a missing target or an empty name answers null too.
static CCObject *callbackTarget(CCNode *node, CCBReader *reader, const std::string &selectorName, int targetType,
                                unsigned int controlEvents)
{
    if (reader->isJSControlled()) {
        // Type 1 stands for the document's root, and any other value reaching this point is
        // recorded for the owner. Node, name and events are added together, once each per
        // callback, so entries at the same position belong together.
        if (targetType == 1) {
            reader->addDocumentCallbackNode(node);
            reader->addDocumentCallbackName(selectorName);
            reader->addDocumentCallbackControlEvents(controlEvents);
        } else {
            reader->addOwnerCallbackNode(node);
            reader->addOwnerCallbackName(selectorName);
            reader->addOwnerCallbackControlEvents(controlEvents);
        }
        return nullptr;
    }
    // Type 1 gives the root node, 2 the owner and anything else null. The owner may itself be
    // null, which callers treat like a missing target.
    CCObject *target = targetType == 1 ? static_cast<CCObject *>(reader->getAnimationManager()->getRootNode())
                       : targetType == 2 ? reader->getOwner()
                                         : nullptr;
    return selectorName.empty() ? nullptr : target;
}

BlockData *CCNodeLoader::parsePropTypeBlock(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)parent;
    const std::string selectorName = reader->readCachedString();
    const int targetType = reader->readInt(false);
    // Type 0 means no callback. The test follows both reads, so leaving early does not upset the
    // stream.
    if (reader->hasFailed() || targetType == 0)
        return nullptr;
    // Menu callbacks have no event field in the stream, so a fixed 1 is passed; it is used just
    // when the callback is recorded for scripts.
    CCObject *target = callbackTarget(node, reader, selectorName, targetType, 1);
    if (!target)
        return nullptr;

    SEL_MenuHandler handler = nullptr;
    // The target is asked first if it can resolve selectors itself. The reader's resolver is a
    // fallback, asked when the target cannot or gives no handler, so a target's own answer wins.
    if (CCBSelectorResolver *resolver = dynamic_cast<CCBSelectorResolver *>(target))
        handler = resolver->onResolveCCBCCMenuItemSelector(target, selectorName.c_str());
    if (!handler && reader->getCCBSelectorResolver())
        handler = reader->getCCBSelectorResolver()->onResolveCCBCCMenuItemSelector(target, selectorName.c_str());
    if (!handler)
        return nullptr;

    // The caller owns the block; parseProperty deletes it after the handler returns, so handlers
    // must copy the target and selector out of it.
    BlockData *block = new BlockData();
    block->mSELMenuHandler = handler;
    block->mTarget = target;
    return block;
}

BlockCCControlData *CCNodeLoader::parsePropTypeBlockCCControl(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)parent;
    const std::string selectorName = reader->readCachedString();
    const int targetType = reader->readInt(false);
    // The events field is what sets this layout apart from a menu callback. It must be read before
    // the early return, or the next entry would be read from the wrong place.
    const int controlEvents = reader->readInt(false);
    if (reader->hasFailed() || targetType == 0)
        return nullptr;
    CCObject *target = callbackTarget(node, reader, selectorName, targetType, static_cast<unsigned int>(controlEvents));
    if (!target)
        return nullptr;

    SEL_CCControlHandler handler = nullptr;
    // Same order as for menu items: first the target, then the reader's resolver if there is still
    // no handler.
    if (CCBSelectorResolver *resolver = dynamic_cast<CCBSelectorResolver *>(target))
        handler = resolver->onResolveCCBCCControlSelector(target, selectorName.c_str());
    if (!handler && reader->getCCBSelectorResolver())
        handler = reader->getCCBSelectorResolver()->onResolveCCBCCControlSelector(target, selectorName.c_str());
    if (!handler)
        return nullptr;

    BlockCCControlData *block = new BlockCCControlData();
    block->mSELCCControlHandler = handler;
    block->mTarget = target;
    // Kept as the stored integer; CCControlLoader casts it to CCControlEvent when it registers the
    // action.
    block->mControlEvents = controlEvents;
    return block;
}

CCNode *CCNodeLoader::parsePropTypeCCBFile(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    const std::string file = reader->readCachedString();
    // After a failed read the name cannot be relied on, so no document is opened for it.
    if (reader->hasFailed())
        return nullptr;
    return reader->readEmbeddedDocument(file, parent);
}

float *CCNodeLoader::parsePropTypeFloatXY(CCNode *node, CCNode *parent, CCBReader *reader)
{
    (void)node;
    (void)parent;
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    // Raw values with no type code or scaling, unlike a scale pair; the caller frees the array
    // with delete[].
    return new float[2]{x, y};
}

// ---- handlers

void CCNodeLoader::onHandlePropTypePosition(CCNode *node, CCNode *parent, const char *propertyName, CCPoint position,
                                            CCBReader *reader)
{
    (void)parent;
    (void)reader;
    // The position is already resolved against the container, so it is set directly.
    if (std::strcmp(propertyName, "position") == 0)
        node->setPosition(position);
    else
        logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypePoint(CCNode *node, CCNode *parent, const char *propertyName, CCPoint point,
                                         CCBReader *reader)
{
    (void)parent;
    (void)reader;
    // The anchor point is the one plain point every node understands; derived loaders claim
    // others, such as a gradient's "vector", before calling this.
    if (std::strcmp(propertyName, "anchorPoint") == 0)
        node->setAnchorPoint(point);
    else
        logUnexpectedProperty(propertyName);
}

// No general node property has this type, so any name that gets here was not claimed by a derived
// loader and is logged. The other handlers that do nothing but log work the same way.
void CCNodeLoader::onHandlePropTypePointLock(CCNode *, CCNode *, const char *propertyName, CCPoint, CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeSize(CCNode *node, CCNode *parent, const char *propertyName, CCSize size,
                                        CCBReader *reader)
{
    (void)parent;
    (void)reader;
    if (std::strcmp(propertyName, "contentSize") == 0)
        node->setContentSize(size);
    else
        logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeScaleLock(CCNode *node, CCNode *parent, const char *propertyName, float *scaleLock,
                                             CCBReader *reader)
{
    (void)parent;
    (void)reader;
    if (std::strcmp(propertyName, "scale") == 0) {
        // The resolution scale is already in these factors, so they must not be multiplied again.
        node->setScaleX(scaleLock[0]);
        node->setScaleY(scaleLock[1]);
    } else {
        logUnexpectedProperty(propertyName);
    }
}

void CCNodeLoader::onHandlePropTypeFloatXY(CCNode *node, CCNode *parent, const char *propertyName, float *pFloat,
                                           CCBReader *reader)
{
    (void)parent;
    (void)reader;
    if (std::strcmp(propertyName, "skew") == 0) {
        // Index 0 is the x skew and index 1 the y skew, in the order parsePropTypeFloatXY stored
        // them.
        node->setSkewX(pFloat[0]);
        node->setSkewY(pFloat[1]);
    } else {
        logUnexpectedProperty(propertyName);
    }
}

void CCNodeLoader::onHandlePropTypeFloat(CCNode *node, CCNode *parent, const char *propertyName, float value,
                                         CCBReader *reader)
{
    (void)node;
    (void)parent;
    (void)reader;
    // No float property is built in, so every name is kept as a custom value rather than logged.
    // Setting the same name again replaces the earlier value.
    customProperties->setObject(CCBValue::create(value), propertyName);
}

void CCNodeLoader::onHandlePropTypeDegrees(CCNode *node, CCNode *parent, const char *propertyName, float degrees,
                                           CCBReader *reader)
{
    (void)parent;
    (void)reader;
    // "rotation" sets the node's overall angle, while the other two names set one axis each, so
    // when a record holds several, the later one in the stream is applied last.
    if (std::strcmp(propertyName, "rotation") == 0)
        node->setRotation(degrees);
    else if (std::strcmp(propertyName, "rotationX") == 0)
        node->setRotationX(degrees);
    else if (std::strcmp(propertyName, "rotationY") == 0)
        node->setRotationY(degrees);
    else
        logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeFloatScale(CCNode *, CCNode *, const char *propertyName, float, CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeInteger(CCNode *node, CCNode *parent, const char *propertyName, int integer,
                                           CCBReader *reader)
{
    (void)parent;
    (void)reader;
    // "tag" is the one built-in integer; any other name is taken as custom data, so a misspelt
    // name is stored without a log entry.
    if (std::strcmp(propertyName, "tag") == 0)
        node->setTag(integer);
    else
        customProperties->setObject(CCBValue::create(integer), propertyName);
}

void CCNodeLoader::onHandlePropTypeIntegerLabeled(CCNode *, CCNode *, const char *propertyName, int, CCBReader *)
{
    // Labelled integers are logged when unknown, whereas plain integers become custom properties.
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeFloatVar(CCNode *, CCNode *, const char *propertyName, float *, CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeCheck(CCNode *node, CCNode *parent, const char *propertyName, bool check,
                                         CCBReader *reader)
{
    (void)parent;
    (void)reader;
    // Derived loaders must match their own flags before calling this, because an unclaimed flag is
    // stored as a custom property and nothing is logged.
    if (std::strcmp(propertyName, "visible") == 0)
        node->setVisible(check);
    else if (std::strcmp(propertyName, "ignoreAnchorPointForPosition") == 0)
        node->ignoreAnchorPointForPosition(check);
    else
        customProperties->setObject(CCBValue::create(check), propertyName);
}

void CCNodeLoader::onHandlePropTypeSpriteFrame(CCNode *, CCNode *, const char *propertyName, CCSpriteFrame *,
                                               CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeAnimation(CCNode *, CCNode *, const char *propertyName, CCAnimation *, CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeTexture(CCNode *, CCNode *, const char *propertyName, CCTexture2D *, CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeByte(CCNode *, CCNode *, const char *propertyName, unsigned char, CCBReader *)
{
    // "opacity" is logged here too: the label and colour layer loaders claim it, but the base sets
    // no opacity.
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeColor3(CCNode *, CCNode *, const char *propertyName, ccColor3B, CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeColor4FVar(CCNode *, CCNode *, const char *propertyName, ccColor4F *, CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeFlip(CCNode *, CCNode *, const char *propertyName, bool *, CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeBlendFunc(CCNode *, CCNode *, const char *propertyName, ccBlendFunc, CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeFntFile(CCNode *, CCNode *, const char *propertyName, const char *, CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeString(CCNode *node, CCNode *parent, const char *propertyName, const char *string,
                                          CCBReader *reader)
{
    (void)node;
    (void)parent;
    (void)reader;
    // The value is wrapped in a CCBValue and filed under its name. It stays until loadCCNode
    // clears the dictionary for the next node.
    customProperties->setObject(CCBValue::create(string), propertyName);
}

void CCNodeLoader::onHandlePropTypeText(CCNode *, CCNode *, const char *propertyName, const char *, CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeFontTTF(CCNode *, CCNode *, const char *propertyName, const char *, CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeBlock(CCNode *, CCNode *, const char *propertyName, BlockData *, CCBReader *)
{
    // Also reached with a null block when the callback did not resolve, so an override must not
    // assume that there is data.
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeBlockCCControl(CCNode *, CCNode *, const char *propertyName, BlockCCControlData *,
                                                  CCBReader *)
{
    logUnexpectedProperty(propertyName);
}

void CCNodeLoader::onHandlePropTypeCCBFile(CCNode *, CCNode *, const char *propertyName, CCNode *, CCBReader *)
{
    // The root is just reported, not attached. parseProperty then finds it without a parent or
    // holder and cleans it up.
    logUnexpectedProperty(propertyName);
}

} // namespace extension
} // namespace tern2d
