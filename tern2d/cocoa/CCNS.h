// Points, sizes and rectangles read from their property-list text, such as "{1,2}" and "{{1,2},{3,4}}".
#pragma once

#include "cocoa/CCGeometry.h"

namespace tern2d {

// Each number is read with atof. Malformed or null text gives the zero value; nothing is logged.

// "{x,y}"
CCPoint CCPointFromString(const char *pszContent);
// "{w,h}"
CCSize CCSizeFromString(const char *pszContent);
// "{{x,y},{w,h}}"
CCRect CCRectFromString(const char *pszContent);

} // namespace tern2d
