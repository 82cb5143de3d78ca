#pragma once

#include <memory>

#include "cocoa/CCObject.h"

namespace testsupport {

// Holds one reference to an engine object and releases it at scope end.
struct Releaser
{
    void operator()(tern2d::CCObject *object) const { object->release(); }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser>;

} // namespace testsupport
