/*
 * Makes the placeholder autoreleased and keeps one counted reference to the embedded root, given
 * back when it is replaced or the placeholder dies.
 */
#include "CCBReader/CCBFile.h"

namespace tern2d {
namespace extension {

CCBFile::~CCBFile()
{
    if (ccbFileNode)
        ccbFileNode->release();
}

CCBFile *CCBFile::create()
{
    CCBFile *ret = new CCBFile();
    if (!ret->init()) {
        ret->release();
        return nullptr;
    }
    ret->autorelease();
    return ret;
}

void CCBFile::setCCBFileNode(CCNode *node)
{
    replaceRetained(ccbFileNode, node);
}

} // namespace extension
} // namespace tern2d
