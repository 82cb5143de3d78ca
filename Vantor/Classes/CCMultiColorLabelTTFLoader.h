// Reads "CCMultiColorLabelTTF" records of editor documents: the label takes a text label's properties.
#pragma once

#include "CCBReader/CCLabelTTFLoader.h"

class CCMultiColorLabelTTFLoader : public tern2d::extension::CCLabelTTFLoader
{
public:
    static CCMultiColorLabelTTFLoader *loader();

protected:
    virtual tern2d::CCNode *createCCNode(tern2d::CCNode *parent, tern2d::extension::CCBReader *reader) override;
};
