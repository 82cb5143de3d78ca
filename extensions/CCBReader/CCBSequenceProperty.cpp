/*
 * Creates the keyframe array at construction and releases it at destruction.
 */
#include "CCBReader/CCBSequenceProperty.h"

namespace tern2d {
namespace extension {

CCBSequenceProperty::CCBSequenceProperty()
{
    init();
}

CCBSequenceProperty::~CCBSequenceProperty()
{
    if (keyframes)
        keyframes->release();
}

bool CCBSequenceProperty::init()
{
    // Guards against a repeated init() replacing, and leaking, the existing array.
    if (!keyframes) {
        keyframes = new CCArray();
    }
    return true;
}

} // namespace extension
} // namespace tern2d
