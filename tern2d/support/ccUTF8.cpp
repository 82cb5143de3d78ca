/*
 * Converts UTF-8 to zero-terminated UTF-16 and handles white space in vectors of UTF-16 units. The
 * converter passes its input through decodeSequence, which validates and decodes one character at
 * a time, so a single bad sequence discards the whole result. The array can then be copied into a
 * vector, the form that the trimming and search functions work on. No state is kept between calls.
 */
#include "support/ccUTF8.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace tern2d {

namespace {

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Decodes one well-formed UTF-8 sequence at s (at most `left` bytes) into a code point and returns
// its byte count, or 0 when the sequence is ill-formed. The ranges of the second byte are those of
// the Unicode standard's table of well-formed sequences, which excludes overlong forms, surrogates
// and values above U+10FFFF.
size_t decodeSequence(const unsigned char *s, size_t left, unsigned int *codePoint)
{
    unsigned char c = s[0];
    if (c < 0x80) {
        *codePoint = c;
        return 1;
    }
    size_t count;
    // Default range of a second byte; the lead bytes E0, ED, F0 and F4 each narrow one end of it
    // below.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        count = 2;
        *codePoint = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        count = 3;
        *codePoint = c & 0x0F;
        if (c == 0xE0) {
            // A smaller second byte would give a value below 0x800, which fits in two bytes.
            low = 0xA0;
        } else if (c == 0xED) {
            // ED A0 80 would decode to 0xD800, the first surrogate.
            high = 0x9F;
        }
    } else if (c >= 0xF0 && c <= 0xF4) {
        count = 4;
        *codePoint = c & 0x07;
        if (c == 0xF0) {
            low = 0x90;
        } else if (c == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 0;
    }
    // Must precede the reads of s[1] and later bytes, which may lie past the end of the text.
    if (left < count) {
        return 0;
    }
    if (s[1] < low || s[1] > high) {
        return 0;
    }
    // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    for (size_t i = 1; i < count; ++i) {
        if (!isContinuation(s[i])) {
            return 0;
        }
        *codePoint = (*codePoint << 6) | (s[i] & 0x3F);
    }
    return count;
}

} // namespace

int cc_wcslen(const unsigned short *str)
{
    int length = 0;
    if (str == nullptr) {
        return 0;
    }
    while (str[length] != 0) {
        ++length;
    }
    return length;
}

unsigned short *cc_utf8_to_utf16(const char *str, int *length)
{
    if (str == nullptr) {
        return nullptr;
    }
    const unsigned char *src = reinterpret_cast<const unsigned char *>(str);
    size_t srcLength = strlen(str);
    // No character takes more UTF-16 units than UTF-8 bytes, so the byte count bounds the units.
    unsigned short *result = new (std::nothrow) unsigned short[srcLength + 1]();
    if (result == nullptr) {
        return nullptr;
    }
    size_t units = 0;
    size_t i = 0;
    while (i < srcLength) {
        unsigned int codePoint = 0;
        size_t used = decodeSequence(src + i, srcLength - i, &codePoint);
        if (used == 0) {
            delete[] result;
            return nullptr;
        }
        i += used;
        // Needs a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits give 0xD83D and
        // lower ten bits 0xDE00.
        if (codePoint > 0xFFFF) {
            codePoint -= 0x10000;
            result[units++] = static_cast<unsigned short>(0xD800 + (codePoint >> 10));
            result[units++] = static_cast<unsigned short>(0xDC00 + (codePoint & 0x3FF));
        } else {
            result[units++] = static_cast<unsigned short>(codePoint);
        }
    }
    // The array was zero-filled with one extra unit, so the terminator is already in place.
    if (length != nullptr) {
        *length = cc_wcslen(result);
    }
    return result;
}

std::vector<unsigned short> cc_utf16_vec_from_utf16_str(const unsigned short *str)
{
    std::vector<unsigned short> units;
    if (str == nullptr) {
        return units;
    }
    units.assign(str, str + cc_wcslen(str));
    return units;
}

bool isspace_unicode(unsigned short c)
{
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

void cc_utf8_trim_ws(std::vector<unsigned short> *str)
{
    if (str == nullptr || str->empty() || !isspace_unicode(str->back())) {
        return;
    }
    // start becomes the first index of the trailing run; it reaches 0 when the whole text is white
    // space, which empties the vector.
    size_t start = str->size() - 1;
    while (start > 0 && isspace_unicode((*str)[start - 1])) {
        --start;
    }
    str->erase(str->begin() + static_cast<std::ptrdiff_t>(start), str->end());
}

int cc_utf8_find_last_not_char(const std::vector<unsigned short> &str, unsigned short c)
{
    // Counting i down from size() and reading i - 1 keeps the unsigned index from wrapping below
    // 0.
    for (size_t i = str.size(); i > 0; --i) {
        if (str[i - 1] != c) {
            return static_cast<int>(i - 1);
        }
    }
    return -1;
}

} // namespace tern2d
