// ZipUtils: zlib and gzip inflation in memory and from files, and the CCZ container.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "CCDirector.h"
#include "platform/CCFileUtils.h"
#include "support/zip_support/ZipUtils.h"

using namespace tern2d;

namespace {

using Bytes = std::vector<unsigned char>;

// Mixed text and noise: compressible enough to be quick, varied enough to exercise the codec.
Bytes sampleData(size_t size, uint32_t seed = 1)
{
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = (i % 7 < 4) ? static_cast<unsigned char>('a' + i % 26) : static_cast<unsigned char>(seed >> 16);
    }
    return data;
}

// Incompressible bytes, so a small payload gives a long stream.
Bytes noise(size_t size, uint32_t seed = 7)
{
    Bytes data(size);
    for (auto &b : data) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(seed >> 24);
    }
    return data;
}

// windowBits 15 writes a zlib stream, 15 + 16 a gzip stream.
Bytes deflateWith(const Bytes &data, int windowBits)
{
    z_stream s{};
    EXPECT_EQ(Z_OK, deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY));
    Bytes out(deflateBound(&s, data.size()));
    s.next_in = const_cast<unsigned char *>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&s, Z_FINISH));
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

Bytes zlibStream(const Bytes &data) { return deflateWith(data, 15); }
Bytes gzipStream(const Bytes &data) { return deflateWith(data, 15 + 16); }

// Takes over a C-allocated buffer of `length` bytes.
Bytes adopt(unsigned char *buffer, int length)
{
    Bytes result;
    if (buffer != nullptr && length > 0) {
        result.assign(buffer, buffer + length);
    }
    free(buffer);
    return result;
}

void putBigEndian(Bytes &b, size_t at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        b[at + i] = static_cast<unsigned char>(value >> (8 * (width - 1 - i)));
    }
}

Bytes cczFile(const char *signature, unsigned int type, unsigned int version, uint32_t length,
              const Bytes &stream)
{
    // Sized whole at once: GCC 12 misreads growing a 16-byte vector as copying past its end.
    Bytes file(16 + stream.size(), 0);
    std::copy(signature, signature + 4, file.begin());
    putBigEndian(file, 4, type, 2);
    putBigEndian(file, 6, version, 2);
    putBigEndian(file, 8, 0xDEADBEEFu, 4); // reserved: ignored
    putBigEndian(file, 12, length, 4);
    std::copy(stream.begin(), stream.end(), file.begin() + 16);
    return file;
}

// Standard XXTEA encryption of n words, written here from its published definition so that the
// keyed container is checked against the build's key words independently of the engine's code.
void xxteaEncrypt(uint32_t *v, int n, const uint32_t key[4])
{
    const uint32_t delta = 0x9e3779b9u;
    uint32_t y, z = v[n - 1], sum = 0;
    int rounds = 6 + 52 / n;
    while (rounds-- > 0) {
        sum += delta;
        uint32_t e = (sum >> 2) & 3;
        for (int p = 0; p < n; ++p) {
            y = v[(p + 1) % n];
            z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
        }
    }
}

std::vector<uint32_t> referenceKeystream()
{
    std::vector<uint32_t> table(1024, 0);
    uint32_t key[4];
    for (int i = 0; i < 4; ++i) {
        key[i] = ZipUtils::s_uEncryptedPvrKeyParts[i];
    }
    xxteaEncrypt(table.data(), 1024, key);
    return table;
}

// Protects the words from offset 12 on as the resource tool does: every word of the first 512,
// then every 64th, with successive keystream words.
void protectCCZ(Bytes &file)
{
    std::vector<uint32_t> key = referenceKeystream();
    size_t words = (file.size() - 12) / 4;
    size_t k = 0;
    for (size_t i = 0; i < words; i += (i < 512 ? 1 : 64)) {
        uint32_t w;
        memcpy(&w, &file[12 + 4 * i], 4);
        w ^= key[k++ % 1024];
        memcpy(&file[12 + 4 * i], &w, 4);
    }
}

int inflateCCZ(Bytes file, Bytes *out)
{
    unsigned char *buffer = nullptr;
    int length = ZipUtils::ccInflateCCZBuffer(file.data(), static_cast<unsigned int>(file.size()), &buffer);
    if (length < 0) {
        EXPECT_EQ(nullptr, buffer);
    }
    *out = adopt(buffer, length);
    return length;
}

class ZipUtilsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("tern2d_zip_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string &name, const Bytes &bytes)
    {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path dir;
};

} // namespace

TEST(ZipUtilsMemory, GzipAndZlibStreamsInflateToTheSameBytes)
{
    Bytes data = sampleData(100000);
    Bytes zlib = zlibStream(data);
    Bytes gzip = gzipStream(data);
    ASSERT_NE(zlib, gzip);

    unsigned char *out = nullptr;
    int n = ZipUtils::ccInflateMemory(zlib.data(), static_cast<unsigned int>(zlib.size()), &out);
    EXPECT_EQ(data, adopt(out, n));
    n = ZipUtils::ccInflateMemory(gzip.data(), static_cast<unsigned int>(gzip.size()), &out);
    EXPECT_EQ(data, adopt(out, n));
}

