// The readable description of an array that the SDK's log lines use: "(", a line break, then each
// element on its own line after a tab and followed by a comma, then ")".
#pragma once

#include <string>
#include <vector>

namespace vesk {

// The elements are given as their own descriptions.
std::string descriptionWithLocale(const std::vector<std::string> &elementDescriptions);

} // namespace vesk
