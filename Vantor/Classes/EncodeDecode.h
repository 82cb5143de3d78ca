// The game server's typed-token payloads turned into text. A payload's first byte is not read; from
// the second byte on each token is a tag byte (below 16, or 128 and above) and its value bytes; a byte
// of 16 to 127 where a tag is expected is skipped. A string token holds every following byte of 16 or
// more, up to the first byte below 16 or the payload's end. Numbers are little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends the text of the token whose tag is at position and sets length to the value bytes read after
// the tag. A string token at position 1 (the function name) is appended bare, any other one as a Lua
// long string. A number whose value bytes would run past the payload reads none of them, appends
// nothing and consumes the rest of the payload.
void GetAt(const std::string &payload, int position, int &length, std::string &out);

// Every token's text, in order; none for a payload shorter than 2 bytes.
void BuildTokens(const std::string &payload, std::vector<std::string> &tokens);

// The token texts joined with single spaces.
void BuildRawString(const std::string &payload, std::string &out);

// s between long brackets of the lowest level that reads back as exactly s: level n is usable when
// "]" n"=" "]" does not occur in s and s does not end in "]" n"=".
std::string QuoteLongString(const std::string &s);

void Append(std::string &text, int32_t value);  // "%d"
void Append(std::string &text, uint32_t value); // "%u"
void Append(std::string &text, int64_t value);  // "[[" decimal "]]": Lua numbers cannot hold every 64-bit value
void Append(std::string &text, uint64_t value); // "[[" decimal "]]"
