// Reads "CCScrollMenu" records of editor documents: a scrolling menu takes the menu's properties.
#pragma once

#include "CCBReader/CCMenuLoader.h"

class CCScrollMenuLoader : public tern2d::extension::CCMenuLoader
{
public:
    static CCScrollMenuLoader *loader();

protected:
    virtual tern2d::CCNode *createCCNode(tern2d::CCNode *parent, tern2d::extension::CCBReader *reader) override;
};