TEST(ZipUtilsMemory, BufferGrowsPastTheHintAsOftenAsNeeded)
{
    Bytes data = sampleData(300000, 3);
    Bytes zlib = zlibStream(data);
    for (unsigned int hint : {0u, 1u, 16u, 4096u, 300000u, 1u << 30}) {
        unsigned char *out = nullptr;
        int n = ZipUtils::ccInflateMemoryWithHint(zlib.data(), static_cast<unsigned int>(zlib.size()), &out, hint);
        EXPECT_EQ(data, adopt(out, n)) << "hint " << hint;
    }
}

TEST(ZipUtilsMemory, BrokenStreamsFailWithNullAndZero)
{
    Bytes data = sampleData(50000);
    Bytes zlib = zlibStream(data);
    Bytes gzip = gzipStream(data);
    Bytes corrupt = zlib;
    corrupt[corrupt.size() / 2] ^= 0xFF;
    Bytes badCrc = gzip;
    badCrc[badCrc.size() - 6] ^= 0x01; // inside the CRC-32 of the gzip trailer

    struct Case {
        const char *name;
        Bytes input;
    } cases[] = {
        {"zlib cut in the middle", Bytes(zlib.begin(), zlib.begin() + zlib.size() / 2)},
        {"zlib without its trailer", Bytes(zlib.begin(), zlib.end() - 4)},
        {"gzip cut in the middle", Bytes(gzip.begin(), gzip.begin() + gzip.size() / 2)},
        {"gzip header only", Bytes(gzip.begin(), gzip.begin() + 10)},
        {"corrupt zlib", corrupt},
        {"gzip with a wrong checksum", badCrc},
        {"not compressed", sampleData(1000)},
        {"empty", Bytes()},
    };
    for (auto &c : cases) {
        // A tiny hint: a truncated stream must fail, not double the buffer until memory runs out.
        unsigned char *out = reinterpret_cast<unsigned char *>(&c);
        EXPECT_EQ(0, ZipUtils::ccInflateMemoryWithHint(c.input.data(), static_cast<unsigned int>(c.input.size()),
                                                       &out, 1))
            << c.name;
        EXPECT_EQ(nullptr, out) << c.name;
    }
}

TEST(ZipUtilsMemory, EmptyPayloadInflatesToZeroBytes)
{
    Bytes zlib = zlibStream(Bytes());
    unsigned char *out = nullptr;
    EXPECT_EQ(0, ZipUtils::ccInflateMemory(zlib.data(), static_cast<unsigned int>(zlib.size()), &out));
    EXPECT_NE(nullptr, out);
    free(out);
}

TEST_F(ZipUtilsFiles, GZipFileReadsWholeFilesAcrossTheBufferSteps)
{
    // 524288 bytes fill the first read exactly, so a second read must return 0; the larger sizes
    // make the buffer grow twice and three times.
    for (size_t size : {size_t(0), size_t(10), size_t(524288), size_t(524289), size_t(2000000)}) {
        Bytes data = sampleData(size, static_cast<uint32_t>(size));
        std::string path = write("data.gz", gzipStream(data));
        unsigned char *out = nullptr;
        int n = ZipUtils::ccInflateGZipFile(path.c_str(), &out);
        ASSERT_EQ(static_cast<int>(size), n);
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(data, adopt(out, n)) << size;
    }
}

TEST_F(ZipUtilsFiles, GZipFileFailures)
{
    Bytes data = sampleData(200000);
    Bytes gzip = gzipStream(data);
    Bytes badCrc = gzip;
    badCrc[badCrc.size() - 6] ^= 0x01;
    struct Case {
        const char *name;
        std::string path;
    } cases[] = {
        {"missing", (dir / "missing.gz").string()},
        {"truncated", write("cut.gz", Bytes(gzip.begin(), gzip.begin() + gzip.size() / 2))},
        {"trailer cut off", write("short.gz", Bytes(gzip.begin(), gzip.end() - 8))},
        {"wrong checksum", write("crc.gz", badCrc)},
        {"a directory", dir.string()},
    };
    for (const auto &c : cases) {
        unsigned char *out = reinterpret_cast<unsigned char *>(&data);
        EXPECT_EQ(-1, ZipUtils::ccInflateGZipFile(c.path.c_str(), &out)) << c.name;
        EXPECT_EQ(nullptr, out) << c.name;
    }
}

