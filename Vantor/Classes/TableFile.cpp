#include "TableFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

using tern2d::CCFileUtils;
using tern2d::CCLog;

namespace {

bool isUsableDelimiter(char delimiter)
{
    return delimiter != '\0' && delimiter != '\r' && delimiter != '\n' && delimiter != '"';
}

// The bytes that can end a cell, 16 at a time: vector compares summed in 8-bit lanes (at most 255 rounds
// before the lanes are added up), written with the compiler's generic vectors so any target gets its own
// instructions.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

size_t countCellEnds(const unsigned char *data, size_t size, unsigned char delimiter)
{
    size_t count = 0;
    size_t i = 0;
    while (size - i >= 16) {
        const size_t rounds = std::min<size_t>((size - i) / 16, 255);
        Bytes16 lanes = {};
        for (size_t r = 0; r < rounds; ++r, i += 16) {
            Bytes16 v;
            std::memcpy(&v, data + i, sizeof v);
            lanes -= reinterpret_cast<Bytes16>((v == delimiter) | (v == '\n') | (v == '\r') | (v == 0));
        }
        for (int k = 0; k < 16; ++k)
            count += lanes[k];
    }
    for (; i < size; ++i) {
        const unsigned char c = data[i];
        count += (c == delimiter) | (c == '\n') | (c == '\r') | (c == 0);
    }
    return count;
}

} // namespace

TableFile::TableFile() : m_handle(new tagTableFileHandle) {}

TableFile::~TableFile() = default;

bool TableFile::Load(const char *fileName, char delimiter, bool /*flag*/)
{
    if (!fileName)
        return false;
    if (!isUsableDelimiter(delimiter)) {
        CCLog("TableFile: %s: the delimiter %d cannot split cells", fileName, static_cast<int>(delimiter));
        return false;
    }
    unsigned long size = 0;
    unsigned char *data = CCFileUtils::sharedFileUtils()->getFileData(fileName, "rb", &size, true);
    const bool taken = takeText(data, size);
    // The file's buffer goes before the cells are made, so a big table never needs both at once.
    delete[] data;
    if (taken)
        parse(delimiter);
    return taken;
}

bool TableFile::LoadFromBuffer(const unsigned char *data, size_t size, char delimiter)
{
    if (!isUsableDelimiter(delimiter) || !takeText(data, size))
        return false;
    parse(delimiter);
    return true;
}

bool TableFile::takeText(const unsigned char *data, size_t size)
{
    if (!data || size == 0)
        return false;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        data += 3;
        size -= 3;
    }
    if (size >= kMaxTableBytes) {
        CCLog("TableFile: %zu bytes are more than a table may hold", size);
        return false;
    }
    Clear();
    std::vector<char> &text = m_handle->text;
    text.reserve(size + 1);
    text.insert(text.end(), data, data + size);
    text.push_back('\0');
    return true;
}

// One pass over the text and its terminating zero. A byte table finds the next byte that matters, so
// ordinary cell text costs one load and one test per byte.
void TableFile::parse(char delimiter)
{
    tagTableFileHandle &h = *m_handle;
    // Every cell ends at a delimiter, a line break or a zero byte (the terminating one included):
    // counting them sizes the cell list once, so it never grows by copying.
    h.cells.reserve(countCellEnds(reinterpret_cast<const unsigned char *>(h.text.data()), h.text.size(),
                                  static_cast<unsigned char>(delimiter)));
    h.rows.assign(1, 0);
    h.currentRow = 0;
    h.rowEmpty = true;

    bool special[256] = {};
    special[static_cast<unsigned char>(delimiter)] = true;
    special[static_cast<unsigned char>('"')] = true;
    special[0] = special[static_cast<unsigned char>('\r')] = special[static_cast<unsigned char>('\n')] = true;

    char *const text = h.text.data();
    const size_t length = h.text.size(); // the terminating zero included
    size_t cellStart = 0;
    size_t i = 0;
    while (i < length) {
        while (!special[static_cast<unsigned char>(text[i])])
            ++i; // stops at the terminating zero at the latest
        const char c = text[i];
        if (c == '"') {
            // A quoted stretch: nothing up to the next quote splits. An unclosed one runs to the next zero.
            const size_t rest = length - 1 - (i + 1);
            const char *quote = static_cast<const char *>(std::memchr(text + i + 1, '"', rest));
            const size_t limit = quote ? static_cast<size_t>(quote - text) : length - 1;
            const char *zero = static_cast<const char *>(std::memchr(text + i + 1, '\0', limit - (i + 1)));
            i = zero ? static_cast<size_t>(zero - text) : (quote ? limit + 1 : limit);
            continue;
        }
        if (c == '\r' || c == '\n') {
            size_t end = i;
            while (text[i] == '\r' || text[i] == '\n')
                text[i++] = '\0';
            finishCell(cellStart, end);
            startRow();
            cellStart = i;
            continue;
        }
        // The delimiter or a zero byte (the terminating one included).
        text[i] = '\0';
        finishCell(cellStart, i);
        cellStart = ++i;
    }
    if (h.rowEmpty) {
        h.cells.resize(h.rows.back());
        h.rows.pop_back();
    }
}

