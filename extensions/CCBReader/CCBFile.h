// The placeholder node of a record that embeds another document; the reader puts the embedded
// document's root in its place.
#pragma once

#include "base_nodes/CCNode.h"

namespace tern2d {
namespace extension {

class CCBFile : public CCNode
{
public:
    CCBFile() = default;
    virtual ~CCBFile();
    static CCBFile *create();

    CCNode *getCCBFileNode() const { return ccbFileNode; }
    // Retains the new node, releases the old one.
    void setCCBFileNode(CCNode *node);

private:
    CCNode *ccbFileNode = nullptr;
};

} // namespace extension
} // namespace tern2d
