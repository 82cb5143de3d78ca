#pragma once

// Text helpers shared by the two property-list codecs (the saved defaults and the engine's plist files).

#include <cstddef>
#include <cstdint>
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

// What a stored settings file may hold before it is read at all. Bytes: as long as the longest reply the
// client accepts, so any value a server gave fits. Markup: a parsed element costs about thirty times its
// text, so the tags are counted too (each begins with '<'), far beyond any settings of ours. Nesting: the
// XML reader itself refuses more than 100 levels, and nothing here walks the tree recursively deeper.
constexpr std::size_t kMaxSettingsBytes = 16u * 1024u * 1024u;
constexpr std::size_t kMaxSettingsMarkup = 100000;

// Why a settings file of `size` bytes must not be read, or "" when it may be.
std::string settingsSizeRefusal(std::uint64_t size);
// Why a settings text must not be parsed (its length or its markup), or "" when it may be.
std::string settingsTextRefusal(const char *text, std::size_t size);

// Appends `text` escaped for element content. The XML reader drops text made only of white space and
// turns "\r" into "\n", so those (and the other control characters) are written as character references.
void appendEscaped(const std::string &text, std::string &out);

} // namespace host::plist
