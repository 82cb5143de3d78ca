// Member-function callbacks of engine objects, called through a target pointer.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {

// A timer callback: a member function of the target taking the elapsed seconds.
typedef void (CCObject::*SEL_SCHEDULE)(float);

} // namespace tern2d

// Turns `&Class::method` of any CCObject subclass into a SEL_SCHEDULE.
#define schedule_selector(_SELECTOR) static_cast<tern2d::SEL_SCHEDULE>(&_SELECTOR)
