/*
 * Decodes tagged binary payloads into text that can be read as Lua values. BuildTokens walks the
 * payload and calls GetAt at each tag; GetAt appends the value's text and reports how many bytes
 * it used, which moves the walk on. BuildRawString joins the results. Nothing is kept between
 * calls, and malformed input shortens the output instead of raising an error.
 */
#include "EncodeDecode.h"

#include <charconv>
#include <cstring>

namespace {

const unsigned char kStringTag = 15;

bool isTag(unsigned char byte)
{
    return byte < 16 || byte >= 128;
}

} // namespace

void Append(std::string &text, int32_t value)
{
    char buffer[16];
    // to_chars writes no terminator, so the end pointer it returns bounds the append. The longest
    // result, "-2147483648", takes 11 of the 16 characters.
    text.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
}

void Append(std::string &text, uint32_t value)
{
    char buffer[16];
    text.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
}

void Append(std::string &text, int64_t value)
{
    char buffer[32];
    text += "[[";
    text.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
    text += "]]";
}

void Append(std::string &text, uint64_t value)
{
    char buffer[32];
    text += "[[";
    text.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
    text += "]]";
}

namespace {

// Appends the bytes [s, s + n) as QuoteLongString quotes them. Most texts hold no "]" at all and take
// level 0 without a search: this runs for every string of every server message.
void appendLongString(std::string &out, const char *s, size_t n)
{
    if (std::memchr(s, ']', n) == nullptr) {
        out += "[[";
        out.append(s, n);
        out += "]]";
        return;
    }
    const std::string text(s, n);
    // Ends at the latest once the closing bracket is longer than the text. For "a]", level 0 fails
    // because the text's last bracket would merge with the closing pair, so level 1 gives
    // "[=[a]]=]".
    for (size_t level = 0;; ++level) {
        const std::string equals(level, '=');
        const std::string close = "]" + equals + "]";
        const std::string closeStart = "]" + equals;
        bool endsInCloseStart = text.size() >= closeStart.size() &&
                                text.compare(text.size() - closeStart.size(), closeStart.size(), closeStart) == 0;
        if (text.find(close) == std::string::npos && !endsInCloseStart) {
            out += "[" + equals + "[";
            out += text;
            out += close;
            return;
        }
    }
}

} // namespace

std::string QuoteLongString(const std::string &s)
{
    std::string out;
    appendLongString(out, s.data(), s.size());
    return out;
}

void GetAt(const std::string &payload, int position, int &length, std::string &out)
{
    const size_t size = payload.size();
    const size_t at = static_cast<size_t>(position);
    length = 0;
    // A negative position has already wrapped to a huge index, but nothing is read before this
    // check. Past it, the subtraction for left cannot underflow.
    if (position < 0 || at >= size) {
        return;
    }
    const unsigned char tag = static_cast<unsigned char>(payload[at]);
    const size_t left = size - at - 1;

    if (tag == kStringTag) {
        // Every byte of 16 or more belongs to the string, 128 to 255 included (UTF-8 text arrives whole):
        // only a byte below 16 ends it. A byte of 128 or more is a tag only where a tag is expected.
        size_t end = at + 1;
        while (end < size && static_cast<unsigned char>(payload[end]) >= 16) {
            ++end;
        }
        const size_t count = end - at - 1;
        length = static_cast<int>(count);
        if (position == 1) {
            out.append(payload, at + 1, count);
        } else {
            appendLongString(out, payload.data() + at + 1, count);
        }
        return;
    }

    static const int kValueBytes[16] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 0, 0, 0, 8, 0, 8, 0};
    // Tags of 128 and above lie outside the table and count as having no value bytes.
    const int bytes = tag < 16 ? kValueBytes[tag] : 0;
    if (bytes == 0) {
        return; // an empty token
    }
    if (static_cast<size_t>(bytes) > left) {
        // Reporting all remaining bytes as used makes the loop in BuildTokens stop after this
        // token.
        length = static_cast<int>(left);
        return;
    }
    uint64_t v = 0;
    // Goes from the last byte down because the lowest byte comes first: 0x2C 0x01 becomes (1 << 8)
    // | 0x2C = 300, which tag 3 prints as "-300".
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(payload[at + 1 + i]);
    }
    length = bytes;
    switch (tag) {
    case 1:
    case 3:
    case 5:
        Append(out, static_cast<int32_t>(-static_cast<int32_t>(v)));
        break;
    case 2:
    case 4:
    case 6:
        Append(out, static_cast<int32_t>(v));
        break;
    case 7:
        // Negating as unsigned avoids signed overflow: a magnitude of 2147483648 still comes out
        // as -2147483648.
        Append(out, static_cast<int32_t>(static_cast<uint32_t>(0u - static_cast<uint32_t>(v))));
        break;
    case 8:
        Append(out, static_cast<uint32_t>(v));
        break;
    case 12:
        Append(out, static_cast<int64_t>(0ull - v));
        break;
    default: // 14
        // The uint64_t argument selects the overload that adds brackets.
        Append(out, v);
        break;
    }
}

void BuildTokens(const std::string &payload, std::vector<std::string> &tokens)
{
    tokens.clear();
    if (payload.size() < 2) {
        return;
    }
    for (size_t position = 1; position < payload.size(); ++position) {
        if (isTag(static_cast<unsigned char>(payload[position]))) {
            std::string token;
            int length = 0;
            GetAt(payload, static_cast<int>(position), length, token);
            // Empty tokens are stored too, so later ones keep their index.
            tokens.push_back(std::move(token));
            // Skips the value only; the loop's own increment steps over the tag. With bytes 0, 15,
            // 'h', 'i', 2, 5 the string at 1 has length 2, so the next tag read is at 4, giving
            // "hi" and "5".
            position += static_cast<size_t>(length);
        }
    }
}

void BuildRawString(const std::string &payload, std::string &out)
{
    // The payload and out must be different strings, as this clears out before the payload is
    // read.
    out.clear();
    out.reserve(payload.size() * 3);
    std::vector<std::string> tokens;
    BuildTokens(payload, tokens);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += tokens[i];
    }
}
