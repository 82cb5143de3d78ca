// XML property lists to and from the engine's containers.
#pragma once

#include <cstddef>
#include <string>

namespace tern2d {

class CCDictionary;
class CCObject;

// Parses an XML property list (binary property lists are not read). The root value comes back converted,
// owned by the caller (reference count 1, not autoreleased): dictionaries become CCDictionary, arrays
// CCArray, strings CCString, and numbers (integer, real, true/false) the CCString of their text value
// ("5", "0.5", "1"). Data and date values are left out of their container. Null for text that is not a
// well-formed property list, or whose root is a data or date value. Autoreleases nothing, so it may run
// on a worker thread.
CCObject *ccPlistParse(const char *text, size_t length);

// Reads the whole file as stored (never descrambled) and parses it; null when the file is missing, not a
// regular file or malformed.
CCObject *ccPlistReadFile(const std::string &fullPath);

// The XML text of a property list whose root is `dict` (null gives an empty dictionary): CCDictionary,
// CCArray and CCString values are written, anything else is left out. Integer keys are written as their
// decimal text. False, with `out` untouched, when the containers nest deeper than a readable property
// list may (as a container that holds itself does).
bool ccPlistSerialize(CCDictionary *dict, std::string &out);

} // namespace tern2d
