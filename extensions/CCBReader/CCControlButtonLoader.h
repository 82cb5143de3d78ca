// Loads "CCControlButton" records: per-state titles, fonts, sizes, colours and backgrounds, the label's
// anchor, the preferred size and zooming, then the control properties.
#pragma once

#include "CCBReader/CCControlLoader.h"

namespace tern2d {
namespace extension {

// The overrides are grouped by value type, not by feature: one state's title is spread over the
// string, font, float scale and colour handlers. A new button property belongs in the handler of
// its value type, ahead of the call to the base class, which otherwise receives the name.
class CCControlButtonLoader : public CCControlLoader
{
public:
    // The loader comes back autoreleased, so whoever keeps it must retain it.
    static CCControlButtonLoader *loader();

protected:
    // Uses neither argument.
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
    virtual void onHandlePropTypeCheck(CCNode *node, CCNode *parent, const char *propertyName, bool check,
                                       CCBReader *reader) override;
    virtual void onHandlePropTypeString(CCNode *node, CCNode *parent, const char *propertyName, const char *string,
                                        CCBReader *reader) override;
    virtual void onHandlePropTypeFontTTF(CCNode *node, CCNode *parent, const char *propertyName, const char *fontTTF,
                                         CCBReader *reader) override;
    // Takes only the per-state title font sizes, "titleTTFSize|1" to "|3".
    virtual void onHandlePropTypeFloatScale(CCNode *node, CCNode *parent, const char *propertyName, float floatScale,
                                            CCBReader *reader) override;
    virtual void onHandlePropTypePoint(CCNode *node, CCNode *parent, const char *propertyName, CCPoint point,
                                       CCBReader *reader) override;
    virtual void onHandlePropTypeSize(CCNode *node, CCNode *parent, const char *propertyName, CCSize size,
                                      CCBReader *reader) override;
    // Accepts a null spriteFrame for the button's own backgrounds; for other names the null is
    // passed to the base class.
    virtual void onHandlePropTypeSpriteFrame(CCNode *node, CCNode *parent, const char *propertyName,
                                             CCSpriteFrame *spriteFrame, CCBReader *reader) override;
    virtual void onHandlePropTypeColor3(CCNode *node, CCNode *parent, const char *propertyName, ccColor3B color,
                                        CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
