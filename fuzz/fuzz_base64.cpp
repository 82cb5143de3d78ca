// base64 decoding of hostile text: the output must stay inside its buffer and agree between the
// two entry points.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    unsigned int length = static_cast<unsigned int>(size);
    unsigned char *out = nullptr;
    int decoded = tern2d::base64Decode(data, length, &out);

    // The caller-supplied form with an exactly sized buffer: AddressSanitizer catches any write past it.
    std::vector<unsigned char> exact(size / 4 * 3 + (size % 4) * 3 / 4 + 1);
    unsigned int exactLength = 0;
    int errors = tern2d::_base64Decode(data, length, exact.data(), &exactLength);

    if (errors > 0) {
        if (out != nullptr || decoded != 0) {
            std::abort();
        }
    } else if (out == nullptr || static_cast<unsigned int>(decoded) != exactLength ||
               std::memcmp(out, exact.data(), exactLength) != 0) {
        std::abort();
    }
    delete[] out;
    return 0;
}
