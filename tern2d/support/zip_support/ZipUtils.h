// Inflation of zlib and gzip data in memory and in files, and the CCZ texture container.
#pragma once

namespace tern2d {

// Buffers handed out here come from the C allocator: the caller releases them with free().
// Failures are reported only through the result; nothing is logged.
class ZipUtils
{
public:
    // Inflates a zlib or gzip stream (the header is recognised) into a new buffer that starts at
    // 256 KB and doubles as needed. Returns the inflated length; on failure *out is null and 0.
    // The buffer only grows while the stream is still producing output, so truncated or corrupt
    // input fails instead of growing it until memory runs out.
    static int ccInflateMemory(unsigned char *in, unsigned int inLength, unsigned char **out);

    // The same with a starting buffer of `outLengthHint` bytes (at least 1, and no more than the
    // input could inflate to).
    static int ccInflateMemoryWithHint(unsigned char *in, unsigned int inLength, unsigned char **out,
                                       unsigned int outLengthHint);

    // Inflates a whole gzip file (the path is used as given). Returns its length, or -1 with *out
    // null on failure, including a file that ends inside its compressed stream. As with zlib's
    // reader, a file without a gzip header is returned as it is.
    static int ccInflateGZipFile(const char *path, unsigned char **out);

    // Reads a CCZ file through CCFileUtils::getFileData (descrambled when the director's switch is
    // on) and inflates it. Returns the uncompressed length, or -1 with *out null on failure: an
    // unknown header, a length the stream cannot fill exactly, or a broken stream.
    static int ccInflateCCZFile(const char *path, unsigned char **out);

    // The container part of ccInflateCCZFile over bytes already in memory. The words of a keyed
    // ("CCZp") container are decoded in place, so `data` is changed in that case.
    static int ccInflateCCZBuffer(unsigned char *data, unsigned int length, unsigned char **out);

    // XORs `len` 32-bit words in place with the CCZ keystream: every word of the first 512, then
    // every 64th word. Applying it twice restores the data.
    static void ccDecodeEncodedPvr(unsigned int *data, int len);

    // The four key words of the keyed container: a constant of this build, shared with the tool
    // that writes such files.
    static const unsigned int s_uEncryptedPvrKeyParts[4];

private:
    static unsigned int s_uEncryptionKey[1024];
    static bool s_bEncryptionKeyIsValid;

    static void deriveEncryptionKey();
    static void decodeWords(unsigned char *bytes, int len);
};

} // namespace tern2d
