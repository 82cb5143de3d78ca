// Loads "CCLabelBMFont" records: the font file, text, colour, opacity and blending.
#pragma once

#include "CCBReader/CCNodeLoader.h"

namespace tern2d {
namespace extension {

// Every handler below takes a single property name for its value type; CCNodeLoader handles the
// rest, including position, scale and visibility.
class CCLabelBMFontLoader : public CCNodeLoader
{
public:
    // Returns an autoreleased loader.
    static CCLabelBMFontLoader *loader();

protected:
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
    virtual void onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName, ccColor3B color,
                                        CCBReader *reader) override;
    virtual void onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName, unsigned char byte,
                                      CCBReader *reader) override;
    virtual void onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                           ccBlendFunc blendFunc, CCBReader *reader) override;
    // Receives the path with the reader's root path already added.
    virtual void onHandlePropTypeFntFile(CCNode *node, CCNode *parent, const char *propertyName, const char *fntFile,
                                         CCBReader *reader) override;
    // Takes "string" when it is stored as a text value; a value of the plain string type goes to
    // the base's custom properties instead.
    virtual void onHandlePropTypeText(CCNode *node, CCNode *parent, const char *propertyName, const char *text,
                                      CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
