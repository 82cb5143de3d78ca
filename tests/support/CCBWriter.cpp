/*
 * Encodes values into a growing byte vector and puts a header in front of it to form a binary
 * document. The value coders append to the body and return the writer, so the record methods are
 * short chains of them, and the order of calls alone gives the body its structure. Cached strings
 * go to a side table and only their index enters the body; the table is complete only once the
 * body is written, which is why the header is built last.
 */
#include "support/CCBWriter.h"

#include <cmath>
#include <cstring>

namespace testsupport {

// Needs a number of at least 1, since 0 would give the same bits as 1; both integer coders shift
// their input to ensure that. 5 (binary 101) becomes the bits 0, 0, 1, 0, 1, which pack into the
// byte 0x14.
void CCBWriter::gamma(std::vector<uint8_t> &out, uint64_t number)
{
    // Bits go into each byte from its least significant bit up; a number ends on a byte boundary.
    int zeros = 0;
    while ((number >> (zeros + 1)) != 0)
        ++zeros;
    std::vector<bool> bits(zeros, false);
    bits.push_back(true);
    for (int i = zeros - 1; i >= 0; --i)
        bits.push_back((number >> i) & 1);
    uint8_t current = 0;
    int bit = 0;
    for (bool b : bits) {
        if (b)
            current |= uint8_t(1u << bit);
        if (++bit == 8) {
            out.push_back(current);
            current = 0;
            bit = 0;
        }
    }
    // Pads the last partial byte with zero bits, so that the next value starts on a fresh byte.
    if (bit != 0)
        out.push_back(current);
}

std::vector<uint8_t> CCBWriter::unsignedBytes(uint32_t value)
{
    std::vector<uint8_t> out;
    // Widened before adding, or the largest 32-bit value would wrap to 0.
    gamma(out, uint64_t(value) + 1);
    return out;
}

std::vector<uint8_t> CCBWriter::signedBytes(int32_t value)
{
    std::vector<uint8_t> out;
    // 64 bits keep the doubling and negation of the lowest int32 from overflowing. The signs
    // interleave: 0, -1, 1, -2 map to 1, 2, 3, 4.
    const int64_t v = value;
    gamma(out, v >= 0 ? uint64_t(2 * v + 1) : uint64_t(-2 * v));
    return out;
}

CCBWriter &CCBWriter::u(uint32_t value)
{
    return raw(unsignedBytes(value));
}

CCBWriter &CCBWriter::s(int32_t value)
{
    return raw(signedBytes(value));
}

CCBWriter &CCBWriter::byte(uint8_t value)
{
    bytes.push_back(value);
    return *this;
}

CCBWriter &CCBWriter::flag(bool value)
{
    return byte(value ? 1 : 0);
}

CCBWriter &CCBWriter::f(float value)
{
    if (value == 0.0f && !std::signbit(value))
        return byte(0);
    if (value == 1.0f)
        return byte(1);
    if (value == -1.0f)
        return byte(2);
    if (value == 0.5f)
        return byte(3);
    // The bound keeps the cast within int32; infinities and NaN fail this test and take the full
    // form. 3.0 becomes 4, then the signed coding of 3.
    if (std::nearbyint(value) == value && std::fabs(value) < 1e9f)
        return byte(4).s(int32_t(value));
    return fullFloat(value);
}

CCBWriter &CCBWriter::fullFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    byte(5);
    // Low byte first whatever the host's order: 1.5 gives 5, 00, 00, C0, 3F.
    for (int i = 0; i < 4; ++i)
        byte(uint8_t(bits >> (8 * i)));
    return *this;
}

CCBWriter &CCBWriter::utf8(const std::string &text)
{
    // The length counts bytes, not characters, and goes high byte first: 300 is 01, 2C.
    byte(uint8_t(text.size() >> 8));
    byte(uint8_t(text.size() & 0xff));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
}

CCBWriter &CCBWriter::str(const std::string &text)
{
    auto found = stringIndex.find(text);
    uint32_t index;
    if (found == stringIndex.end()) {
        // The index is the string's position in the list, the order in which the header writes the
        // texts.
        index = uint32_t(strings.size());
        strings.push_back(text);
        stringIndex[text] = index;
    } else {
        index = found->second;
    }
    return u(index);
}

CCBWriter &CCBWriter::raw(const std::vector<uint8_t> &more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

CCBWriter &CCBWriter::pair(float x, float y)
{
    return f(x).f(y);
}

CCBWriter &CCBWriter::color3(uint8_t r, uint8_t g, uint8_t b)
{
    return byte(r).byte(g).byte(b);
}

CCBWriter &CCBWriter::color4FVar(const float (&color)[4], const float (&variance)[4])
{
    for (float component : color)
        f(component);
    for (float component : variance)
        f(component);
    return *this;
}

CCBWriter &CCBWriter::frame(const std::string &sheet, const std::string &file)
{
    return str(sheet).str(file);
}

CCBWriter &CCBWriter::blendFunc(uint32_t source, uint32_t destination)
{
    return u(source).u(destination);
}

CCBWriter &CCBWriter::block(const std::string &selector, uint32_t targetType)
{
    return str(selector).u(targetType);
}

CCBWriter &CCBWriter::controlBlock(const std::string &selector, uint32_t targetType, uint32_t controlEvents)
{
    return str(selector).u(targetType).u(controlEvents);
}

CCBWriter &CCBWriter::sequence(float duration, const std::string &name, uint32_t id, int32_t chainedId)
{
    return f(duration).str(name).u(id).s(chainedId);
}

CCBWriter &CCBWriter::node(const std::string &className, uint32_t memberType, const std::string &memberName,
                           const std::string &controllerName)
{
    str(className);
    if (jsControlled)
        str(controllerName);
    // With member type 0 the name is left out entirely, even if one was passed.
    u(memberType);
    if (memberType != 0)
        str(memberName);
    return *this;
}

CCBWriter &CCBWriter::prop(uint32_t type, const std::string &name, uint8_t platform)
{
    return u(type).str(name).byte(platform);
}

CCBWriter &CCBWriter::props(uint32_t regular, uint32_t extra)
{
    return u(regular).u(extra);
}

std::vector<uint8_t> CCBWriter::document(uint32_t version) const
{
    // A separate writer holds the header, so the body stays unchanged and can be extended and
    // assembled again.
    CCBWriter head;
    head.raw({'i', 'b', 'c', 'c'}).u(version).flag(jsControlled).u(uint32_t(strings.size()));
    for (const std::string &text : strings)
        head.utf8(text);
    std::vector<uint8_t> out = head.bytes;
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

} // namespace testsupport
