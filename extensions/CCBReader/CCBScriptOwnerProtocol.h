// An owner that scripts stand behind: it makes a fresh selector resolver for each document it reads.
#pragma once

#include "CCBReader/CCBSelectorResolver.h"

namespace tern2d {
namespace extension {

class CCBScriptOwnerProtocol
{
public:
    virtual ~CCBScriptOwnerProtocol() {}
    virtual CCBSelectorResolver *createNew() = 0;
};

} // namespace extension
} // namespace tern2d
