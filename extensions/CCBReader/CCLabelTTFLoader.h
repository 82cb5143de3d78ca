// Loads "CCLabelTTF" records: text, font, size, alignment, dimensions, colour, opacity and blending.
#pragma once

#include "CCBReader/CCNodeLoader.h"

namespace tern2d {
namespace extension {

// The handlers cover the label's own properties by name and value type; CCNodeLoader keeps the
// general node properties.
class CCLabelTTFLoader : public CCNodeLoader
{
public:
    // Returns an autoreleased loader; retain it to keep it.
    static CCLabelTTFLoader *loader();

protected:
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
    virtual void onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName, ccColor3B color,
                                        CCBReader *reader) override;
    virtual void onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName, unsigned char byte,
                                      CCBReader *reader) override;
    virtual void onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                           ccBlendFunc blendFunc, CCBReader *reader) override;
    // Takes "fontName" as stored, with no root path added.
    virtual void onHandlePropTypeFontTTF(CCNode *node, CCNode *parent, const char *propertyName, const char *fontTTF,
                                         CCBReader *reader) override;
    virtual void onHandlePropTypeText(CCNode *node, CCNode *parent, const char *propertyName, const char *text,
                                      CCBReader *reader) override;
    // Takes "fontSize" after any resolution scaling by the parser.
    virtual void onHandlePropTypeFloatScale(CCNode *node, CCNode *parent, const char *propertyName, float floatScale,
                                            CCBReader *reader) override;
    // Takes both alignments and ignores numbers outside 0 to 2, so the label keeps its earlier
    // setting.
    virtual void onHandlePropTypeIntegerLabeled(CCNode *node, CCNode *parent, const char *propertyName,
                                                int integerLabeled, CCBReader *reader) override;
    // Takes "dimensions", already resolved against the parent's container; "contentSize" falls
    // through to the base.
    virtual void onHandlePropTypeSize(CCNode *node, CCNode *parent, const char *propertyName, CCSize size,
                                      CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
