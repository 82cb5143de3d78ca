#pragma once

#include <string>

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool CVIsValidUtf8(const std::string &text);
