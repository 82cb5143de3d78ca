// The base of every class loader: creates the node of one node record and reads the record's property
// list, each property parsed by its type and applied by its name. Handles the properties every node has
// and keeps other plain values as custom properties; class loaders override handlers for their own.
#pragma once

#include <string>

#include "cocoa/CCDictionary.h"
#include "base_nodes/CCNode.h"
#include "include/ccTypes.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "textures/CCTexture2D.h"
#include "CCBReader/CCBSelectorResolver.h"

namespace tern2d {
namespace extension {

// Every use of the reader in this header is a pointer, so this declaration is enough. Code that
// calls into the reader has to include its full header.
class CCBReader;

// The property types as stored in documents.
enum
{
    // The values follow from position: each enumerator is one more than the one before, so
    // kCCBPropTypeDegrees is 5 and kCCBPropTypeFloatXY is 27. Inserting, removing or reordering an
    // entry shifts every later number, and a stored document would then have its values read by
    // the wrong parser. A new type therefore belongs at the end.
    kCCBPropTypePosition = 0,
    kCCBPropTypeSize,
    kCCBPropTypePoint,
    kCCBPropTypePointLock,
    kCCBPropTypeScaleLock,
    kCCBPropTypeDegrees,
    kCCBPropTypeInteger,
    kCCBPropTypeFloat,
    kCCBPropTypeFloatVar,
    kCCBPropTypeCheck,
    kCCBPropTypeSpriteFrame,
    kCCBPropTypeTexture,
    kCCBPropTypeByte,
    kCCBPropTypeColor3,
    kCCBPropTypeColor4FVar,
    kCCBPropTypeFlip,
    kCCBPropTypeBlendmode,
    kCCBPropTypeFntFile,
    kCCBPropTypeText,
    kCCBPropTypeFontTTF,
    kCCBPropTypeIntegerLabeled,
    kCCBPropTypeBlock,
    kCCBPropTypeAnimation,
    kCCBPropTypeCCBFile,
    kCCBPropTypeString,
    kCCBPropTypeBlockCCControl,
    kCCBPropTypeFloatScale,
    kCCBPropTypeFloatXY,
};

// A menu item's resolved selector.
struct BlockData
{
    // A handler is of use only together with mTarget, the object it is called on. Both start as
    // null, so a block that was never filled in can be told from a resolved one.
    SEL_MenuHandler mSELMenuHandler = nullptr;
    CCObject *mTarget = nullptr; // not retained
};

// A control's resolved selector and the events it is for.
struct BlockCCControlData
{
    SEL_CCControlHandler mSELCCControlHandler = nullptr;
    // As in BlockData, whoever keeps this pointer beyond the load must make sure that the target
    // outlives it.
    CCObject *mTarget = nullptr; // not retained
    int mControlEvents = 0;
};

// One loader serves many records in turn, and its only data member is the dictionary of custom
// properties. For each record the order is loadCCNode, then parseProperties on the node it
// returned, then getCustomProperties before the next loadCCNode. Subclasses change which node is
// made through createCCNode, and what a property does through the onHandle methods.
class CCNodeLoader : public CCObject
{
public:
    // customProperties has no default initializer, so the constructor has to set it before any
    // other method uses it.
    CCNodeLoader();
    virtual ~CCNodeLoader();

    // Being static, this is not overridden: a subclass that declares its own loader() merely hides
    // it, and a call through CCNodeLoader still runs this one.
    static CCNodeLoader *loader();

    // createCCNode, then forgets the custom properties of the previous record.
    virtual CCNode *loadCCNode(CCNode *parent, CCBReader *reader);
    // Each record goes through parseProperty, which picks the parser by the stored type and passes
    // the result to the handler of the same kind. A record that is not to be applied is still
    // read, because the next record starts where its value ends. An override that skipped the
    // reading would misread everything after it.
    virtual void parseProperties(CCNode *node, CCNode *parent, CCBReader *reader);
    // The pointer is to the loader's own dictionary, and the entries last only until the next
    // loadCCNode on this loader. A caller that needs them longer must take them over before then,
    // also before loading a child that uses the same loader.
    virtual CCDictionary *getCustomProperties() { return customProperties; }

protected:
    // The hook for subclasses: loadCCNode calls it for the new node, so an override needs only to
    // build its class and can leave the resetting of custom properties to loadCCNode.
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader);

