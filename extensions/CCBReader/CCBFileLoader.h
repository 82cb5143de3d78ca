// Loads "CCBFile" records: a placeholder that takes the embedded document's root from "ccbFile".
#pragma once

#include "CCBReader/CCNodeLoader.h"

namespace tern2d {
namespace extension {

class CCBFileLoader : public CCNodeLoader
{
public:
    static CCBFileLoader *loader();

protected:
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
    virtual void onHandlePropTypeCCBFile(CCNode *node, CCNode *parent, const char *propertyName, CCNode *ccbFileNode,
                                         CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
