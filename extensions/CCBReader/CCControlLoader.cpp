/*
 * Applies the properties shared by control records: two flags and an event callback. Each handler
 * claims a property by name, casts the node to CCControl and sets the value; other names go on to
 * CCNodeLoader. The value has already been read from the stream by then, so skipping it here
 * leaves the reader in step.
 */
#include "CCBReader/CCControlLoader.h"

#include <cstring>

#include "GUI/CCControlExtension/CCControl.h"

namespace tern2d {
namespace extension {

void CCControlLoader::onHandlePropTypeCheck(CCNode *node, CCNode *parent, const char *propertyName, bool check,
                                            CCBReader *reader)
{
    if (std::strcmp(propertyName, "enabled") == 0) {
        if (CCControl *control = nodeAs<CCControl>(node, propertyName))
            control->setEnabled(check);
    } else if (std::strcmp(propertyName, "selected") == 0) {
        if (CCControl *control = nodeAs<CCControl>(node, propertyName))
            control->setSelected(check);
    } else {
        CCNodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
    }
}

void CCControlLoader::onHandlePropTypeBlockCCControl(CCNode *node, CCNode *parent, const char *propertyName,
                                                     BlockCCControlData *blockCCControlData, CCBReader *reader)
{
    if (std::strcmp(propertyName, "ccControl") == 0) {
        CCControl *control = nodeAs<CCControl>(node, propertyName);
        // Without a matching node nothing is registered, but the name still counts as handled, so
        // the base does not log it as unexpected.
        if (control && blockCCControlData)
            control->addTargetWithActionForControlEvents(
                blockCCControlData->mTarget, blockCCControlData->mSELCCControlHandler,
                static_cast<CCControlEvent>(blockCCControlData->mControlEvents));
        return;
    }
    CCNodeLoader::onHandlePropTypeBlockCCControl(node, parent, propertyName, blockCCControlData, reader);
}

} // namespace extension
} // namespace tern2d
