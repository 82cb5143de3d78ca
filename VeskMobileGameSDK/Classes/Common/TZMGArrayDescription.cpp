/*
 * Builds one bracketed text from element texts in order; an empty list gives "(", a line break and
 * ")".
 */
#include "Common/TZMGArrayDescription.h"

namespace vesk {

std::string descriptionWithLocale(const std::vector<std::string> &elementDescriptions)
{
    std::string text = "(\n";
    for (const std::string &element : elementDescriptions) {
        text += "\t" + element + ",\n";
    }
    return text + ")";
}

} // namespace vesk