    // Parsers: read one value (and keep base values of animated properties).
    virtual CCPoint parsePropTypePosition(CCNode *node, CCNode *parent, CCBReader *reader, const char *propertyName);
    // This parser gets no property name, unlike those for position, scale lock, degrees, check,
    // sprite frame, byte and color3. Without the name it cannot file a base value under the
    // property it belongs to.
    virtual CCPoint parsePropTypePoint(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual CCPoint parsePropTypePointLock(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual CCSize parsePropTypeSize(CCNode *node, CCNode *parent, CCBReader *reader);
    // Arrays returned by parsers are new[]-allocated and freed by parseProperties.
    virtual float *parsePropTypeScaleLock(CCNode *node, CCNode *parent, CCBReader *reader, const char *propertyName);
    virtual float parsePropTypeFloat(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual float parsePropTypeDegrees(CCNode *node, CCNode *parent, CCBReader *reader, const char *propertyName);
    virtual float parsePropTypeFloatScale(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual int parsePropTypeInteger(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual int parsePropTypeIntegerLabeled(CCNode *node, CCNode *parent, CCBReader *reader);
    // The bare pointer carries no length, so this parser and onHandlePropTypeFloatVar must agree
    // on the number of elements. An override must allocate with new[] too, as the caller releases
    // the result with delete[].
    virtual float *parsePropTypeFloatVar(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual bool parsePropTypeCheck(CCNode *node, CCNode *parent, CCBReader *reader, const char *propertyName);
    virtual CCSpriteFrame *parsePropTypeSpriteFrame(CCNode *node, CCNode *parent, CCBReader *reader,
                                                    const char *propertyName);
    virtual CCAnimation *parsePropTypeAnimation(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual CCTexture2D *parsePropTypeTexture(CCNode *node, CCNode *parent, CCBReader *reader);
    // The result holds 0 to 255; a larger number converted to it wraps, so 256 would become 0.
    virtual unsigned char parsePropTypeByte(CCNode *node, CCNode *parent, CCBReader *reader, const char *propertyName);
    virtual ccColor3B parsePropTypeColor3(CCNode *node, CCNode *parent, CCBReader *reader, const char *propertyName);
    virtual ccColor4F *parsePropTypeColor4FVar(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual bool *parsePropTypeFlip(CCNode *node, CCNode *parent, CCBReader *reader);
    // The type constant that goes with this parser is kCCBPropTypeBlendmode; the parser and its
    // handler say BlendFunc instead.
    virtual ccBlendFunc parsePropTypeBlendFunc(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual std::string parsePropTypeFntFile(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual std::string parsePropTypeString(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual std::string parsePropTypeText(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual std::string parsePropTypeFontTTF(CCNode *node, CCNode *parent, CCBReader *reader);
    // This points to one struct rather than an array, so the new[] rule above does not describe
    // it. An object made with plain new must be released with plain delete.
    virtual BlockData *parsePropTypeBlock(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual BlockCCControlData *parsePropTypeBlockCCControl(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual CCNode *parsePropTypeCCBFile(CCNode *node, CCNode *parent, CCBReader *reader);
    virtual float *parsePropTypeFloatXY(CCNode *node, CCNode *parent, CCBReader *reader);

    // Handlers: apply one value by the property's name. An unknown name is logged and ignored.
    virtual void onHandlePropTypePosition(CCNode *node, CCNode *parent, const char *propertyName, CCPoint position,
                                          CCBReader *reader);
    // An override should compare the name with its own properties and pass every other name to the
    // base class. Otherwise the properties common to all nodes would no longer be applied for that
    // class.
    virtual void onHandlePropTypePoint(CCNode *node, CCNode *parent, const char *propertyName, CCPoint point,
                                       CCBReader *reader);
    virtual void onHandlePropTypePointLock(CCNode *node, CCNode *parent, const char *propertyName, CCPoint pointLock,
                                           CCBReader *reader);
    virtual void onHandlePropTypeSize(CCNode *node, CCNode *parent, const char *propertyName, CCSize size,
                                      CCBReader *reader);
    // The array is freed by parseProperties, so a handler must copy the numbers it wants and never
    // store the pointer. The same holds for the other handlers that receive arrays.
    virtual void onHandlePropTypeScaleLock(CCNode *node, CCNode *parent, const char *propertyName, float *scaleLock,
                                           CCBReader *reader);
    virtual void onHandlePropTypeFloat(CCNode *node, CCNode *parent, const char *propertyName, float value,
                                       CCBReader *reader);
    virtual void onHandlePropTypeDegrees(CCNode *node, CCNode *parent, const char *propertyName, float degrees,
                                         CCBReader *reader);
    virtual void onHandlePropTypeFloatScale(CCNode *node, CCNode *parent, const char *propertyName, float floatScale,
                                            CCBReader *reader);
    virtual void onHandlePropTypeInteger(CCNode *node, CCNode *parent, const char *propertyName, int integer,
                                         CCBReader *reader);
    // The stored type, not the C++ type, selects the handler. A labeled integer arrives here and
    // not in onHandlePropTypeInteger, although both carry an int, so a subclass has to override
    // the one that matches how its property is stored.
    virtual void onHandlePropTypeIntegerLabeled(CCNode *node, CCNode *parent, const char *propertyName,
                                                int integerLabeled, CCBReader *reader);
    virtual void onHandlePropTypeFloatVar(CCNode *node, CCNode *parent, const char *propertyName, float *floatVar,
                                          CCBReader *reader);
    virtual void onHandlePropTypeFloatXY(CCNode *node, CCNode *parent, const char *propertyName, float *pFloat,
                                         CCBReader *reader);
    virtual void onHandlePropTypeCheck(CCNode *node, CCNode *parent, const char *propertyName, bool check,
                                       CCBReader *reader);
    virtual void onHandlePropTypeSpriteFrame(CCNode *node, CCNode *parent, const char *propertyName,
                                             CCSpriteFrame *spriteFrame, CCBReader *reader);
    virtual void onHandlePropTypeAnimation(CCNode *node, CCNode *parent, const char *propertyName,
                                           CCAnimation *animation, CCBReader *reader);
    virtual void onHandlePropTypeTexture(CCNode *node, CCNode *parent, const char *propertyName, CCTexture2D *texture,
                                         CCBReader *reader);
    virtual void onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName, unsigned char byte,
                                      CCBReader *reader);
    virtual void onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName, ccColor3B color,
                                        CCBReader *reader);
    virtual void onHandlePropTypeColor4FVar(CCNode *node, CCNode *parent, const char *propertyName,
                                            ccColor4F *colorVar, CCBReader *reader);
    virtual void onHandlePropTypeFlip(CCNode *node, CCNode *parent, const char *propertyName, bool *flip,
                                      CCBReader *reader);
    virtual void onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                           ccBlendFunc blendFunc, CCBReader *reader);
    // The parser returns a std::string while the handler gets a const char pointer, so the text is
    // valid only as long as that string lives. A handler that keeps it must copy it.
    virtual void onHandlePropTypeFntFile(CCNode *node, CCNode *parent, const char *propertyName, const char *fntFile,
                                         CCBReader *reader);
    virtual void onHandlePropTypeString(CCNode *node, CCNode *parent, const char *propertyName, const char *string,
                                        CCBReader *reader);
    virtual void onHandlePropTypeText(CCNode *node, CCNode *parent, const char *propertyName, const char *text,
                                      CCBReader *reader);
    virtual void onHandlePropTypeFontTTF(CCNode *node, CCNode *parent, const char *propertyName, const char *fontTTF,
                                         CCBReader *reader);
    virtual void onHandlePropTypeBlock(CCNode *node, CCNode *parent, const char *propertyName, BlockData *blockData,
                                       CCBReader *reader);
    virtual void onHandlePropTypeBlockCCControl(CCNode *node, CCNode *parent, const char *propertyName,
                                                BlockCCControlData *blockCCControlData, CCBReader *reader);
    virtual void onHandlePropTypeCCBFile(CCNode *node, CCNode *parent, const char *propertyName, CCNode *ccbFileNode,
                                         CCBReader *reader);

    // The one message for a name this loader's class does not know.
    static void logUnexpectedProperty(const char *propertyName);
    // The node as the class that one of a loader's own properties needs. A node of another class (a
    // loader registered for a class it does not make) gets null: the property is logged and skipped.
    template <class T>
    static T *nodeAs(CCNode *node, const char *propertyName)
    {
        // The cast checks the object's real class at run time, where a static_cast would accept
        // any node. A plain CCNode asked for as a subclass gives null, while an instance of T or
        // of a class derived from it passes.
        T *typed = dynamic_cast<T *>(node);
        if (!typed)
            logMisfitProperty(propertyName);
        // Callers must test the result before using it, since null is the normal answer for a
        // misfit.
        return typed;
    }
    static void logMisfitProperty(const char *propertyName);

private:
    // Copying is ruled out because a copy would share the raw customProperties pointer, and two
    // loaders would then reset and release the same dictionary.
    CCNodeLoader(const CCNodeLoader &) = delete;
    CCNodeLoader &operator=(const CCNodeLoader &) = delete;

    // One property record: reads it and, when `apply`, hands it to its handler.
    bool parseProperty(CCNode *node, CCNode *parent, CCBReader *reader, int type, const char *name, bool apply);

    // Holds the custom values of the current record only; loadCCNode clears out those of the
    // record before, so that one node's values do not show up on the next.
    CCDictionary *customProperties;
};

} // namespace extension
} // namespace tern2d