TEST(ZipUtilsCCZ, AcceptsVersionsUpToTwoAndRefusesOtherHeaders)
{
    Bytes data = sampleData(40000);
    Bytes stream = zlibStream(data);
    uint32_t length = static_cast<uint32_t>(data.size());

    for (unsigned int version : {0u, 1u, 2u}) {
        Bytes out;
        EXPECT_EQ(static_cast<int>(length), inflateCCZ(cczFile("CCZ!", 0, version, length, stream), &out));
        EXPECT_EQ(data, out) << "version " << version;
    }

    struct Case {
        const char *name;
        Bytes file;
    } refused[] = {
        {"version 3", cczFile("CCZ!", 0, 3, length, stream)},
        {"compression type 1", cczFile("CCZ!", 1, 2, length, stream)},
        {"unknown signature", cczFile("CCZ?", 0, 2, length, stream)},
        {"keyed form with version 1", cczFile("CCZp", 0, 1, length, stream)},
        {"header only", cczFile("CCZ!", 0, 2, length, Bytes())},
        {"shorter than a header", Bytes(10, 'C')},
        {"stream truncated", cczFile("CCZ!", 0, 2, length, Bytes(stream.begin(), stream.begin() + stream.size() / 2))},
        {"stream corrupt", [&] {
             Bytes s = stream;
             s[s.size() / 3] ^= 0x5A;
             return cczFile("CCZ!", 0, 2, length, s);
         }()},
        // The stream must fill exactly the length the header promises.
        {"header length too large", cczFile("CCZ!", 0, 2, length + 1, stream)},
        {"header length too small", cczFile("CCZ!", 0, 2, length - 1, stream)},
        // A hostile length is refused before anything that size is allocated.
        {"header length 4 GB", cczFile("CCZ!", 0, 2, 0xFFFFFFF0u, stream)},
        {"header length beyond the stream's reach", cczFile("CCZ!", 0, 2, 200u << 20, stream)},
    };
    for (auto &c : refused) {
        Bytes out;
        EXPECT_EQ(-1, inflateCCZ(c.file, &out)) << c.name;
    }
}

TEST(ZipUtilsCCZ, KeyedFormDecodesWithTheBuildsKeyWords)
{
    // Long enough that the protected words run past 512 into the every-64th-word part.
    Bytes data = noise(12000);
    Bytes stream = zlibStream(data);
    ASSERT_GT(stream.size(), 4u * 600);
    Bytes file = cczFile("CCZp", 0, 0, static_cast<uint32_t>(data.size()), stream);
    protectCCZ(file);

    Bytes out;
    EXPECT_EQ(static_cast<int>(data.size()), inflateCCZ(file, &out));
    EXPECT_EQ(data, out);

    // The plain form of the same protected bytes is not a valid container.
    file[3] = '!';
    EXPECT_EQ(-1, inflateCCZ(file, &out));
}

TEST(ZipUtilsCCZ, KeystreamCodesTheFirst512WordsThenEvery64thAndWraps)
{
    std::vector<uint32_t> key = referenceKeystream();
    // 512 words, then 512 more at every 64th position use each table word once; the last word
    // takes table word 0 again.
    const int len = 512 + 64 * 512 + 1;
    std::vector<unsigned int> words(len, 0);
    ZipUtils::ccDecodeEncodedPvr(words.data(), len);

    size_t k = 0;
    for (int i = 0; i < len; ++i) {
        bool coded = i < 512 || (i - 512) % 64 == 0;
        uint32_t expected = coded ? key[k++ % 1024] : 0u;
        ASSERT_EQ(expected, words[i]) << "word " << i;
    }
    EXPECT_EQ(1025u, k);

    // Applying the keystream again restores the data.
    ZipUtils::ccDecodeEncodedPvr(words.data(), len);
    EXPECT_EQ(std::vector<unsigned int>(len, 0), words);
}

TEST_F(ZipUtilsFiles, CCZFileIsReadThroughTheFileUtilities)
{
    Bytes data = sampleData(70000);
    std::string path = write("tex.pvr.ccz", cczFile("CCZ!", 0, 2, static_cast<uint32_t>(data.size()), zlibStream(data)));
    unsigned char *out = nullptr;
    int n = ZipUtils::ccInflateCCZFile(path.c_str(), &out);
    ASSERT_EQ(static_cast<int>(data.size()), n);
    EXPECT_EQ(data, adopt(out, n));

    // With resource descrambling on, the file is stored scrambled, header included.
    Bytes scrambled = cczFile("CCZ!", 0, 2, static_cast<uint32_t>(data.size()), zlibStream(data));
    for (size_t i = 0; i < scrambled.size(); ++i) {
        scrambled[i] ^= CCFileUtils::sKey[i % 16];
    }
    std::string scrambledPath = write("scrambled.pvr.ccz", scrambled);
    EXPECT_EQ(-1, ZipUtils::ccInflateCCZFile(scrambledPath.c_str(), &out));
    CCDirector::sharedDirector()->setNeedEncrypt(true);
    n = ZipUtils::ccInflateCCZFile(scrambledPath.c_str(), &out);
    CCDirector::sharedDirector()->setNeedEncrypt(false);
    ASSERT_EQ(static_cast<int>(data.size()), n);
    EXPECT_EQ(data, adopt(out, n));

    out = reinterpret_cast<unsigned char *>(&data);
    EXPECT_EQ(-1, ZipUtils::ccInflateCCZFile((dir / "none.ccz").string().c_str(), &out));
    EXPECT_EQ(nullptr, out);
    out = reinterpret_cast<unsigned char *>(&data);
    EXPECT_EQ(-1, ZipUtils::ccInflateCCZFile(write("empty.ccz", Bytes()).c_str(), &out));
    EXPECT_EQ(nullptr, out);
}
