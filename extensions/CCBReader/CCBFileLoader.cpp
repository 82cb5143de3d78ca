/*
 * Makes the placeholder for an embedded document and, when the "ccbFile" property arrives, hands
 * it the root that was read from that document. Other property names of this type go on to the
 * base loader.
 */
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
    if (std::strcmp(propertyName, "ccbFile") == 0) {
        if (CCBFile *placeholder = nodeAs<CCBFile>(node, propertyName)) {
            // A second document replaces the first, which must not live on through its timeline.
            CCNode *old = placeholder->getCCBFileNode();
            // Setting the same node again must leave its timeline running, so only a different
            // node is cleaned up.
            if (old && old != ccbFileNode)
                old->cleanup();
            placeholder->setCCBFileNode(ccbFileNode);
        }
        return;
    }
    CCNodeLoader::onHandlePropTypeCCBFile(node, parent, propertyName, ccbFileNode, reader);
}

} // namespace extension
} // namespace tern2d
