// Loads "CCMenu" records: a menu takes only the layer's properties.
#pragma once

#include "CCBReader/CCLayerLoader.h"

namespace tern2d {
namespace extension {

class CCMenuLoader : public CCLayerLoader
{
public:
    static CCMenuLoader *loader();

protected:
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
