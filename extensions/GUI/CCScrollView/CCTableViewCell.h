// One row (or column) of a table view; its object id is its index.
#pragma once

#include "GUI/CCScrollView/CCSorting.h"
#include "base_nodes/CCNode.h"

namespace tern2d {
namespace extension {

class CCTableViewCell : public CCNode, public CCSortableObject
{
public:
    // The index is undefined until the table places the cell.
    CCTableViewCell() : m_uIdx(CC_INVALID_INDEX) {}

    unsigned int getIdx() { return m_uIdx; }
    void setIdx(unsigned int idx) { m_uIdx = idx; }
    // Marks the cell as holding no index (it is free).
    void reset() { m_uIdx = CC_INVALID_INDEX; }

    virtual void setObjectID(unsigned int idx) override { m_uIdx = idx; }
    virtual unsigned int getObjectID() override { return m_uIdx; }

private:
    unsigned int m_uIdx;
};

} // namespace extension
} // namespace tern2d
