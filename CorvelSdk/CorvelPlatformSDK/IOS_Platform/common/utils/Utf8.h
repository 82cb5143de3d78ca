#pragma once

#include <string>

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool CVIsValidUtf8(const std::string &text);

// Whether `text` holds a control character (below U+0020, or DEL): text that would break a log line.
bool CVHoldsControlCharacter(const std::string &text);
