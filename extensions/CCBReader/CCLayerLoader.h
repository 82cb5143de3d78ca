// Loads "CCLayer" records: a layer and its input switches.
#pragma once

#include "CCBReader/CCNodeLoader.h"

namespace tern2d {
namespace extension {

class CCLayerLoader : public CCNodeLoader
{
public:
    static CCLayerLoader *loader();

protected:
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
    virtual void onHandlePropTypeCheck(CCNode *node, CCNode *parent, const char *propertyName, bool check,
                                       CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
