// Reads "CCSoundMenuItemImage" records of editor documents: an image item's properties plus the button
// sound number "mSoundId".
#pragma once

#include "CCBReader/CCMenuItemImageLoader.h"

class CCSoundMenuItemImageLoader : public tern2d::extension::CCMenuItemImageLoader
{
public:
    static CCSoundMenuItemImageLoader *loader();

protected:
    virtual tern2d::CCNode *createCCNode(tern2d::CCNode *parent, tern2d::extension::CCBReader *reader) override;
    // "mSoundId" sets the number of a sound item and is ignored on any other node.
    virtual void onHandlePropTypeInteger(tern2d::CCNode *node, tern2d::CCNode *parent, const char *propertyName,
                                         int integer, tern2d::extension::CCBReader *reader) override;
};
