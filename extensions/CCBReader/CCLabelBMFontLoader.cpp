/*
 * Creates CCLabelBMFont nodes and sets their properties from decoded values.
 * CCNodeLoader::parseProperty reads a value, then calls the handler for its type; the handler
 * compares the name, casts the node and calls one setter. Names it does not claim go to
 * CCNodeLoader, which for these value types logs them.
 */
#include "CCBReader/CCLabelBMFontLoader.h"

#include <cstring>

#include "label_nodes/CCLabelBMFont.h"

namespace tern2d {
namespace extension {

CCLabelBMFontLoader *CCLabelBMFontLoader::loader()
{
    CCLabelBMFontLoader *ret = new CCLabelBMFontLoader();
    // The caller gets no reference of its own and must retain the loader to keep it beyond the
    // current autorelease pool.
    ret->autorelease();
    return ret;
}

CCNode *CCLabelBMFontLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    return CCLabelBMFont::create();
}

void CCLabelBMFontLoader::onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName,
                                                 ccColor3B color, CCBReader *reader)
{
    if (std::strcmp(propertyName, "color") == 0) {
        if (CCLabelBMFont *label = nodeAs<CCLabelBMFont>(node, propertyName))
            label->setColor(color);
        // The return is outside the cast, so a node that is no bitmap label is left alone without
        // a second report from the base.
        return;
    }
    CCNodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void CCLabelBMFontLoader::onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName,
                                               unsigned char byte, CCBReader *reader)
{
    if (std::strcmp(propertyName, "opacity") == 0) {
        if (CCLabelBMFont *label = nodeAs<CCLabelBMFont>(node, propertyName))
            label->setOpacity(byte);
        return;
    }
    CCNodeLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void CCLabelBMFontLoader::onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                                    ccBlendFunc blendFunc, CCBReader *reader)
{
    if (std::strcmp(propertyName, "blendFunc") == 0) {
        if (CCLabelBMFont *label = nodeAs<CCLabelBMFont>(node, propertyName))
            label->setBlendFunc(blendFunc);
        return;
    }
    CCNodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void CCLabelBMFontLoader::onHandlePropTypeFntFile(CCNode *node, CCNode *parent, const char *propertyName,
                                                  const char *fntFile, CCBReader *reader)
{
    if (std::strcmp(propertyName, "fntFile") == 0) {
        // The reader's root path is already in front of fntFile, added by parsePropTypeFntFile.
        if (CCLabelBMFont *label = nodeAs<CCLabelBMFont>(node, propertyName))
            label->setFntFile(fntFile);
        return;
    }
    CCNodeLoader::onHandlePropTypeFntFile(node, parent, propertyName, fntFile, reader);
}

void CCLabelBMFontLoader::onHandlePropTypeText(CCNode *node, CCNode *parent, const char *propertyName,
                                               const char *text, CCBReader *reader)
{
    if (std::strcmp(propertyName, "string") == 0) {
        // The text points into a string local to parseProperty and is valid just for the length of
        // this call.
        if (CCLabelBMFont *label = nodeAs<CCLabelBMFont>(node, propertyName))
            label->setString(text);
        return;
    }
    CCNodeLoader::onHandlePropTypeText(node, parent, propertyName, text, reader);
}

} // namespace extension
} // namespace tern2d
