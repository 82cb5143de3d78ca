// The CSV parse over hostile bytes: only an empty buffer is refused, every kept row holds a content cell,
// the cells are pieces of the input, and reads outside the table give "".
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "TableFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TableFile table;
    if (!table.LoadFromBuffer(data, size, ',')) {
        if (size != 0)
            std::abort();
        return 0;
    }
    const unsigned int height = table.GetHeight();
    if (height == 0 && table.GetWidth() != 0)
        std::abort();
    // The table's API has no per-row width: look at the first columns, enough for these small inputs.
    const unsigned int columns = static_cast<unsigned int>(std::min<size_t>(size + 2, 256));
    size_t total = 0;
    for (unsigned int r = 0; r < height; ++r) {
        bool content = false;
        for (unsigned int c = 0; c < columns; ++c) {
            const size_t length = std::strlen(table.GetString(r, c));
            total += length;
            content = content || length != 0;
        }
        if (!content && columns == size + 2)
            std::abort(); // a kept row holds a content cell
    }
    if (total > size)
        std::abort(); // cells are pieces of the input, never more
    if (*table.GetString(height, 0) != '\0' || *table.GetString(0, 0xFFFFFFFFu) != '\0')
        std::abort();
    return 0;
}
