#include "support/zip_support/ZipUtils.h"

#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/CCFileUtils.h"

namespace tern2d {

// Changing these words makes every keyed CCZ file written with the old ones unreadable.
const unsigned int ZipUtils::s_uEncryptedPvrKeyParts[4] = {0x5d2b7f14u, 0xa3c9e086u, 0x1f64d2b9u,
                                                           0xe8071c5au};
unsigned int ZipUtils::s_uEncryptionKey[1024];
bool ZipUtils::s_bEncryptionKeyIsValid = false;

namespace {

// Lengths are returned as int, so no output may be longer than this.
const unsigned int kMaxOutputLength = INT_MAX;

// Deflate cannot expand its input by more than 1032:1, so a stream of n bytes inflates to at most
// about 1032 n bytes. Declared lengths and size hints above that bound are not believed.
uint64_t maxInflatedLength(uint64_t compressedLength)
{
    uint64_t bound = compressedLength * 1032u + 64u;
    return bound < kMaxOutputLength ? bound : kMaxOutputLength;
}

const unsigned int kGZipBufferSize = 512 * 1024;
const unsigned int kMemoryHint = 256 * 1024;

int inflateMemoryWithHint(unsigned char *in, unsigned int inLength, unsigned char **out,
                          unsigned int *outLength, unsigned int outLengthHint)
{
    // A zero hint could never double; an oversized one is cut to what the input can yield.
    unsigned int bufferSize = outLengthHint > 0 ? outLengthHint : 1;
    uint64_t bound = maxInflatedLength(inLength);
    if (bufferSize > bound) {
        bufferSize = static_cast<unsigned int>(bound);
    }

    *out = static_cast<unsigned char *>(malloc(bufferSize));
    if (*out == nullptr) {
        return Z_MEM_ERROR;
    }

    z_stream stream;
    memset(&stream, 0, sizeof(stream));
    stream.next_in = in;
    stream.avail_in = inLength;
    stream.next_out = *out;
    stream.avail_out = bufferSize;

    // 15 + 32: the full window, with the zlib or gzip header detected by zlib.
    int err = inflateInit2(&stream, 15 + 32);
    if (err != Z_OK) {
        return err;
    }

    for (;;) {
        err = inflate(&stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END) {
            *outLength = bufferSize - stream.avail_out;
            inflateEnd(&stream);
            return Z_OK;
        }
        if (err == Z_NEED_DICT) {
            err = Z_DATA_ERROR;
        }
        if (err != Z_OK && err != Z_BUF_ERROR) {
            inflateEnd(&stream);
            return err;
        }
        // inflate stops only when the input is used up or the output is full. Room left over
        // therefore means the input ended inside the stream: a truncated stream fails here
        // instead of growing the buffer without bound.
        if (stream.avail_out != 0) {
            inflateEnd(&stream);
            return Z_DATA_ERROR;
        }
        if (bufferSize >= kMaxOutputLength) {
            inflateEnd(&stream);
            return Z_MEM_ERROR;
        }
        unsigned int newSize = bufferSize > kMaxOutputLength / 2 ? kMaxOutputLength : bufferSize * 2;
        unsigned char *grown = static_cast<unsigned char *>(realloc(*out, newSize));
        if (grown == nullptr) {
            inflateEnd(&stream);
            return Z_MEM_ERROR;
        }
        *out = grown;
        stream.next_out = grown + bufferSize;
        stream.avail_out = newSize - bufferSize;
        bufferSize = newSize;
    }
}

unsigned int readBigEndian16(const unsigned char *p)
{
    return (static_cast<unsigned int>(p[0]) << 8) | p[1];
}

unsigned int readBigEndian32(const unsigned char *p)
{
    return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
           (static_cast<unsigned int>(p[2]) << 8) | p[3];
}

} // namespace

int ZipUtils::ccInflateMemoryWithHint(unsigned char *in, unsigned int inLength, unsigned char **out,
                                      unsigned int outLengthHint)
{
    unsigned int outLength = 0;
    int err = inflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint);
    if (err != Z_OK) {
        free(*out);
        *out = nullptr;
        return 0;
    }
    return static_cast<int>(outLength);
}

int ZipUtils::ccInflateMemory(unsigned char *in, unsigned int inLength, unsigned char **out)
{
    return ccInflateMemoryWithHint(in, inLength, out, kMemoryHint);
}

