/*
 * Decodes little-endian numbers and counted strings from a copied byte array. Every multi-byte
 * read advances the one shared position, which never passes the end of the data.
 */
#include "BufferReader.h"

#include <algorithm>

namespace KeyAnim {

void BufferReader::SetData(const unsigned char *bytes, size_t length)
{
    // A null pointer counts as length 0 and leaves the reader empty.
    m_data.assign(bytes, bytes + (bytes ? length : 0));
    m_position = 0;
}

unsigned char BufferReader::ReadByte()
{
    if (m_position >= m_data.size())
        return 0;
    return m_data[m_position++];
}

int16_t BufferReader::ReadShort()
{
    // Separate statements fix the order of the two reads. Bytes 34 12 give 0x1234, and FF FF give
    // -1.
    const unsigned int lo = ReadByte();
    const unsigned int hi = ReadByte();
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

int32_t BufferReader::ReadLong()
{
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8)
        value |= static_cast<uint32_t>(ReadByte()) << shift;
    return static_cast<int32_t>(value);
}

std::string BufferReader::ReadString()
{
    const int count = ReadShort();
    if (count <= 0)
        return std::string();
    // Bytes that run past the end are completed with zeros.
    std::string text(static_cast<size_t>(count), '\0');
    // The position is at most the size, so the subtraction cannot wrap. A count of 5 with 3 bytes
    // left copies 3 and leaves two zeros.
    const size_t available = std::min(static_cast<size_t>(count), m_data.size() - m_position);
    std::copy_n(m_data.data() + m_position, available, text.begin());
    m_position += available;
    return text;
}

} // namespace KeyAnim
