#pragma once

// Text helpers shared by the two property-list codecs (the saved defaults and the engine's plist files).

#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace host::plist {

bool isBlank(char c);

// The text of a leaf element: its text and CDATA children joined, comments skipped. False when it holds
// elements.
bool leafText(const tinyxml2::XMLElement *element, std::string &out);

std::string trimmed(const std::string &text);

// Appends `text` escaped for element content. The XML reader drops text made only of white space and
// turns "\r" into "\n", so those (and the other control characters) are written as character references.
void appendEscaped(const std::string &text, std::string &out);

} // namespace host::plist
