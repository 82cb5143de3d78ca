// Loads "CCScrollView" records: the view size, clipping, bouncing, direction, scale and the container
// (an embedded document).
#pragma once

#include "CCBReader/CCNodeLoader.h"

namespace tern2d {
namespace extension {

// Overrides the handlers for five property types; properties of other types are left to
// CCNodeLoader. The overrides are independent of one another and share no state.
class CCScrollViewLoader : public CCNodeLoader
{
public:
    // Makes a fresh autoreleased loader each time.
    static CCScrollViewLoader *loader();

protected:
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
    // Redirects "contentSize" to the view size, so the base loader never receives that name from a
    // scroll view record.
    virtual void onHandlePropTypeSize(CCNode *node, CCNode *parent, const char *propertyName, CCSize size,
                                      CCBReader *reader) override;
    // ccbFileNode is the root of the embedded document, or null if there is none to use.
    virtual void onHandlePropTypeCCBFile(CCNode *node, CCNode *parent, const char *propertyName, CCNode *ccbFileNode,
                                         CCBReader *reader) override;
    virtual void onHandlePropTypeCheck(CCNode *node, CCNode *parent, const char *propertyName, bool check,
                                       CCBReader *reader) override;
    virtual void onHandlePropTypeFloat(CCNode *node, CCNode *parent, const char *propertyName, float value,
                                       CCBReader *reader) override;
    // A direction outside the enum's range is logged and leaves the view unchanged.
    virtual void onHandlePropTypeIntegerLabeled(CCNode *node, CCNode *parent, const char *propertyName,
                                                int integerLabeled, CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