int ZipUtils::ccInflateGZipFile(const char *path, unsigned char **out)
{
    *out = nullptr;
    if (path == nullptr) {
        return -1;
    }
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) {
        return -1;
    }

    unsigned int bufferSize = kGZipBufferSize;
    unsigned int readSize = kGZipBufferSize;
    unsigned int total = 0;
    unsigned char *buffer = static_cast<unsigned char *>(malloc(bufferSize));
    bool ok = buffer != nullptr;

    while (ok) {
        int n = gzread(file, buffer + total, readSize);
        if (n < 0) {
            ok = false;
            break;
        }
        total += static_cast<unsigned int>(n);
        if (static_cast<unsigned int>(n) < readSize) {
            break;
        }
        // A full read: double the read size and make exactly that much room after the data.
        if (readSize > (kMaxOutputLength - bufferSize) / 2) {
            ok = false;
            break;
        }
        readSize *= 2;
        unsigned char *grown = static_cast<unsigned char *>(realloc(buffer, bufferSize + readSize));
        if (grown == nullptr) {
            ok = false;
            break;
        }
        buffer = grown;
        bufferSize += readSize;
    }

    // gzread hands out the data of a file cut inside its compressed stream without complaint;
    // gzclose reports it, so a truncated file fails instead of passing as complete.
    if (gzclose(file) != Z_OK) {
        ok = false;
    }
    if (!ok) {
        free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(total);
}

int ZipUtils::ccInflateCCZFile(const char *path, unsigned char **out)
{
    *out = nullptr;
    if (path == nullptr) {
        return -1;
    }
    unsigned long fileLength = 0;
    unsigned char *data = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &fileLength, true);
    if (data == nullptr) {
        return -1;
    }
    int result = -1;
    if (fileLength > 0 && fileLength <= UINT_MAX) {
        result = ccInflateCCZBuffer(data, static_cast<unsigned int>(fileLength), out);
    }
    delete[] data;
    return result;
}

int ZipUtils::ccInflateCCZBuffer(unsigned char *data, unsigned int length, unsigned char **out)
{
    *out = nullptr;
    const unsigned int headerSize = 16;
    if (data == nullptr || length < headerSize) {
        return -1;
    }

    unsigned int compressionType = readBigEndian16(data + 4);
    unsigned int version = readBigEndian16(data + 6);
    if (memcmp(data, "CCZ!", 4) == 0) {
        if (compressionType != 0 || version > 2) {
            return -1;
        }
    } else if (memcmp(data, "CCZp", 4) == 0) {
        if (compressionType != 0 || version != 0) {
            return -1;
        }
        // The length field is one of the protected words, so decode before reading it.
        decodeWords(data + 12, static_cast<int>((length - 12) / 4));
    } else {
        return -1;
    }

    unsigned int declaredLength = readBigEndian32(data + 12);
    unsigned int compressedLength = length - headerSize;
    // A hostile header must not make us allocate more than the stream could ever produce.
    if (declaredLength > maxInflatedLength(compressedLength)) {
        return -1;
    }

    // malloc(0) may legitimately return null; one spare byte keeps an empty payload valid.
    unsigned char *buffer = static_cast<unsigned char *>(malloc(declaredLength > 0 ? declaredLength : 1));
    if (buffer == nullptr) {
        return -1;
    }
    uLongf destLength = declaredLength;
    int err = uncompress(buffer, &destLength, data + headerSize, compressedLength);
    // A payload shorter than the header says is as broken as a longer one.
    if (err != Z_OK || destLength != declaredLength) {
        free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(declaredLength);
}

void ZipUtils::ccDecodeEncodedPvr(unsigned int *data, int len)
{
    if (data == nullptr) {
        return;
    }
    decodeWords(reinterpret_cast<unsigned char *>(data), len);
}

void ZipUtils::decodeWords(unsigned char *bytes, int len)
{
    // The keystream is derived once per process; the texture loader thread may get here too.
    static std::once_flag derived;
    std::call_once(derived, deriveEncryptionKey);

    const int keyWords = 1024;
    const int fullyCodedWords = 512;
    const int distance = 64;

    int b = 0;
    int i = 0;
    // Words are XORed in host order through memcpy, so the data need not be aligned.
    auto codeWord = [&](int index) {
        unsigned int word;
        memcpy(&word, bytes + static_cast<size_t>(index) * 4, 4);
        word ^= s_uEncryptionKey[b];
        memcpy(bytes + static_cast<size_t>(index) * 4, &word, 4);
        if (++b >= keyWords) {
            b = 0;
        }
    };
    for (; i < len && i < fullyCodedWords; ++i) {
        codeWord(i);
    }
    for (; i < len; i += distance) {
        codeWord(i);
    }
}

void ZipUtils::deriveEncryptionKey()
{
    // XXTEA encryption of 1024 zero words under the key words; its output is the keystream.
    const unsigned int delta = 0x9e3779b9u;
    const int n = 1024;
    unsigned int *v = s_uEncryptionKey;
    const unsigned int *key = s_uEncryptedPvrKeyParts;
    memset(v, 0, sizeof(s_uEncryptionKey));

    int rounds = 6 + 52 / n;
    unsigned int sum = 0;
    unsigned int z = v[n - 1];
    unsigned int y;
    do {
        sum += delta;
        unsigned int e = (sum >> 2) & 3;
        int p;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                        ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
        }
        y = v[0];
        z = v[n - 1] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                        ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
    } while (--rounds);

    s_bEncryptionKeyIsValid = true;
}

} // namespace tern2d
