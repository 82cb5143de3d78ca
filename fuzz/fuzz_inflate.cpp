// Inflation of hostile zlib, gzip and CCZ data. The first byte picks the reader, the rest is its input:
// 0 memory inflation with the default hint, 1 with a tiny hint (buffer growth), 2 the CCZ container
// in memory, 3 the gzip file reader over a temporary file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/zip_support/ZipUtils.h"

using tern2d::ZipUtils;

namespace {

// Failure is (0 or -1, null); success a non-negative length with a buffer.
void check(int length, unsigned char *out, int failure)
{
    if ((out == nullptr && length != failure) || (out != nullptr && length < 0)) {
        std::abort();
    }
    if (out != nullptr && length > 0) {
        // Touch both ends so AddressSanitizer checks the reported length against the buffer.
        volatile unsigned char sink = out[0];
        sink = out[length - 1];
        (void)sink;
    }
    free(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    unsigned int mode = data[0] % 4;
    std::vector<unsigned char> input(data + 1, data + size);
    unsigned int length = static_cast<unsigned int>(input.size());
    unsigned char *out = nullptr;
    int n = 0;

    switch (mode) {
    case 0:
        n = ZipUtils::ccInflateMemory(input.data(), length, &out);
        check(n, out, 0);
        break;
    case 1:
        n = ZipUtils::ccInflateMemoryWithHint(input.data(), length, &out, 1 + data[0] / 4);
        check(n, out, 0);
        break;
    case 2:
        n = ZipUtils::ccInflateCCZBuffer(input.data(), length, &out);
        check(n, out, -1);
        break;
    case 3: {
        static const std::string path = "/tmp/fuzz_inflate_" + std::to_string(::getpid()) + ".gz";
        FILE *f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) {
            return 0;
        }
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
        n = ZipUtils::ccInflateGZipFile(path.c_str(), &out);
        check(n, out, -1);
        std::remove(path.c_str());
        break;
    }
    }
    return 0;
}