// The cell occupies [start, end); text[end] is zero.
void TableFile::finishCell(size_t start, size_t end)
{
    tagTableFileHandle &h = *m_handle;
    char *const text = h.text.data();
    bool mayHavePairs = true;
    for (;;) {
        while (start < end && text[start] == ' ')
            ++start;
        while (end > start && text[end - 1] == ' ')
            --end;
        text[end] = '\0';
        const size_t length = end - start;
        if (length == 0) {
            h.cells.push_back(static_cast<uint32_t>(start));
            return;
        }
        if (length >= 2 && text[start] == '/' && text[start + 1] == '/') {
            text[start] = '\0';
            h.cells.push_back(static_cast<uint32_t>(start));
            return;
        }
        if (text[start] != '"') {
            h.cells.push_back(static_cast<uint32_t>(start));
            h.rowEmpty = false;
            return;
        }
        // Quoted: the first and the last byte go, and each pair of quotes in between becomes one.
        text[start] = '\0';
        text[end - 1] = '\0';
        if (length <= 2) {
            h.cells.push_back(static_cast<uint32_t>(start + 1));
            return;
        }
        ++start;
        --end;
        if (mayHavePairs) {
            // Stripping and trimming only take bytes off the ends, so once a pass leaves no pair behind
            // the later rounds need no pass at all: nested quotes cost one pass per halving, not per round.
            mayHavePairs = false;
            size_t out = start;
            for (size_t in = start; in < end; ++in) {
                if (text[in] == '"' && out > start && text[out - 1] == '"')
                    mayHavePairs = true; // this pass made a new pair
                text[out++] = text[in];
                if (text[in] == '"' && in + 1 < end && text[in + 1] == '"')
                    ++in;
            }
            end = out;
        }
        // The rest is finished again by the same rules (trimmed, and a leading "//" or quote seen anew).
    }
}

void TableFile::startRow()
{
    tagTableFileHandle &h = *m_handle;
    if (h.rowEmpty) {
        h.cells.resize(h.rows.back());
    } else {
        h.rows.push_back(static_cast<uint32_t>(h.cells.size()));
        ++h.currentRow;
    }
    h.rowEmpty = true;
}

size_t TableFile::rowEnd(size_t row) const
{
    return row + 1 < m_handle->rows.size() ? m_handle->rows[row + 1] : m_handle->cells.size();
}

unsigned int TableFile::GetHeight() const
{
    return static_cast<unsigned int>(m_handle->rows.size());
}

unsigned int TableFile::GetWidth() const
{
    if (m_handle->rows.empty())
        return 0;
    return static_cast<unsigned int>(rowEnd(0) - m_handle->rows[0]);
}

const char *TableFile::GetString(unsigned int row, unsigned int column) const
{
    const tagTableFileHandle &h = *m_handle;
    if (row >= h.rows.size())
        return "";
    const size_t first = h.rows[row];
    if (column >= rowEnd(row) - first)
        return "";
    return h.text.data() + h.cells[first + column];
}

void TableFile::Clear()
{
    tagTableFileHandle &h = *m_handle;
    h.text.clear();
    h.cells.clear();
    h.rows.clear();
    h.currentRow = 0;
    h.rowEmpty = true;
}
