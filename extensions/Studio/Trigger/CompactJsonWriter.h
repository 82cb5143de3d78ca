// JSON text without whitespace, as the scripts receive a scene's trigger list.
#pragma once

#include <string>

#include <rapidjson/document.h>

namespace tern2d {
namespace extension {

// Members in stored order, strings escaped as JSON requires (control characters, quote and backslash;
// other bytes pass through), integers in decimal and every other number with "%g" (six significant
// digits: 0.1 read as a float prints 0.1, not its full binary expansion).
std::string writeCompactJson(const rapidjson::Value &value);

} // namespace extension
} // namespace tern2d
