#include "CCBReader/CCBFileLoader.h"

#include <cstring>

#include "CCBReader/CCBFile.h"

namespace tern2d {
namespace extension {

CCBFileLoader *CCBFileLoader::loader()
{
    CCBFileLoader *ret = new CCBFileLoader();
    ret->autorelease();
    return ret;
}

CCNode *CCBFileLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    return CCBFile::create();
}

void CCBFileLoader::onHandlePropTypeCCBFile(CCNode *node, CCNode *parent, const char *propertyName,
                                            CCNode *ccbFileNode, CCBReader *reader)
{
    CCBFile *placeholder = dynamic_cast<CCBFile *>(node);
    if (placeholder && std::strcmp(propertyName, "ccbFile") == 0) {
        placeholder->setCCBFileNode(ccbFileNode);
        return;
    }
    CCNodeLoader::onHandlePropTypeCCBFile(node, parent, propertyName, ccbFileNode, reader);
}

} // namespace extension
} // namespace tern2d
