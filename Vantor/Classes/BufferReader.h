// A little-endian byte cursor over a private copy of a file's bytes. Reads past the end give zero bytes,
// so a truncated file reads as if it were padded with zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KeyAnim {

class BufferReader
{
public:
    // Copies the bytes and starts at the beginning.
    void SetData(const unsigned char *bytes, size_t length);

    // The next byte, or 0 without moving at the end.
    unsigned char ReadByte();
    // Two bytes as a signed 16-bit integer.
    int16_t ReadShort();
    // Four bytes as a signed 32-bit integer.
    int32_t ReadLong();
    // A 16-bit signed byte count and that many bytes; a count of 0 or less is the empty string.
    std::string ReadString();

    size_t GetPosition() const { return m_position; }
    size_t GetLength() const { return m_data.size(); }

private:
    std::vector<unsigned char> m_data;
    size_t m_position = 0;
};

} // namespace KeyAnim
