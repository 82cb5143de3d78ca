// The game's delimited data tables: one file read whole through the engine's file reader (descrambled
// when the director's switch is on), split in place into rows and cells, answered cell by cell.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The parse state of one table. The text is split in place: every byte that ends a cell becomes zero,
// and a cell is the offset of its first byte.
struct tagTableFileHandle
{
    std::vector<char> text;      // the file's bytes after an optional byte-order mark, plus a zero
    std::vector<uint32_t> cells; // offsets of the kept cells, row after row
    std::vector<uint32_t> rows;  // for each row, the index in `cells` of its first cell
    unsigned int currentRow = 0;
    bool rowEmpty = true; // the current row holds no content cell yet
};

class TableFile
{
public:
    // Cells are 32-bit offsets: a file must be smaller than 4 GiB.
    static const size_t kMaxTableBytes = 0xFFFFFFFFu;

    TableFile();
    ~TableFile();
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    // Reads and parses the file. False for a missing, empty or oversized file, or a delimiter that cannot
    // split (zero, CR, LF or the double quote); the table then keeps what it held. The flag has no effect.
    bool Load(const char *fileName, char delimiter = ',', bool flag = false);
    // The same parse over bytes already in memory (copied).
    bool LoadFromBuffer(const unsigned char *data, size_t size, char delimiter = ',');

    // Kept rows, the header row included.
    unsigned int GetHeight() const;
    // Cells of the header row; 0 when no row was kept.
    unsigned int GetWidth() const;
    // The cell's text, or "" when the row or column is out of range. Valid until the table is cleared,
    // reloaded or destroyed.
    const char *GetString(unsigned int row, unsigned int column) const;
    void Clear();

private:
    // Replaces the text with a copy of the bytes (after a byte-order mark); false, keeping the table, for
    // no bytes or too many.
    bool takeText(const unsigned char *data, size_t size);
    void parse(char delimiter);
    void finishCell(size_t start, size_t end);
    void startRow();
    size_t rowEnd(size_t row) const;

    std::unique_ptr<tagTableFileHandle> m_handle;
};
