// Decoding of base64 text embedded in XML and property lists.
#pragma once

namespace tern2d {

// Decodes into a caller-supplied buffer of at least inLength * 3 / 4 bytes and stores the number
// of bytes written. Returns the error count: 1 when a "=" ends a group of a single character, else 0.
// "=" ends the text; bytes outside the alphabet (line breaks, spaces) are skipped; an unfinished
// group at the end of text without "=" is dropped.
int _base64Decode(const unsigned char *in, unsigned int inLength, unsigned char *output,
                  unsigned int *outputLength);

// Decodes into a new array (release with delete[]) stored through `out`; returns the number of
// decoded bytes. On an error *out is null and the result 0.
int base64Decode(const unsigned char *in, unsigned int inLength, unsigned char **out);

} // namespace tern2d
