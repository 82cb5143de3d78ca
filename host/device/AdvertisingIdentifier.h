// The advertising identifier: a random UUID made on first use and kept in the app's defaults, so it
// stays the same across runs of one home directory.
#pragma once

#include <string>

namespace host {

// Upper-case, hyphenated 8-4-4-4-12 ("6F1B2C3D-..."). Made (version 4, random) and stored when the
// defaults hold none or hold something that is not a UUID. Any thread.
std::string advertisingIdentifier();

// True for 36 characters of hexadecimal digits in groups 8-4-4-4-12 (either case).
bool isUuidText(const std::string &text);

} // namespace host
