/*
 * Turns the properties of a button record into calls on a CCControlButton. Each handler compares
 * the property name with the ones it knows, sets the value on the button and returns; any other
 * name goes to CCControlLoader with its arguments unchanged. Properties that exist once per
 * control state share one name parser, which splits off the state from the name's suffix.
 */
#include "CCBReader/CCControlButtonLoader.h"

#include <cstring>
#include <string>

#include "cocoa/CCString.h"
#include "GUI/CCControlExtension/CCControlButton.h"

namespace tern2d {
namespace extension {

namespace {

// "<prefix>|1", "|2" and "|3" name the normal, highlighted and disabled states.
bool stateProperty(const char *propertyName, const char *prefix, CCControlState &state)
{
    // The order is the format: index 0 answers to suffix "|1", index 1 to "|2" and index 2 to
    // "|3". Reordering the array would assign values to the wrong states.
    static const CCControlState states[] = {CCControlStateNormal, CCControlStateHighlighted, CCControlStateDisabled};
    const std::string name = propertyName;
    for (int i = 0; i < 3; ++i) {
        // The whole name must match, so prefix "title" takes "title|2" (highlighted) but not
        // "titleTTF|2" or "title|4". This keeps prefixes that begin alike apart.
        if (name == std::string(prefix) + "|" + char('1' + i)) {
            state = states[i];
            return true;
        }
    }
    return false;
}

} // namespace

CCControlButtonLoader *CCControlButtonLoader::loader()
{
    CCControlButtonLoader *ret = new CCControlButtonLoader();
    ret->autorelease();
    return ret;
}

CCNode *CCControlButtonLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    // The button starts without title or background; those arrive later through the property
    // handlers.
    return CCControlButton::create();
}

void CCControlButtonLoader::onHandlePropTypeCheck(CCNode *node, CCNode *parent, const char *propertyName, bool check,
                                                  CCBReader *reader)
{
    if (std::strcmp(propertyName, "zoomOnTouchDown") == 0) {
        // When nodeAs gives no button, nothing is set, yet the property still counts as handled:
        // the return below keeps it from reaching the base loader.
        if (CCControlButton *button = nodeAs<CCControlButton>(node, propertyName))
            button->setZoomOnTouchDown(check);
        return;
    }
    CCControlLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void CCControlButtonLoader::onHandlePropTypeString(CCNode *node, CCNode *parent, const char *propertyName,
                                                   const char *string, CCBReader *reader)
{
    CCControlState state;
    if (stateProperty(propertyName, "title", state)) {
        // The text is wrapped in a CCString because the button takes its titles as objects, while
        // the font name below is passed as a plain string.
        if (CCControlButton *button = nodeAs<CCControlButton>(node, propertyName))
            button->setTitleForState(CCString::create(string), state);
        return;
    }
    CCControlLoader::onHandlePropTypeString(node, parent, propertyName, string, reader);
}

void CCControlButtonLoader::onHandlePropTypeFontTTF(CCNode *node, CCNode *parent, const char *propertyName,
                                                    const char *fontTTF, CCBReader *reader)
{
    CCControlState state;
    if (stateProperty(propertyName, "titleTTF", state)) {
        if (CCControlButton *button = nodeAs<CCControlButton>(node, propertyName))
            button->setTitleTTFForState(fontTTF, state);
        return;
    }
    CCControlLoader::onHandlePropTypeFontTTF(node, parent, propertyName, fontTTF, reader);
}

void CCControlButtonLoader::onHandlePropTypeFloatScale(CCNode *node, CCNode *parent, const char *propertyName,
                                                       float floatScale, CCBReader *reader)
{
    CCControlState state;
    // The title's font size arrives as a float scale property, so it is handled here and not with
    // the font name. The value is passed on as received, with no scaling in this handler.
    if (stateProperty(propertyName, "titleTTFSize", state)) {
        if (CCControlButton *button = nodeAs<CCControlButton>(node, propertyName))
            button->setTitleTTFSizeForState(floatScale, state);
        return;
    }
    CCControlLoader::onHandlePropTypeFloatScale(node, parent, propertyName, floatScale, reader);
}

void CCControlButtonLoader::onHandlePropTypePoint(CCNode *node, CCNode *parent, const char *propertyName,
                                                  CCPoint point, CCBReader *reader)
{
    if (std::strcmp(propertyName, "labelAnchorPoint") == 0) {
        if (CCControlButton *button = nodeAs<CCControlButton>(node, propertyName))
            button->setLabelAnchorPoint(point);
        return;
    }
    CCControlLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void CCControlButtonLoader::onHandlePropTypeSize(CCNode *node, CCNode *parent, const char *propertyName, CCSize size,
                                                 CCBReader *reader)
{
    // The spelling "preferedSize" is the key compared with the document's property name.
    // Correcting it here would stop the match and send the size to the base loader instead.
    if (std::strcmp(propertyName, "preferedSize") == 0) {
        if (CCControlButton *button = nodeAs<CCControlButton>(node, propertyName))
            button->setPreferredSize(size);
        return;
    }
    CCControlLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void CCControlButtonLoader::onHandlePropTypeSpriteFrame(CCNode *node, CCNode *parent, const char *propertyName,
                                                        CCSpriteFrame *spriteFrame, CCBReader *reader)
{
    CCControlState state;
    if (stateProperty(propertyName, "backgroundSpriteFrame", state)) {
        CCControlButton *button = nodeAs<CCControlButton>(node, propertyName);
        // A null frame leaves the state's background as it was, and the property is still taken as
        // handled.
        if (button && spriteFrame)
            button->setBackgroundSpriteFrameForState(spriteFrame, state);
        return;
    }
    CCControlLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

void CCControlButtonLoader::onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName,
                                                   ccColor3B color, CCBReader *reader)
{
    CCControlState state;
    // "titleColor|3" with a given colour sets the disabled title only; the other two states keep
    // theirs.
    if (stateProperty(propertyName, "titleColor", state)) {
        if (CCControlButton *button = nodeAs<CCControlButton>(node, propertyName))
            button->setTitleColorForState(color, state);
        return;
    }
    CCControlLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

} // namespace extension
} // namespace tern2d
