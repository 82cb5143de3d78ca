/*
 * Decodes base64 text into bytes. base64Decode sizes and allocates a buffer, then has
 * _base64Decode fill it by gathering the 6-bit values from base64Value into groups of four, each
 * giving three bytes. On success the caller owns the buffer and frees it with delete[].
 */
#include "support/base64.h"

#include <climits>
#include <cstddef>
#include <new>

namespace tern2d {

namespace {

// The 6-bit value of an alphabet character, or -1 for anything else.
int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

} // namespace

int _base64Decode(const unsigned char *in, unsigned int inLength, unsigned char *output,
                  unsigned int *outputLength)
{
    unsigned int written = 0;
    unsigned int group = 0;
    int pending = 0;
    int errors = 0;
    bool padded = false;

    for (unsigned int i = 0; i < inLength; ++i) {
        if (in[i] == '=') {
            padded = true;
            break;
        }
        int value = base64Value(in[i]);
        // Characters outside the alphabet, such as line breaks, are skipped and do not count
        // towards a group.
        if (value < 0) {
            continue;
        }
        group = (group << 6) | static_cast<unsigned int>(value);
        // Four values make 24 bits: TWFu gives 19, 22, 5 and 46, which come out as the bytes of
        // Man.
        if (++pending == 4) {
            output[written++] = static_cast<unsigned char>(group >> 16);
            output[written++] = static_cast<unsigned char>(group >> 8);
            output[written++] = static_cast<unsigned char>(group);
            group = 0;
            pending = 0;
        }
    }

    if (padded) {
        // Three values hold 18 bits, two bytes and 2 spare bits; two hold 12, one byte and 4 spare
        // bits. TWE= gives the bytes of Ma. A single value has only 6 bits, too few for a byte, so
        // it is an error.
        if (pending == 3) {
            output[written++] = static_cast<unsigned char>(group >> 10);
            output[written++] = static_cast<unsigned char>(group >> 2);
        } else if (pending == 2) {
            output[written++] = static_cast<unsigned char>(group >> 4);
        } else if (pending == 1) {
            errors = 1;
        }
    }

    *outputLength = written;
    return errors;
}

int base64Decode(const unsigned char *in, unsigned int inLength, unsigned char **out)
{
    *out = nullptr;
    // floor(inLength * 3 / 4) + 1, in integers: a float product loses the low digits of large
    // lengths and would size the buffer too small.
    size_t capacity = static_cast<size_t>(inLength / 4) * 3 + (inLength % 4) * 3 / 4 + 1;
    if (capacity - 1 > static_cast<size_t>(INT_MAX)) {
        return 0; // the decoded length could not be returned
    }
    // The capacity is at least 1, so input that decodes to nothing returns 0 with a buffer in
    // *out, while failures return 0 with *out null.
    unsigned char *buffer = new (std::nothrow) unsigned char[capacity];
    if (buffer == nullptr) {
        return 0;
    }
    unsigned int length = 0;
    if (_base64Decode(in, inLength, buffer, &length) > 0) {
        delete[] buffer;
        return 0;
    }
    *out = buffer;
    return static_cast<int>(length);
}

} // namespace tern2d
