// UTF-8 to UTF-16 conversion and white-space helpers over UTF-16 text.
#pragma once

#include <vector>

namespace tern2d {

// The number of 16-bit units before the first 0 (0 for null).
int cc_wcslen(const unsigned short *str);

// Strict conversion of a zero-terminated UTF-8 text: a new zero-terminated UTF-16 array (release
// with delete[]), or null for null input or any ill-formed sequence (overlong forms, surrogates,
// code points above U+10FFFF, stray or missing continuation bytes). `length`, when given, receives
// the number of units before the terminator.
unsigned short *cc_utf8_to_utf16(const char *str, int *length = nullptr);

// The units of a zero-terminated UTF-16 text, terminator excluded.
std::vector<unsigned short> cc_utf16_vec_from_utf16_str(const unsigned short *str);

// True for the Unicode white-space characters.
bool isspace_unicode(unsigned short c);

// Removes the trailing run of white space in place.
void cc_utf8_trim_ws(std::vector<unsigned short> *str);

// The index of the last unit that differs from c, or -1 when there is none.
int cc_utf8_find_last_not_char(const std::vector<unsigned short> &str, unsigned short c);

} // namespace tern2d
