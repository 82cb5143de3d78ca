// A small markup reader for labels that mix colours: `<font color="...">` sets the colour of the text
// that follows it (a tag need not be closed; `</font>` goes back to the colour before it). Colours are
// names (black, blue, red, ...) or "#rgb" / "#rrggbb"; an unknown colour keeps the current one. Other
// tags are dropped, the five basic entities decoded, and a "<" that starts no tag is text.
#pragma once

#include "text/TextDrawing.h"

#include <string>
#include <vector>

namespace host {
namespace text {

// Runs of `markup` at `fontSize`, black until a tag says otherwise; adjacent text of one colour is one run.
std::vector<TextRun> parseFontMarkup(const std::string &markup, float fontSize);

} // namespace text
} // namespace host
