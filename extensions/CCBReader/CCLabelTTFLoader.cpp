/*
 * Creates CCLabelTTF nodes and sets their text, font, layout and colour properties. Each value
 * arrives decoded from CCNodeLoader::parseProperty, with scaling and relative sizes already worked
 * out; a handler matches the name, casts the node and calls the setter. Alignments get a range
 * check before they are cast to their enums. Unclaimed names go on to CCNodeLoader.
 */
#include "CCBReader/CCLabelTTFLoader.h"

#include <cstring>

#include "label_nodes/CCLabelTTF.h"
#include "platform/CCCommon.h"

namespace tern2d {
namespace extension {

namespace {

// The three alignments (left / centre / right, top / centre / bottom) are 0 to 2; anything else would
// reach the text layout as an undefined alignment.
bool isAlignment(int value, const char *propertyName)
{
    // Both ends count: 0 and 2 pass, while -1 and 3 are logged and the label keeps the alignment
    // it had.
    if (value >= 0 && value <= 2)
        return true;
    CCLog("CCBReader: %s %d is no alignment, skipped", propertyName, value);
    return false;
}

} // namespace

CCLabelTTFLoader *CCLabelTTFLoader::loader()
{
    CCLabelTTFLoader *ret = new CCLabelTTFLoader();
    // Balances the new above, so a caller that keeps the loader must retain it.
    ret->autorelease();
    return ret;
}

CCNode *CCLabelTTFLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    return CCLabelTTF::create();
}

void CCLabelTTFLoader::onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName,
                                              ccColor3B color, CCBReader *reader)
{
    if (std::strcmp(propertyName, "color") == 0) {
        if (CCLabelTTF *label = nodeAs<CCLabelTTF>(node, propertyName))
            label->setColor(color);
        // Returns even when the cast gave null: the name was recognised, so the base must not log
        // it as unexpected. The other handlers here follow the same rule.
        return;
    }
    CCNodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void CCLabelTTFLoader::onHandlePropTypeByte(CCNode *node, CCNode *parent, const char *propertyName,
                                            unsigned char byte, CCBReader *reader)
{
    if (std::strcmp(propertyName, "opacity") == 0) {
        if (CCLabelTTF *label = nodeAs<CCLabelTTF>(node, propertyName))
            label->setOpacity(byte);
        return;
    }
    CCNodeLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void CCLabelTTFLoader::onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                                 ccBlendFunc blendFunc, CCBReader *reader)
{
    if (std::strcmp(propertyName, "blendFunc") == 0) {
        if (CCLabelTTF *label = nodeAs<CCLabelTTF>(node, propertyName))
            label->setBlendFunc(blendFunc);
        return;
    }
    CCNodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void CCLabelTTFLoader::onHandlePropTypeFontTTF(CCNode *node, CCNode *parent, const char *propertyName,
                                               const char *fontTTF, CCBReader *reader)
{
    if (std::strcmp(propertyName, "fontName") == 0) {
        // Unlike a bitmap font file, the font name comes as stored, without the reader's root
        // path.
        if (CCLabelTTF *label = nodeAs<CCLabelTTF>(node, propertyName))
            label->setFontName(fontTTF);
        return;
    }
    CCNodeLoader::onHandlePropTypeFontTTF(node, parent, propertyName, fontTTF, reader);
}

void CCLabelTTFLoader::onHandlePropTypeText(CCNode *node, CCNode *parent, const char *propertyName, const char *text,
                                            CCBReader *reader)
{
    if (std::strcmp(propertyName, "string") == 0) {
        // The pointer belongs to a string in parseProperty that is destroyed after this call.
        if (CCLabelTTF *label = nodeAs<CCLabelTTF>(node, propertyName))
            label->setString(text);
        return;
    }
    CCNodeLoader::onHandlePropTypeText(node, parent, propertyName, text, reader);
}

void CCLabelTTFLoader::onHandlePropTypeFloatScale(CCNode *node, CCNode *parent, const char *propertyName,
                                                  float floatScale, CCBReader *reader)
{
    // The font size is stored as a scalable float, so parsePropTypeFloatScale may already have
    // multiplied it: a stored 20 with the multiply type and a resolution scale of 2 arrives as 40.
    // Scaling it again here would double it once more.
    if (std::strcmp(propertyName, "fontSize") == 0) {
        if (CCLabelTTF *label = nodeAs<CCLabelTTF>(node, propertyName))
            label->setFontSize(floatScale);
        return;
    }
    CCNodeLoader::onHandlePropTypeFloatScale(node, parent, propertyName, floatScale, reader);
}

void CCLabelTTFLoader::onHandlePropTypeIntegerLabeled(CCNode *node, CCNode *parent, const char *propertyName,
                                                      int integerLabeled, CCBReader *reader)
{
    if (std::strcmp(propertyName, "horizontalAlignment") == 0) {
        CCLabelTTF *label = nodeAs<CCLabelTTF>(node, propertyName);
        // The label is tested first, so isAlignment reports a bad value just for nodes that could
        // have used it. The cast must stay behind the check, since it would turn a number such as
        // 7 into an enum value without complaint.
        if (label && isAlignment(integerLabeled, propertyName))
            label->setHorizontalAlignment(static_cast<CCTextAlignment>(integerLabeled));
    } else if (std::strcmp(propertyName, "verticalAlignment") == 0) {
        CCLabelTTF *label = nodeAs<CCLabelTTF>(node, propertyName);
        if (label && isAlignment(integerLabeled, propertyName))
            label->setVerticalAlignment(static_cast<CCVerticalTextAlignment>(integerLabeled));
    } else {
        CCNodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, integerLabeled, reader);
    }
}

void CCLabelTTFLoader::onHandlePropTypeSize(CCNode *node, CCNode *parent, const char *propertyName, CCSize size,
                                            CCBReader *reader)
{
    // The size was already resolved against the parent's container by parsePropTypeSize, so it is
    // set as it is.
    if (std::strcmp(propertyName, "dimensions") == 0) {
        if (CCLabelTTF *label = nodeAs<CCLabelTTF>(node, propertyName))
            label->setDimensions(size);
        return;
    }
    CCNodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

} // namespace extension
} // namespace tern2d
