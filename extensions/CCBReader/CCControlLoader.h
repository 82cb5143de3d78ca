// The base of control loaders: enabled, selected and the control's selector. Never registered itself.
#pragma once

#include "CCBReader/CCNodeLoader.h"

namespace tern2d {
namespace extension {

class CCControlLoader : public CCNodeLoader
{
protected:
    virtual void onHandlePropTypeCheck(CCNode *node, CCNode *parent, const char *propertyName, bool check,
                                       CCBReader *reader) override;
    virtual void onHandlePropTypeBlockCCControl(CCNode *node, CCNode *parent, const char *propertyName,
                                                BlockCCControlData *blockCCControlData, CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
